/*
 * Loads, creates and wipes the shared key file. Load opens the file and has CheckKeyFile check its
 * type, mode and size on that open descriptor before a single read. Create writes random bytes
 * into a private temporary file, syncs it and links it to the final name, and LoadOrCreate picks
 * between the two. Stack copies of the key are zeroed after use.
 */
#include "target/TargetKey.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "target/CryptoReady.h"

namespace {

std::string KeyFileError(const std::string& sPath, const std::string& sWhy)
{
    return "key file '" + sPath + "': " + sWhy;
}

std::string SystemError(const std::string& sPath) { return KeyFileError(sPath, std::strerror(errno)); }

// Why an open key file cannot hold a key; "" when it may.
std::string CheckKeyFile(int nFd, const std::string& sPath)
{
    // fstat on the open descriptor judges the very file that is read, not whatever the name points
    // to later.
    struct stat info {};
    if (fstat(nFd, &info) != 0) return SystemError(sPath);
    if (!S_ISREG(info.st_mode)) return KeyFileError(sPath, "not a regular file");
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        char aMode[8];
        // For example, a file of mode 0644 is reported as "mode 0644".
        std::snprintf(aMode, sizeof aMode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
        return KeyFileError(sPath, std::string("group or others may use it (mode ") + aMode +
                                       "); make it private with chmod 600");
    }
    if (info.st_size != static_cast<off_t>(TargetProtocol::kKeyBytes))
        return KeyFileError(sPath, "not a key: it holds " + std::to_string(info.st_size) + " bytes, a key " +
                                       std::to_string(TargetProtocol::kKeyBytes));
    return "";
}

bool WriteAll(int nFd, const unsigned char* pBytes, std::size_t nCount)
{
    while (nCount > 0) {
        ssize_t nWritten = write(nFd, pBytes, nCount);
        // A write interrupted by a signal is retried, and a partial write continues where it
        // stopped. A write of zero bytes counts as failure, so the loop cannot spin.
        if (nWritten < 0 && errno == EINTR) continue;
        if (nWritten <= 0) return false;
        pBytes += nWritten;
        nCount -= static_cast<std::size_t>(nWritten);
    }
    return true;
}

std::string FolderOf(const std::string& sPath)
{
    std::size_t nSlash = sPath.rfind('/');
    // For example, "key" gives ".", "/key" gives "/", and "a/b/key" gives "a/b".
    if (nSlash == std::string::npos) return ".";
    return nSlash == 0 ? "/" : sPath.substr(0, nSlash);
}

// The key's new name lasts past a crash once its folder is on disk.
void SyncFolder(const std::string& sPath)
{
    int nFd = open(FolderOf(sPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened or synced is ignored; the key is still usable.
    if (nFd < 0) return;
    fsync(nFd);
    close(nFd);
}

}  // namespace

TargetKey::~TargetKey() { sodium_memzero(m_aKey.data(), m_aKey.size()); }

std::string TargetKey::Load(const std::string& sPath)
{
    int nFd = open(sPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (nFd < 0) return SystemError(sPath);
    std::string sWhy = CheckKeyFile(nFd, sPath);
    if (sWhy.empty()) {
        std::array<unsigned char, TargetProtocol::kKeyBytes> aRead{};
        ssize_t nRead = read(nFd, aRead.data(), aRead.size());
        // One read must return the whole key; the size check above already required exactly
        // kKeyBytes.
        if (nRead == static_cast<ssize_t>(aRead.size()))
            m_aKey = aRead;
        else
            sWhy = nRead < 0 ? SystemError(sPath) : KeyFileError(sPath, "shorter than a key");
        sodium_memzero(aRead.data(), aRead.size());
    }
    close(nFd);
    return sWhy;
}

std::string TargetKey::Create(const std::string& sPath)
{
    if (!CryptoReady()) return KeyFileError(sPath, "libsodium could not start");
    // mkstemp makes the temporary with mode 0600 under O_EXCL; link gives it
    // the key's name only if that name is free, all at once.
    std::string sTemp = sPath + ".XXXXXX";
    int nFd = mkostemp(sTemp.data(), O_CLOEXEC);
    if (nFd < 0) return SystemError(sPath);
    std::array<unsigned char, TargetProtocol::kKeyBytes> aNew{};
    randombytes_buf(aNew.data(), aNew.size());
    bool bWritten = WriteAll(nFd, aNew.data(), aNew.size()) && fsync(nFd) == 0;
    std::string sWhy = bWritten ? "" : SystemError(sPath);
    close(nFd);
    // link fails when sPath already exists, which leaves an existing key file untouched.
    if (sWhy.empty() && link(sTemp.c_str(), sPath.c_str()) != 0) sWhy = SystemError(sPath);
    // The temporary name is removed either way; on success the key lives on under sPath.
    unlink(sTemp.c_str());
    if (sWhy.empty()) {
        SyncFolder(sPath);
        m_aKey = aNew;
    }
    sodium_memzero(aNew.data(), aNew.size());
    return sWhy;
}

std::string TargetKey::LoadOrCreate(const std::string& sPath)
{
    // Only a missing file leads to Create; other access errors fall through to Load, which reports
    // them.
    if (access(sPath.c_str(), F_OK) != 0 && errno == ENOENT) {
        std::string sWhy = Create(sPath);
        // Another process may have made it between the look and the link.
        if (sWhy.empty() || access(sPath.c_str(), F_OK) != 0) return sWhy;
    }
    return Load(sPath);
}
