/*
 * Keeps one network bundle and its hash durable in a state folder as a single length-prefixed
 * binary file. Store checks the limits, encodes and writes through ReplacingFile, then syncs the
 * folder. Load first removes leftover temporaries, then reads the file within a size cap and
 * decodes it with FieldReader. The limits TooLarge enforces on writing match those Decode enforces
 * on reading, so every file Store writes loads again.
 */
#include "StoredNetwork.h"

#include <dirent.h>
#include <endian.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "model/CModelDoc.h"
#include "script/RegularFile.h"
#include "script/ReplacingFile.h"

namespace {

const char kHeadMark[8] = {'C', 'V', 'N', 'E', 'T', 0, 0, 1};
const char kEndMark[8] = {'C', 'V', 'N', 'E', 'T', 'E', 'N', 'D'};
// The largest file Decode can accept: the largest model, all included text, and for each include
// its name plus 12 bytes for its u32 and u64 length fields. The 1024 spare bytes cover the marks,
// the hash with its length, the model length and the count, at most 8+4+256+8+4+8 = 288 bytes.
constexpr std::size_t kMaxFileBytes = CModelDoc::kMaxFileBytes + StoredNetwork::kMaxIncludeBytes +
                                      StoredNetwork::kMaxIncludes * (StoredNetwork::kMaxNameBytes + 12) + 1024;

void PutU32(std::string& sOut, std::uint32_t n)
{
    // Lengths are stored little-endian so a file reads the same on a host of either byte order.
    n = htole32(n);
    sOut.append(reinterpret_cast<const char*>(&n), sizeof n);
}

void PutU64(std::string& sOut, std::uint64_t n)
{
    n = htole64(n);
    sOut.append(reinterpret_cast<const char*>(&n), sizeof n);
}

// Reads the file's fields in order; the first field that does not fit
// leaves the reason and every later read fails.
class FieldReader {
public:
    explicit FieldReader(const std::string& sBytes) : m_sBytes(sBytes) {}

    bool Mark(const char (&mark)[8], const char* pWhat)
    {
        // The head mark carries the layout version, so a file of another layout fails here.
        if (!Fits(sizeof mark, pWhat)) return false;
        if (std::memcmp(m_sBytes.data() + m_nAt, mark, sizeof mark) == 0) {
            m_nAt += sizeof mark;
            return true;
        }
        return Fail(std::string("it lacks ") + pWhat);
    }

    bool Text32(std::string& sText, std::size_t nMax, const char* pWhat)
    {
        std::uint32_t n = 0;
        if (!Raw(&n, sizeof n, pWhat)) return false;
        return Text(le32toh(n), sText, nMax, pWhat);
    }

    bool Text64(std::string& sText, std::size_t nMax, const char* pWhat)
    {
        std::uint64_t n = 0;
        if (!Raw(&n, sizeof n, pWhat)) return false;
        return Text(le64toh(n), sText, nMax, pWhat);
    }

    bool Count(std::uint32_t& n, std::uint32_t nMax, const char* pWhat)
    {
        if (!Raw(&n, sizeof n, pWhat)) return false;
        n = le32toh(n);
        // Counts are capped before any loop runs on them, so a damaged count cannot drive millions
        // of reads.
        return n <= nMax || Fail(std::string("it holds too many ") + pWhat);
    }

    // Trailing bytes after the end mark make the whole file refused.
    bool AtEnd() { return m_nAt == m_sBytes.size() || Fail("bytes follow its end mark"); }
    const std::string& Why() const { return m_sWhy; }

private:
    bool Fail(const std::string& sWhy)
    {
        // Only the first reason is kept; later failures are consequences of it.
        if (m_sWhy.empty()) m_sWhy = sWhy;
        return false;
    }

    bool Fits(std::uint64_t nBytes, const char* pWhat)
    {
        // Once any read has failed, every later read fails too, which lets Decode chain reads with
        // && and check once.
        if (!m_sWhy.empty()) return false;
        // Written as a subtraction from the remaining size rather than m_nAt + nBytes, so a huge
        // u64 length from a damaged file cannot wrap around; m_nAt never passes the size.
        return nBytes <= m_sBytes.size() - m_nAt || Fail(std::string("it is cut short in ") + pWhat);
    }

    bool Raw(void* pOut, std::size_t nBytes, const char* pWhat)
    {
        if (!Fits(nBytes, pWhat)) return false;
        std::memcpy(pOut, m_sBytes.data() + m_nAt, nBytes);
        m_nAt += nBytes;
        return true;
    }

    bool Text(std::uint64_t nBytes, std::string& sText, std::size_t nMax, const char* pWhat)
    {
        // The length is checked against the limit before the bytes are looked at, so a bogus
        // length is named as too large rather than cut short.
        if (nBytes > nMax) return Fail(std::string("its ") + pWhat + " is too large");
        if (!Fits(nBytes, pWhat)) return false;
        sText.assign(m_sBytes, m_nAt, nBytes);
        m_nAt += nBytes;
        return true;
    }

    const std::string& m_sBytes;
    std::size_t m_nAt = 0;
    std::string m_sWhy;
};

bool MakeFolder(const std::string& sFolder, std::string& sWhy)
{
    // The search starts at index 1 so the leading slash of an absolute path makes no empty prefix.
    // For "/a/b", "/a" is made with 0755, then "/a/b" with 0700. Existing parts are accepted.
    for (std::size_t nSlash = sFolder.find('/', 1);; nSlash = sFolder.find('/', nSlash + 1)) {
        const std::string sPart = sFolder.substr(0, nSlash);
        // Parents get the usual mode; only the state folder itself is private.
        const mode_t nMode = nSlash == std::string::npos ? 0700 : 0755;
        if (mkdir(sPart.c_str(), nMode) != 0 && errno != EEXIST) {
            sWhy = "cannot make the folder '" + sPart + "': " + std::strerror(errno);
            return false;
        }
        if (nSlash == std::string::npos) return true;
    }
}

// Why the stored file could not hold the network, or null.
const char* TooLarge(const NetworkBundle& bundle, const std::string& sHash)
{
    if (sHash.size() > StoredNetwork::kMaxHashBytes) return "its hash is too long";
    if (bundle.sModel.size() > CModelDoc::kMaxFileBytes) return "its model is too large";
    if (bundle.vIncludes.size() > StoredNetwork::kMaxIncludes) return "it includes too many texts";
    std::size_t nIncludeBytes = 0;
    for (const IncludedText& include : bundle.vIncludes) {
        if (include.sName.size() > StoredNetwork::kMaxNameBytes) return "an include name is too long";
        nIncludeBytes += include.sText.size();
    }
    return nIncludeBytes > StoredNetwork::kMaxIncludeBytes ? "its included texts are too large" : nullptr;
}

// For example "network.Ab3xQz": 8 characters of prefix plus 6 makes 14.
bool IsTemporaryName(const char* pName)
{
    // ReplacingFile's temporaries: the file's name, a dot and six characters.
    return std::strncmp(pName, "network.", 8) == 0 && std::strlen(pName) == 14;
}

}  // namespace

bool StoredNetwork::Open(std::string& sWhy)
{
    if (m_sFolder.empty()) {
        sWhy = "no state folder: XDG_STATE_HOME and HOME are unset; give one with --state";
        return false;
    }
    if (!MakeFolder(m_sFolder, sWhy)) return false;
    struct stat info;
    // mkdir reports EEXIST for a file of that name too, so the stat catches a state path that is
    // not a folder.
    if (stat(m_sFolder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        sWhy = "the state folder '" + m_sFolder + "' is not a folder";
        return false;
    }
    return true;
}

StoredNetwork::Loaded StoredNetwork::Load(NetworkBundle& bundle, std::string& sHash, std::string& sWhy)
{
    RemoveTemporaries();
    std::string sBytes;
    const std::string sPath = FilePath();
    switch (ReadRegularFile(sPath.c_str(), kMaxFileBytes, sBytes)) {
    case FileRead::kRead:
        break;
    case FileRead::kCannotOpen:
        // A missing file means nothing is stored yet, which is not an error.
        if (errno == ENOENT) return Loaded::kNone;
        sWhy = std::string("cannot open it: ") + std::strerror(errno);
        return Loaded::kRefused;
    case FileRead::kNotRegular:
        sWhy = "it is not a regular file";
        return Loaded::kRefused;
    case FileRead::kTooLarge:
        sWhy = "it is too large";
        return Loaded::kRefused;
    case FileRead::kFailed:
        sWhy = std::string("cannot read it: ") + std::strerror(errno);
        return Loaded::kRefused;
    }
    return Decode(sBytes, bundle, sHash, sWhy) ? Loaded::kNetwork : Loaded::kRefused;
}

bool StoredNetwork::Store(const NetworkBundle& bundle, const std::string& sHash, std::string& sWhy)
{
    // Refusing here keeps the old file and guarantees Decode could read back what would be
    // written.
    if (const char* pWhy = TooLarge(bundle, sHash)) {
        sWhy = pWhy;
        return false;
    }
    const std::string sBytes = Encode(bundle, sHash);
    ReplacingFile file;
    const std::string sPath = FilePath();
    if (!file.Open(sPath.c_str(), sWhy)) return false;
    if (!WriteAll(file.Descriptor(), sBytes.data(), sBytes.size())) {
        sWhy = std::strerror(errno);
        return false;
    }
    if (!file.Commit(sWhy)) return false;
    // The rename made by Commit survives a power cut only once the folder is synced.
    return SyncFolder(sWhy);
}

bool StoredNetwork::Erase(std::string& sWhy)
{
    // Removing a file that is already gone counts as success; the folder is still synced.
    if (unlink(FilePath().c_str()) != 0 && errno != ENOENT) {
        sWhy = std::strerror(errno);
        return false;
    }
    return SyncFolder(sWhy);
}

std::string StoredNetwork::Encode(const NetworkBundle& bundle, const std::string& sHash)
{
    std::string sOut(kHeadMark, sizeof kHeadMark);
    // Within Store, TooLarge has bounded these sizes, so the casts to 32 bits lose nothing.
    PutU32(sOut, static_cast<std::uint32_t>(sHash.size()));
    sOut += sHash;
    PutU64(sOut, bundle.sModel.size());
    sOut += bundle.sModel;
    PutU32(sOut, static_cast<std::uint32_t>(bundle.vIncludes.size()));
    for (const IncludedText& include : bundle.vIncludes) {
        PutU32(sOut, static_cast<std::uint32_t>(include.sName.size()));
        sOut += include.sName;
        PutU64(sOut, include.sText.size());
        sOut += include.sText;
    }
    sOut.append(kEndMark, sizeof kEndMark);
    return sOut;
}

bool StoredNetwork::Decode(const std::string& sBytes, NetworkBundle& bundle, std::string& sHash, std::string& sWhy)
{
    FieldReader reader(sBytes);
    NetworkBundle read;
    std::uint32_t nIncludes = 0;
    bool bOk = reader.Mark(kHeadMark, "the mark of a stored network") &&
               reader.Text32(sHash, kMaxHashBytes, "hash") &&
               reader.Text64(read.sModel, CModelDoc::kMaxFileBytes, "model") &&
               reader.Count(nIncludes, kMaxIncludes, "included texts");
    std::size_t nIncludeBytes = 0;
    // Each included text may use only what the earlier ones left of kMaxIncludeBytes. After a 60
    // MiB text the next may hold at most 4 MiB, so the total stays bounded and the subtraction
    // never goes below zero.
    for (std::uint32_t i = 0; bOk && i < nIncludes; i++) {
        IncludedText include;
        bOk = reader.Text32(include.sName, kMaxNameBytes, "include name") &&
              reader.Text64(include.sText, kMaxIncludeBytes - nIncludeBytes, "included text");
        nIncludeBytes += include.sText.size();
        read.vIncludes.push_back(std::move(include));
    }
    bOk = bOk && reader.Mark(kEndMark, "its end mark") && reader.AtEnd();
    // sHash was read in place, so it is cleared on failure; bundle is assigned only after every
    // field has passed.
    if (!bOk) {
        sWhy = reader.Why();
        sHash.clear();
        return false;
    }
    bundle = std::move(read);
    return true;
}

void StoredNetwork::RemoveTemporaries() const
{
    DIR* pDir = opendir(m_sFolder.c_str());
    if (pDir == nullptr) return;
    std::vector<std::string> vNames;
    // Names are gathered first and removed after the directory is closed, so nothing is unlinked
    // while readdir is still walking it.
    while (const dirent* pEntry = readdir(pDir))
        if (IsTemporaryName(pEntry->d_name)) vNames.push_back(pEntry->d_name);
    closedir(pDir);
    for (const std::string& sName : vNames) unlink((m_sFolder + "/" + sName).c_str());
}

// A rename or removal lasts through a power cut only once the folder that
// records it is on the disk.
bool StoredNetwork::SyncFolder(std::string& sWhy) const
{
    const int nFolder = open(m_sFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bool bOk = nFolder >= 0 && fsync(nFolder) == 0;
    // The message is built before close so that it reports the errno of the open or fsync that
    // failed.
    if (!bOk) sWhy = "cannot bring the state folder to the disk: " + std::string(std::strerror(errno));
    if (nFolder >= 0) close(nFolder);
    return bOk;
}
