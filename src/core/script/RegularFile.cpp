/*
 * Reads and writes files a user names. A read opens without blocking, checks on the open
 * descriptor that it is a regular file within the limit, then reads to the end. A write goes
 * through ReplacingFile, whose temporary is committed only after every byte has been written.
 */
#include "script/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "script/ReplacingFile.h"

namespace {

// Reads to the end, one byte past the limit at most: the file may have grown
// since it was measured.
FileRead ReadToEnd(int nFile, std::size_t nMaxBytes, std::string& sText)
{
    char szChunk[65536];
    for (;;) {
        // Asking for at most nMaxBytes + 1 - size means a file that grew is caught as kTooLarge
        // after one extra byte instead of being read whole; for example, with a limit of 10 and 10
        // bytes held, it asks for 1.
        std::size_t nWant = std::min(sizeof szChunk, nMaxBytes + 1 - sText.size());
        ssize_t nRead = read(nFile, szChunk, nWant);
        // An interrupted read is retried. Any other error ends with errno left for the caller.
        if (nRead < 0 && errno == EINTR) continue;
        if (nRead < 0) return FileRead::kFailed;
        if (nRead == 0) return FileRead::kRead;
        sText.append(szChunk, static_cast<std::size_t>(nRead));
        if (sText.size() > nMaxBytes) return FileRead::kTooLarge;
    }
}

FileRead ReadOpenFile(int nFile, std::size_t nMaxBytes, std::string& sText)
{
    struct stat info;
    if (fstat(nFile, &info) != 0) return FileRead::kFailed;
    if (!S_ISREG(info.st_mode)) return FileRead::kNotRegular;
    // A file already over the limit is refused before any byte is read. The later check only
    // catches growth after fstat.
    if (static_cast<unsigned long long>(info.st_size) > nMaxBytes) return FileRead::kTooLarge;
    sText.clear();
    sText.reserve(static_cast<std::size_t>(info.st_size));
    return ReadToEnd(nFile, nMaxBytes, sText);
}

}  // namespace

bool WriteAll(int nFile, const char* pData, std::size_t nBytes)
{
    for (std::size_t nDone = 0; nDone < nBytes;) {
        const ssize_t nWritten = write(nFile, pData + nDone, nBytes - nDone);
        if (nWritten < 0 && errno == EINTR) continue;
        if (nWritten < 0) return false;
        nDone += static_cast<std::size_t>(nWritten);
    }
    return true;
}

bool ReplaceRegularFile(const char* pPath, const std::string& sContent, std::string& sWhy)
{
    ReplacingFile file;
    if (!file.Open(pPath, sWhy)) return false;
    if (WriteAll(file.Descriptor(), sContent.data(), sContent.size())) return file.Commit(sWhy);
    // errno still holds WriteAll's reason here. The ReplacingFile destructor then removes the
    // temporary, so the target stays as it was.
    sWhy = std::strerror(errno);
    return false;
}

FileRead ReadRegularFile(const char* pPath, std::size_t nMaxBytes, std::string& sText)
{
    // Non-blocking, so that opening a pipe does not wait for a writer.
    int nFile = open(pPath, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (nFile < 0) return FileRead::kCannotOpen;
    FileRead result = ReadOpenFile(nFile, nMaxBytes, sText);
    // close may change errno, and a kFailed result tells callers to read it, so the read's errno
    // is restored after closing.
    int nError = errno;
    close(nFile);
    errno = nError;
    return result;
}
