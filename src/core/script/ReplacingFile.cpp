#include "script/ReplacingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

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

}  // namespace

bool ReplacingFile::Open(const char* pPath, std::string& sWhy)
{
    Discard();
    if (!FollowLinks(pPath, m_sTarget, sWhy)) return false;
    m_sTemp = m_sTarget + ".XXXXXX";
    m_nFile = mkstemp(&m_sTemp[0]);
    if (m_nFile >= 0) return true;
    sWhy = std::strerror(errno);
    m_sTemp.clear();
    return false;
}

bool ReplacingFile::Commit(std::string& sWhy)
{
    bool bOk = fchmod(m_nFile, ModeFor(m_sTarget)) == 0 && fsync(m_nFile) == 0;
    if (!bOk) sWhy = std::strerror(errno);
    if (close(m_nFile) != 0 && bOk) {
        sWhy = std::strerror(errno);
        bOk = false;
    }
    m_nFile = -1;
    if (bOk && rename(m_sTemp.c_str(), m_sTarget.c_str()) != 0) {
        sWhy = std::strerror(errno);
        bOk = false;
    }
    if (bOk) m_sTemp.clear();
    const int nError = errno;
    Discard();
    errno = nError;
    return bOk;
}

void ReplacingFile::Discard()
{
    if (m_nFile >= 0) close(m_nFile);
    m_nFile = -1;
    if (!m_sTemp.empty()) unlink(m_sTemp.c_str());
    m_sTemp.clear();
}
