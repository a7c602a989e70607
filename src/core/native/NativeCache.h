#pragma once

#include <string>

#include "native/CacheFolder.h"

class NativeLibrary;

// Networks compiled to shared objects, kept in the cache folder under a
// BLAKE2b hash of their C text and the compiler's command, so that the same
// network is compiled once. Beside each library lies its record: that hash
// and the library's own. An entry is loaded only when its record names this
// text and the library is still the one compiled from it.
class NativeCache {
public:
    // What the cache holds at most; the least recently used networks leave first.
    static constexpr long long kMaxBytes = 256ll << 20;

    // Loads the library of the C text, compiled now unless the cache holds
    // it. An entry that does not load is compiled again, once. False with
    // the reason in sWhy.
    bool Load(const std::string& sSource, NativeLibrary& library, std::string& sWhy);
    // The path of the library loaded, for messages.
    std::string Library() const;

    // Kills a compile under way and removes what it wrote, for a process
    // that ends right after it. Safe from a signal handler.
    static void Abandon();

private:
    bool LoadEntry(NativeLibrary& library) const;
    std::string RecordOf(int nLibrary) const;
    std::string StoredRecord() const;
    int Build(const std::string& sSource, std::string& sWhy) const;
    int Seal(const std::string& sPartial, std::string& sWhy) const;
    void RemoveLeftovers() const;
    void Trim() const;

    CacheFolder m_folder;
    std::string m_sKey;
    std::string m_sName;
};
