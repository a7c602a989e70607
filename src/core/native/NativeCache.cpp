#include "native/NativeCache.h"

#include <signal.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "native/NativeLibrary.h"

namespace {

const std::string kPrefix = "net-";
const std::string kPartial = ".partial-";
// A record: the key, a blank, the library's hash and a newline.
constexpr size_t kRecordBytes = 4 * crypto_generichash_BYTES + 2;

// The C text of the compile under way, for Abandon, which may run in a
// signal handler.
char g_szSource[PATH_MAX];
std::atomic<bool> g_bSource{false};
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler reads it");

void Add(crypto_generichash_state& state, const void* pData, size_t nBytes)
{
    crypto_generichash_update(&state, static_cast<const unsigned char*>(pData), nBytes);
}

std::string Hex(crypto_generichash_state& state)
{
    unsigned char aHash[crypto_generichash_BYTES];
    crypto_generichash_final(&state, aHash, sizeof aHash);
    char szHex[2 * sizeof aHash + 1];
    return sodium_bin2hex(szHex, sizeof szHex, aHash, sizeof aHash);
}

// BLAKE2b of the C text and of the command that compiles it.
std::string KeyOf(const std::string& sSource)
{
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES);
    // The length first, so that no text runs on into the command.
    const std::string sLength = std::to_string(sSource.size()) + '\n';
    Add(state, sLength.data(), sLength.size());
    Add(state, sSource.data(), sSource.size());
    for (const std::string& sArg : NativeLibrary::BuildCommand({"NET.c"}, "NET.so"))
        Add(state, sArg.c_str(), sArg.size() + 1);
    return Hex(state);
}

// BLAKE2b of the bytes of an open file; empty when it cannot be read.
std::string HashOf(int nFile)
{
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES);
    char aBuffer[1 << 16];
    for (off_t nAt = 0;;) {
        const ssize_t nRead = pread(nFile, aBuffer, sizeof aBuffer, nAt);
        if (nRead == 0) return Hex(state);
        if (nRead < 0 && errno != EINTR) return "";
        if (nRead < 0) continue;
        Add(state, aBuffer, static_cast<size_t>(nRead));
        nAt += nRead;
    }
}

// Up to nMax bytes of an open file.
std::string ReadUpTo(int nFile, size_t nMax)
{
    std::string sText(nMax, '\0');
    ssize_t nRead;
    while ((nRead = pread(nFile, &sText[0], nMax, 0)) < 0 && errno == EINTR) {
    }
    sText.resize(nRead > 0 ? static_cast<size_t>(nRead) : 0);
    return sText;
}

bool Starts(const std::string& sName, const std::string& sStart) { return sName.compare(0, sStart.size(), sStart) == 0; }

// What compiles that failed or were killed left: the partial files of a
// process that is gone or had this one's pid, and the C text that older
// versions kept beside every library, also of a failed compile.
bool IsLeftover(const std::string& sName)
{
    if (!Starts(sName, kPrefix)) return false;
    const size_t nAt = sName.find(kPartial);
    if (nAt == std::string::npos) return sName.size() > 2 && sName.compare(sName.size() - 2, 2, ".c") == 0;
    const long nPid = std::strtol(sName.c_str() + nAt + kPartial.size(), nullptr, 10);
    if (nPid <= 0 || nPid > INT_MAX || nPid == getpid()) return true;
    return kill(static_cast<pid_t>(nPid), 0) != 0 && errno == ESRCH;
}

bool Earlier(const timespec& a, const timespec& b)
{
    return a.tv_sec != b.tv_sec ? a.tv_sec < b.tv_sec : a.tv_nsec < b.tv_nsec;
}

// The files of one network in the cache, for the size bound.
struct Entry {
    std::vector<std::string> vFiles;
    long long nBytes = 0;
    timespec tUsed{};
};

}  // namespace

bool NativeCache::Load(const std::string& sSource, NativeLibrary& library, std::string& sWhy)
{
    if (!m_folder.Open(sWhy)) return false;
    if (sodium_init() < 0) {
        sWhy = "cannot start libsodium to hash the C text";
        return false;
    }
    RemoveLeftovers();
    m_sKey = KeyOf(sSource);
    m_sName = kPrefix + m_sKey;
    // An entry that is missing, damaged or not of this text is built anew.
    if (LoadEntry(library)) return true;
    const int nLibrary = Build(sSource, sWhy);
    if (nLibrary < 0) return false;
    const bool bLoaded = library.LoadOpen(nLibrary, sWhy);
    close(nLibrary);
    if (!bLoaded) {
        sWhy = "cannot load '" + Library() + "': " + sWhy;
        m_folder.Remove(m_sName + ".so");
        m_folder.Remove(m_sName + ".sum");
        return false;
    }
    Trim();
    return true;
}

std::string NativeCache::Library() const { return m_folder.PathOf(m_sName + ".so"); }

void NativeCache::Abandon()
{
    NativeLibrary::StopCompiling();
    if (g_bSource) unlink(g_szSource);
}

bool NativeCache::LoadEntry(NativeLibrary& library) const
{
    const int nLibrary = m_folder.OpenOwn(m_sName + ".so");
    if (nLibrary < 0) return false;
    const std::string sRecord = RecordOf(nLibrary);
    std::string sIgnored;
    const bool bLoaded = !sRecord.empty() && sRecord == StoredRecord() && library.LoadOpen(nLibrary, sIgnored);
    // Touched, so that the size bound takes the least recently used first.
    if (bLoaded) futimens(nLibrary, nullptr);
    close(nLibrary);
    return bLoaded;
}

std::string NativeCache::RecordOf(int nLibrary) const
{
    const std::string sHash = HashOf(nLibrary);
    return sHash.empty() ? "" : m_sKey + " " + sHash + "\n";
}

std::string NativeCache::StoredRecord() const
{
    const int nRecord = m_folder.OpenOwn(m_sName + ".sum");
    if (nRecord < 0) return "";
    std::string sRecord = ReadUpTo(nRecord, kRecordBytes + 1);
    close(nRecord);
    return sRecord;
}

int NativeCache::Build(const std::string& sSource, std::string& sWhy) const
{
    if (!NativeLibrary::CompilerPresent()) {
        sWhy = "no C compiler: '" + NativeLibrary::CompilerCommand().front() + "' is not on the PATH (set CC to one)";
        return -1;
    }
    const std::string sPartial = m_sName + kPartial + std::to_string(getpid());
    const std::string sText = sPartial + ".c", sTextPath = m_folder.PathOf(sText);
    if (sTextPath.size() < sizeof g_szSource) {
        std::memcpy(g_szSource, sTextPath.c_str(), sTextPath.size() + 1);
        g_bSource = true;
    }
    if (!m_folder.Write(sText, sSource)) {
        sWhy = "cannot write '" + sTextPath + "': " + std::strerror(errno);
        g_bSource = false;
        return -1;
    }
    const bool bCompiled = NativeLibrary::Compile({sTextPath}, m_folder.PathOf(sPartial + ".so"), sWhy);
    m_folder.Remove(sText);
    g_bSource = false;
    return bCompiled ? Seal(sPartial, sWhy) : -1;
}

int NativeCache::Seal(const std::string& sPartial, std::string& sWhy) const
{
    // Each file is on the disk before its rename, so that a crash leaves an
    // entry whole or not at all.
    const std::string sLibrary = sPartial + ".so", sRecord = sPartial + ".sum";
    const int nLibrary = m_folder.Seal(sLibrary);
    const std::string sRecordText = nLibrary >= 0 ? RecordOf(nLibrary) : "";
    if (!sRecordText.empty() && m_folder.Write(sRecord, sRecordText) && m_folder.Rename(sLibrary, m_sName + ".so") &&
        m_folder.Rename(sRecord, m_sName + ".sum"))
        return nLibrary;
    sWhy = "cannot write '" + Library() + "': " + std::strerror(errno);
    if (nLibrary >= 0) close(nLibrary);
    m_folder.Remove(sLibrary);
    m_folder.Remove(sRecord);
    return -1;
}

void NativeCache::RemoveLeftovers() const
{
    for (const CacheFolder::File& file : m_folder.Files())
        if (IsLeftover(file.sName)) m_folder.Remove(file.sName);
}

void NativeCache::Trim() const
{
    std::map<std::string, Entry> entries;
    long long nTotal = 0;
    for (const CacheFolder::File& file : m_folder.Files()) {
        if (!Starts(file.sName, kPrefix) || file.sName.find(kPartial) != std::string::npos) continue;
        Entry& entry = entries[file.sName.substr(0, file.sName.find('.'))];
        entry.vFiles.push_back(file.sName);
        entry.nBytes += file.nSize;
        if (Earlier(entry.tUsed, file.tChanged)) entry.tUsed = file.tChanged;
        nTotal += file.nSize;
    }
    std::vector<std::pair<std::string, Entry>> vOldest(entries.begin(), entries.end());
    std::sort(vOldest.begin(), vOldest.end(),
              [](const auto& a, const auto& b) { return Earlier(a.second.tUsed, b.second.tUsed); });
    for (const auto& [sName, entry] : vOldest) {
        if (nTotal <= kMaxBytes) return;
        if (sName == m_sName) continue;
        for (const std::string& sFile : entry.vFiles) m_folder.Remove(sFile);
        nTotal -= entry.nBytes;
    }
}
