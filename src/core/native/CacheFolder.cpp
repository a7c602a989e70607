/*
 * Finds or makes the cache folder, checks its owner and mode, then reaches every file in it
 * through the folder's open descriptor. Open must succeed before any other method, since each one
 * works on that descriptor. Reads go through OpenMine, which keeps only regular files of this
 * user's. Write makes new files only and flushes them, and Rename and Remove act inside the same
 * folder, so a file can be flushed under one name and then renamed into place.
 */
#include "native/CacheFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "script/RegularFile.h"

namespace {

// Relative paths are to be ignored, as the base directory rules say.
bool FolderPath(std::string& sFolder, std::string& sWhy)
{
    const char* pXdg = std::getenv("XDG_CACHE_HOME");
    const char* pHome = std::getenv("HOME");
    if (pXdg != nullptr && pXdg[0] == '/') sFolder = std::string(pXdg) + "/corvane";
    else if (pHome != nullptr && pHome[0] == '/') sFolder = std::string(pHome) + "/.cache/corvane";
    else {
        sWhy = "no cache folder: set XDG_CACHE_HOME or HOME";
        return false;
    }
    return true;
}

// Each missing folder of the path, 0700 as the base directory rules ask.
bool MakeFolders(const std::string& sPath, std::string& sWhy)
{
    // Makes each prefix in turn, starting at the first slash after the root: for
    // /home/a/.cache/corvane that is /home, /home/a, /home/a/.cache, then the whole path once find
    // returns npos.
    for (size_t nSlash = sPath.find('/', 1);; nSlash = sPath.find('/', nSlash + 1)) {
        const std::string sPart = sPath.substr(0, nSlash);
        struct stat st;
        // A path that already exists is accepted only when it is a folder; a file in the way is
        // reported as not a folder.
        if (mkdir(sPart.c_str(), 0700) != 0 && !(errno == EEXIST && stat(sPart.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
            sWhy = "cannot make the cache folder '" + sPart + "': " + std::strerror(errno == EEXIST ? ENOTDIR : errno);
            return false;
        }
        if (nSlash == std::string::npos) return true;
    }
}

bool OthersMayWrite(const struct stat& st) { return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0; }

}  // namespace

CacheFolder::~CacheFolder()
{
    if (m_nFolder >= 0) close(m_nFolder);
}

bool CacheFolder::Open(std::string& sWhy)
{
    if (!FolderPath(m_sPath, sWhy) || !MakeFolders(m_sPath, sWhy)) return false;
    struct stat st;
    // Checked before open so that a link gets its own reason, not the error O_NOFOLLOW would give.
    if (lstat(m_sPath.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return Refuse("it is a symbolic link", sWhy);
    m_nFolder = open(m_sPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (m_nFolder < 0 || fstat(m_nFolder, &st) != 0) {
        sWhy = "cannot open the cache folder '" + m_sPath + "': " + std::strerror(errno);
        return false;
    }
    if (st.st_uid != geteuid()) return Refuse("it belongs to another user", sWhy);
    if (OthersMayWrite(st)) {
        char szMode[8];
        std::snprintf(szMode, sizeof szMode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        return Refuse(std::string("others may write to it (mode ") + szMode + ")", sWhy);
    }
    return true;
}

bool CacheFolder::Refuse(const std::string& sReason, std::string& sWhy) const
{
    sWhy = "refusing the cache folder '" + m_sPath + "': " + sReason;
    return false;
}

std::string CacheFolder::PathOf(const std::string& sName) const { return m_sPath + "/" + sName; }

int CacheFolder::OpenMine(const std::string& sName) const
{
    // Not blocking on a FIFO: it is refused below.
    const int nFile = openat(m_nFolder, sName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    if (nFile >= 0 && fstat(nFile, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid()) return nFile;
    if (nFile >= 0) {
        close(nFile);
        // EPERM tells the caller the file was there but is not acceptable.
        errno = EPERM;
    }
    return -1;
}

int CacheFolder::OpenOwn(const std::string& sName) const
{
    const int nFile = OpenMine(sName);
    struct stat st;
    // A failed fstat also closes the file and gives -1.
    if (nFile < 0 || (fstat(nFile, &st) == 0 && !OthersMayWrite(st))) return nFile;
    close(nFile);
    return -1;
}

int CacheFolder::Seal(const std::string& sName) const
{
    const int nFile = OpenMine(sName);
    if (nFile < 0 || (fchmod(nFile, 0600) == 0 && fsync(nFile) == 0)) return nFile;
    close(nFile);
    return -1;
}

bool CacheFolder::Write(const std::string& sName, const std::string& sText) const
{
    // O_EXCL makes a taken name fail with EEXIST instead of overwriting it.
    const int nFile = openat(m_nFolder, sName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (nFile < 0) return false;
    bool bOk = WriteAll(nFile, sText.data(), sText.size()) && fsync(nFile) == 0;
    // Kept before close, which may change errno, so the caller sees the first failure.
    int nError = errno;
    if (close(nFile) != 0 && bOk) {
        bOk = false;
        nError = errno;
    }
    if (bOk) return true;
    Remove(sName);
    errno = nError;
    return false;
}

bool CacheFolder::Rename(const std::string& sFrom, const std::string& sTo) const
{
    return renameat(m_nFolder, sFrom.c_str(), m_nFolder, sTo.c_str()) == 0;
}

void CacheFolder::Remove(const std::string& sName) const { unlinkat(m_nFolder, sName.c_str(), 0); }

std::vector<CacheFolder::File> CacheFolder::Files() const
{
    std::vector<File> vFiles;
    // A second descriptor for the listing, since closedir closes the one fdopendir was given and
    // m_nFolder must stay open.
    const int nList = openat(m_nFolder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* pDir = nList >= 0 ? fdopendir(nList) : nullptr;
    if (pDir == nullptr) {
        if (nList >= 0) close(nList);
        return vFiles;
    }
    while (const dirent* pEntry = readdir(pDir)) {
        struct stat st;
        // Links are not followed, so links and subfolders are left out.
        if (fstatat(m_nFolder, pEntry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            vFiles.push_back({pEntry->d_name, st.st_size, st.st_mtim});
    }
    closedir(pDir);
    return vFiles;
}
