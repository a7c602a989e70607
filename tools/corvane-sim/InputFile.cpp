#include "InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

bool CannotRead(const char* pPath, int nError)
{
    std::fprintf(stderr, "corvane-sim: cannot read '%s': %s\n", pPath, std::strerror(nError));
    return false;
}

bool TooLarge(const char* pPath, std::size_t nLimit)
{
    std::fprintf(stderr, "corvane-sim: '%s' is larger than %zu MiB\n", pPath, nLimit >> 20);
    return false;
}

// Reads to the end, one byte past the limit at most: the file may have grown
// since it was measured.
bool ReadAll(int fd, const char* pPath, std::size_t nLimit, std::string& sText)
{
    char buffer[65536];
    for (;;) {
        std::size_t nWant = std::min(sizeof buffer, nLimit + 1 - sText.size());
        ssize_t nRead = read(fd, buffer, nWant);
        if (nRead < 0 && errno == EINTR) continue;
        if (nRead < 0) return CannotRead(pPath, errno);
        if (nRead == 0) return true;
        sText.append(buffer, static_cast<std::size_t>(nRead));
        if (sText.size() > nLimit) return TooLarge(pPath, nLimit);
    }
}

bool ReadOpenFile(int fd, const char* pPath, std::size_t nLimit, std::string& sText)
{
    struct stat info;
    if (fstat(fd, &info) != 0) return CannotRead(pPath, errno);
    if (!S_ISREG(info.st_mode)) {
        std::fprintf(stderr, "corvane-sim: '%s' is not a regular file\n", pPath);
        return false;
    }
    if (static_cast<unsigned long long>(info.st_size) > nLimit) return TooLarge(pPath, nLimit);
    sText.clear();
    sText.reserve(static_cast<std::size_t>(info.st_size));
    return ReadAll(fd, pPath, nLimit, sText);
}

}  // namespace

bool ReadInputFile(const char* pPath, std::size_t nLimit, std::string& sText)
{
    // Non-blocking, so that opening a FIFO does not wait for a writer.
    int fd = open(pPath, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return CannotRead(pPath, errno);
    bool bOk = ReadOpenFile(fd, pPath, nLimit, sText);
    close(fd);
    return bOk;
}
