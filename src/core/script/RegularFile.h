#pragma once

#include <cstddef>
#include <string>

// What reading a file the user named came to.
enum class FileRead {
    kRead,
    kCannotOpen,  // errno says why
    kNotRegular,  // a folder, device or pipe
    kTooLarge,    // more bytes than allowed
    kFailed,      // a read error after it opened; errno says why
};

// Reads a whole regular file of at most nMaxBytes. A folder, device or pipe is
// refused without waiting on it; the type is checked on what was opened.
FileRead ReadRegularFile(const char* pPath, std::size_t nMaxBytes, std::string& sText);

// Writes every byte to the open file, through interruptions; false with
// errno set.
bool WriteAll(int nFile, const char* pData, std::size_t nBytes);

// Replaces the file at pPath with sContent: written whole beside it, then
// renamed over it, so a failure never leaves the old file damaged or half
// replaced. Through a symbolic link the file it leads to is replaced and the
// link stays; the new file keeps the old one's permissions. On failure sWhy
// says why.
bool ReplaceRegularFile(const char* pPath, const std::string& sContent, std::string& sWhy);
