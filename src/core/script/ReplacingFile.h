#pragma once

#include <string>

// A file the user named, replaced whole: written beside its target under a
// temporary name, then renamed over it, so a failure never leaves the old
// file damaged or half replaced. Through a symbolic link the file it leads
// to is replaced and the link stays; the new file keeps the old one's
// permissions. The temporary goes whenever the file is not committed.
class ReplacingFile {
public:
    ReplacingFile() = default;
    ~ReplacingFile() { Discard(); }

    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Makes the temporary beside the file pPath leads to; false with the
    // reason in sWhy.
    bool Open(const char* pPath, std::string& sWhy);
    // Where the content goes until Commit; -1 when none is open.
    int Descriptor() const { return m_nFile; }
    // Gives the content the target's permissions, brings it to the disk and
    // renames it over the target; false with the reason in sWhy, the
    // temporary removed.
    bool Commit(std::string& sWhy);
    // Drops the content; the target stays as it was.
    void Discard();

private:
    std::string m_sTarget;
    std::string m_sTemp;
    int m_nFile = -1;
};
