#pragma once

#include <array>
#include <string>

#include "target/TargetProtocol.h"

// The secret a target and its clients share: 32 random bytes in a file of
// mode 0600 that only its owner may read. The key is never written anywhere
// else (no log, message or command line), and its bytes are wiped from
// memory when a TargetKey goes.
class TargetKey {
public:
    TargetKey() = default;
    TargetKey(const TargetKey& other) = default;
    TargetKey& operator=(const TargetKey& other) = default;
    ~TargetKey();

    // Each returns why it failed, said for a person, or "" with the key set.
    // Load refuses a file that is not exactly a key's size or that group or
    // others may read or write.
    std::string Load(const std::string& sPath);
    // A fresh key in a new file at sPath; an existing file is left alone and
    // refused. The file never exists with other contents or a wider mode.
    std::string Create(const std::string& sPath);
    // The target's start: the key at sPath, made first when there is none.
    std::string LoadOrCreate(const std::string& sPath);

    const unsigned char* Bytes() const { return m_aKey.data(); }

private:
    std::array<unsigned char, TargetProtocol::kKeyBytes> m_aKey{};
};
