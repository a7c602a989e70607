#pragma once

#include <sys/types.h>

#include <ctime>
#include <string>
#include <vector>

// The private folder of the compiled-code cache, $XDG_CACHE_HOME/corvane or
// ~/.cache/corvane: made 0700 with the folders missing above it, and used
// only when it is a folder of this user's that no one else may write to, not
// a link. Its files are reached through the folder's descriptor and no link
// in it is followed, so the folder checked is the one used.
class CacheFolder {
public:
    struct File {
        std::string sName;
        off_t nSize;
        timespec tChanged;
    };

    CacheFolder() = default;
    ~CacheFolder();

    CacheFolder(const CacheFolder&) = delete;
    CacheFolder& operator=(const CacheFolder&) = delete;

    // Finds, makes and checks the folder; false with the reason in sWhy.
    bool Open(std::string& sWhy);
    // The path of a file in it, for the compiler and for messages.
    std::string PathOf(const std::string& sName) const;

    // A file open for reading when it is a regular file of this user's that
    // no one else may write to; -1 otherwise.
    int OpenOwn(const std::string& sName) const;
    // A file this process had written by another program, such as the
    // compiler, made 0600 and flushed to the disk; open for reading, or -1
    // when it is not a regular file of this user's.
    int Seal(const std::string& sName) const;
    // Writes the text to a new file of the name, 0600, and flushes it to the
    // disk; false with errno set when the name is taken or the write fails.
    bool Write(const std::string& sName, const std::string& sText) const;
    // False with errno set.
    bool Rename(const std::string& sFrom, const std::string& sTo) const;
    void Remove(const std::string& sName) const;
    // The regular files in it.
    std::vector<File> Files() const;

private:
    bool Refuse(const std::string& sReason, std::string& sWhy) const;
    int OpenMine(const std::string& sName) const;

    std::string m_sPath;
    int m_nFolder = -1;
};
