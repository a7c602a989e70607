#include "script/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Reads to the end, one byte past the limit at most: the file may have grown
// since it was measured.
FileRead ReadToEnd(int nFile, std::size_t nMaxBytes, std::string& sText)
{
    char szChunk[65536];
    for (;;) {
        std::size_t nWant = std::min(sizeof szChunk, nMaxBytes + 1 - sText.size());
        ssize_t nRead = read(nFile, szChunk, nWant);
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
    if (static_cast<unsigned long long>(info.st_size) > nMaxBytes) return FileRead::kTooLarge;
    sText.clear();
    sText.reserve(static_cast<std::size_t>(info.st_size));
    return ReadToEnd(nFile, nMaxBytes, sText);
}

// Links followed in one path before giving up, as the system does.
constexpr int kMaxLinkHops = 40;

std::string FolderOf(const std::string& sPath)
{
    std::size_t nSlash = sPath.rfind('/');
    return nSlash == std::string::npos ? std::string() : sPath.substr(0, nSlash + 1);
}

bool ReadLink(const std::string& sLink, std::string& sTarget)
{
    char szTarget[PATH_MAX];
    ssize_t nLength = readlink(sLink.c_str(), szTarget, sizeof szTarget);
    if (nLength < 0) return false;
    if (static_cast<std::size_t>(nLength) == sizeof szTarget) {
        errno = ENAMETOOLONG;
        return false;
    }
    sTarget.assign(szTarget, static_cast<std::size_t>(nLength));
    return true;
}

// A link to a file that does not exist yet is followed only into a folder that does.
bool FolderExists(const std::string& sTarget, std::string& sWhy)
{
    std::string sFolder = FolderOf(sTarget);
    struct stat info;
    if (stat(sFolder.empty() ? "." : sFolder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return true;
    sWhy = "it links to '" + sTarget + "', whose folder does not exist";
    return false;
}

// The file at the end of a path's chain of symbolic links; a relative link
// counts from the folder that holds it.
bool FollowLinks(const std::string& sPath, std::string& sTarget, std::string& sWhy)
{
    sTarget = sPath;
    for (int nHops = 0; nHops <= kMaxLinkHops; nHops++) {
        struct stat info;
        if (lstat(sTarget.c_str(), &info) != 0) {
            if (errno == ENOENT) return nHops == 0 || FolderExists(sTarget, sWhy);
            sWhy = std::strerror(errno);
            return false;
        }
        if (!S_ISLNK(info.st_mode)) return true;
        std::string sNext;
        if (!ReadLink(sTarget, sNext)) {
            sWhy = std::strerror(errno);
            return false;
        }
        sTarget = !sNext.empty() && sNext[0] == '/' ? sNext : FolderOf(sTarget) + sNext;
    }
    sWhy = std::strerror(ELOOP);
    return false;
}

// The permissions of the file replaced, or those of a new file.
mode_t ModeFor(const std::string& sTarget)
{
    struct stat info;
    if (stat(sTarget.c_str(), &info) == 0) return info.st_mode & 07777;
    mode_t nMask = umask(0);
    umask(nMask);
    return 0666 & ~nMask;
}

bool WriteAll(int nFile, const std::string& sContent)
{
    for (std::size_t nDone = 0; nDone < sContent.size();) {
        ssize_t nWritten = write(nFile, sContent.data() + nDone, sContent.size() - nDone);
        if (nWritten < 0 && errno == EINTR) continue;
        if (nWritten <= 0) return false;
        nDone += static_cast<std::size_t>(nWritten);
    }
    return true;
}

// Writes a temporary file beside the target and renames it over the target.
bool WriteBeside(const std::string& sTarget, const std::string& sContent, std::string& sWhy)
{
    std::string sTemp = sTarget + ".XXXXXX";
    int nFile = mkstemp(&sTemp[0]);
    if (nFile < 0) {
        sWhy = std::strerror(errno);
        return false;
    }
    bool bOk = WriteAll(nFile, sContent) && fchmod(nFile, ModeFor(sTarget)) == 0 && fsync(nFile) == 0;
    if (!bOk) sWhy = std::strerror(errno);
    if (close(nFile) != 0 && bOk) {
        sWhy = std::strerror(errno);
        bOk = false;
    }
    if (bOk && rename(sTemp.c_str(), sTarget.c_str()) != 0) {
        sWhy = std::strerror(errno);
        bOk = false;
    }
    if (!bOk) unlink(sTemp.c_str());
    return bOk;
}

}  // namespace

bool ReplaceRegularFile(const char* pPath, const std::string& sContent, std::string& sWhy)
{
    std::string sTarget;
    return FollowLinks(pPath, sTarget, sWhy) && WriteBeside(sTarget, sContent, sWhy);
}

FileRead ReadRegularFile(const char* pPath, std::size_t nMaxBytes, std::string& sText)
{
    // Non-blocking, so that opening a pipe does not wait for a writer.
    int nFile = open(pPath, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (nFile < 0) return FileRead::kCannotOpen;
    FileRead result = ReadOpenFile(nFile, nMaxBytes, sText);
    int nError = errno;
    close(nFile);
    errno = nError;
    return result;
}
