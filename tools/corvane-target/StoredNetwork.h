#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "target/NetworkBundle.h"

// The one network a target holds, kept in its state folder as the file
// "network" so that it comes back after a restart. The file is replaced
// whole (written beside it, brought to the disk, renamed over it, the folder
// brought to the disk), so a target killed during a write keeps the old
// network or the new one, never a mix.
//
// Layout of the file, integers little-endian:
//   8 bytes   "CVNET\0\0\1" (name and layout version)
//   u32       bytes of the hash, then the hash text
//   u64       bytes of the model, then the model file's bytes
//   u32       number of included texts, then for each:
//             u32 bytes of its name, the name, u64 bytes of its text, the text
//   8 bytes   "CVNETEND"
// Nothing may follow the end mark.
class StoredNetwork {
public:
    // The network file's limits: a model as large as the loader reads, and
    // included texts together as large as one script may pull in.
    static constexpr std::size_t kMaxIncludes = 1000;
    static constexpr std::size_t kMaxIncludeBytes = std::size_t{64} << 20;
    static constexpr std::size_t kMaxNameBytes = 4096;
    static constexpr std::size_t kMaxHashBytes = 256;

    explicit StoredNetwork(std::string sFolder) : m_sFolder(std::move(sFolder)) {}

    // Makes the folder (mode 0700) where it is missing, and its parents;
    // false with the reason in sWhy.
    bool Open(std::string& sWhy);

    enum class Loaded { kNone, kNetwork, kRefused };
    // Reads the stored network. kRefused, with the reason in sWhy, for a
    // file that is truncated, damaged or too large: the target then starts
    // empty. Temporaries of a write that never finished are removed.
    Loaded Load(NetworkBundle& bundle, std::string& sHash, std::string& sWhy);

    // Replaces the stored network; on failure the old one stays and sWhy
    // says why.
    bool Store(const NetworkBundle& bundle, const std::string& sHash, std::string& sWhy);

    // Removes the stored network; false with the reason in sWhy.
    bool Erase(std::string& sWhy);

    const std::string& Folder() const { return m_sFolder; }
    std::string FilePath() const { return m_sFolder + "/network"; }

    // The file's bytes for a network, and the network of a file's bytes
    // (false with the reason in sWhy).
    static std::string Encode(const NetworkBundle& bundle, const std::string& sHash);
    static bool Decode(const std::string& sBytes, NetworkBundle& bundle, std::string& sHash, std::string& sWhy);

private:
    void RemoveTemporaries() const;
    bool SyncFolder(std::string& sWhy) const;

    std::string m_sFolder;
};
