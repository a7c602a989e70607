// The file form of a document: little-endian integers and doubles, strings
// with their NUL, links before blocks, nested documents inline.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <istream>
#include <memory>
#include <ostream>
#include <sstream>

#include "script/Assert.h"
#include "script/RegularFile.h"
#include "model/CBlockUnit.h"
#include "model/CLinkUnit.h"
#include "model/CModelDoc.h"
#include "model/CVariable.h"

using namespace LoadRefusal;

namespace {

const char kSignature[6] = {'D', 'a', 'D', 'o', 'd', '\0'};
const int32_t kVersion = 100;

enum { TAG_LINK = 0, TAG_POINT = 1, TAG_BLOCK = 2, TAG_DOCUMENT = 3, TAG_END = 4 };

// Strings are read piecewise, so a length that the file cannot back never
// turns into one huge allocation.
const size_t kStringChunk = 64 * 1024;
// Window placements beyond this are larger than any screen; the paint of a
// view that size could not even get its bitmap.
const int32_t kMaxWindowExtent = 8192;
// The choices of the parameter dialog's load list.
const int32_t kCpuLoads = 4;

void PutInt(std::ostream& file, int32_t nValue)
{
    uint32_t nBits = static_cast<uint32_t>(nValue);
    char bytes[4];
    for (int i = 0; i < 4; i++) bytes[i] = static_cast<char>(nBits >> (8 * i));
    file.write(bytes, 4);
}

void PutDouble(std::ostream& file, double dValue)
{
    uint64_t nBits;
    std::memcpy(&nBits, &dValue, sizeof nBits);
    char bytes[8];
    for (int i = 0; i < 8; i++) bytes[i] = static_cast<char>(nBits >> (8 * i));
    file.write(bytes, 8);
}

void PutString(std::ostream& file, const std::string& sText)
{
    PutInt(file, static_cast<int32_t>(sText.size() + 1));
    file.write(sText.c_str(), static_cast<std::streamsize>(sText.size() + 1));
}

void PutRect(std::ostream& file, const Rect& rc)
{
    PutInt(file, rc.x);
    PutInt(file, rc.y);
    PutInt(file, rc.width);
    PutInt(file, rc.height);
}

bool GetBytes(std::istream& file, unsigned char* pBytes, size_t nCount)
{
    return static_cast<bool>(file.read(reinterpret_cast<char*>(pBytes), static_cast<std::streamsize>(nCount)));
}

bool GetInt(std::istream& file, int32_t& nValue)
{
    unsigned char bytes[4];
    if (!GetBytes(file, bytes, 4)) return false;
    uint32_t nBits = 0;
    for (int i = 0; i < 4; i++) nBits |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    nValue = static_cast<int32_t>(nBits);
    return true;
}

bool GetInt(std::istream& file, Relaxed<int32_t>& nValue)
{
    int32_t n;
    if (!GetInt(file, n)) return false;
    nValue = n;
    return true;
}

bool GetDouble(std::istream& file, Relaxed<double>& dValue)
{
    unsigned char bytes[8];
    if (!GetBytes(file, bytes, 8)) return false;
    uint64_t nBits = 0;
    for (int i = 0; i < 8; i++) nBits |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    double d;
    std::memcpy(&d, &nBits, sizeof d);
    dValue = d;
    return true;
}

bool GetRect(std::istream& file, Rect& rc)
{
    return GetInt(file, rc.x) && GetInt(file, rc.y) && GetInt(file, rc.width) && GetInt(file, rc.height);
}

// The text is what precedes the first NUL; the stored length counts the NUL.
const char* GetString(std::istream& file, std::string& sText)
{
    int32_t nLength;
    if (!GetInt(file, nLength)) return kEndOfFile;
    if (nLength < 1) return kWrongText;
    std::string sBytes;
    size_t nLeft = static_cast<size_t>(nLength);
    while (nLeft > 0) {
        size_t nChunk = std::min(nLeft, kStringChunk);
        size_t nOld = sBytes.size();
        sBytes.resize(nOld + nChunk);
        if (!GetBytes(file, reinterpret_cast<unsigned char*>(&sBytes[nOld]), nChunk)) return kEndOfFile;
        nLeft -= nChunk;
    }
    size_t nNul = sBytes.find('\0');
    if (nNul == std::string::npos) return kWrongText;
    sText.assign(sBytes, 0, nNul);
    return nullptr;
}

bool InRange(int64_t v) { return -CModelDoc::kMaxCoordinate <= v && v <= CModelDoc::kMaxCoordinate; }

// The far edges too: sizes and positions are added up everywhere.
bool InRange(const Rect& rc)
{
    return InRange(rc.x) && InRange(rc.y) && InRange(rc.width) && InRange(rc.height) &&
           InRange(int64_t{rc.x} + rc.width) && InRange(int64_t{rc.y} + rc.height);
}

// The window system's default stays as it is, so new documents keep loading
// the way they were saved.
void ClampPlacement(Rect& rc)
{
    if (rc.x != kUseDefault) {
        rc.x = std::clamp(rc.x, -kMaxWindowExtent, kMaxWindowExtent);
        rc.y = std::clamp(rc.y, -kMaxWindowExtent, kMaxWindowExtent);
    }
    if (rc.width != kUseDefault) {
        rc.width = std::clamp(rc.width, 0, kMaxWindowExtent);
        rc.height = std::clamp(rc.height, 0, kMaxWindowExtent);
    }
}

bool IsDuration(double d) { return std::isfinite(d) && d >= 0.0; }

void PutHeader(std::ostream& file, const CModelDoc& doc)
{
    file.write(kSignature, sizeof kSignature);
    PutInt(file, kVersion);
    PutInt(file, doc.m_nScrollX);
    PutInt(file, doc.m_nScrollY);
    PutInt(file, doc.m_nSimMode);
    PutInt(file, doc.m_nSleepTime);
    PutInt(file, doc.m_nCpuLoad);
    PutDouble(file, doc.m_dSimLength);
    PutDouble(file, doc.m_dStepTime);
    PutRect(file, doc.m_rcView);
}

void PutBlock(std::ostream& file, const CBlockUnit& block)
{
    PutInt(file, TAG_BLOCK);
    PutInt(file, static_cast<int32_t>(block.m_nType));
    PutString(file, block.m_sName);
    PutString(file, block.m_sScript);
    PutRect(file, block.m_rcBlock);
    PutRect(file, block.m_rcEditor);
    PutRect(file, block.m_rcScope);
    if (block.m_nType != BLOCK_SUBSYSTEM) return;
    FATAL_IF(block.m_pSubDoc == NULL);
    PutInt(file, TAG_DOCUMENT);
    block.m_pSubDoc->Save(&file);
}

}  // namespace

int CModelDoc::Save(std::ostream* pFile) const
{
    FATAL_IF(pFile == NULL);
    std::ostream& file = *pFile;
    PutHeader(file, *this);
    for (const CLinkUnit* pLink : m_lLinkLst) {
        PutInt(file, TAG_LINK);
        for (const Point& pt : pLink->m_vPoint) {
            PutInt(file, TAG_POINT);
            PutInt(file, pt.x);
            PutInt(file, pt.y);
        }
    }
    for (const CBlockUnit* pBlock : m_lBlockLst) PutBlock(file, *pBlock);
    PutInt(file, TAG_END);
    return file.good() ? 1 : 0;
}

int CModelDoc::SaveBlock(const CBlockUnit& block, std::ostream* pFile)
{
    FATAL_IF(pFile == NULL);
    PutHeader(*pFile, CModelDoc());
    PutBlock(*pFile, block);
    PutInt(*pFile, TAG_END);
    return pFile->good() ? 1 : 0;
}

size_t CModelDoc::CountLinks() const
{
    size_t nLinks = m_lLinkLst.size();
    for (const CBlockUnit* pBlock : m_lBlockLst)
        if (pBlock->m_pSubDoc != nullptr) nLinks += pBlock->m_pSubDoc->CountLinks();
    return nLinks;
}

// A file that Load would refuse is not written: the network stays open to be
// trimmed instead of being lost on the next open.
// A nested document saved to a file of its own leaves its root's mark as it is.
FileResult CModelDoc::Save(const char* pPath)
{
    std::string sWhy = "more than " + std::to_string(kMaxLinks) + " links";
    if (CountLinks() <= kMaxLinks) {
        std::ostringstream content;
        Save(&content);
        if (ReplaceRegularFile(pPath, content.str(), sWhy)) {
            m_bModified = false;
            m_sFilePath = pPath;
            return {};
        }
    }
    return {std::string("Cannot save '") + pPath + "': " + sWhy};
}

FileResult CModelDoc::Load(std::istream* pFile)
{
    FATAL_IF(pFile == NULL);
    size_t nLinks = 0;
    const char* pError = LoadDocument(*pFile, 0, nLinks);
    if (pError == nullptr) {
        m_bModified = false;
        return {};
    }
    return {pFile->bad() ? kCannotRead : pError};
}

// A folder, device or pipe is refused before anything waits on it.
FileResult CModelDoc::Load(const char* pPath)
{
    std::string sBytes;
    if (FileResult unread = ReadWholeFile(pPath, kMaxFileBytes, sBytes); !unread.Ok()) return unread;
    std::istringstream file(std::move(sBytes));
    const FileResult result = Load(&file);
    if (!result.Ok()) return CannotOpen(pPath, result.sWhy);
    m_sFilePath = pPath;
    return result;
}

const char* CModelDoc::LoadDocument(std::istream& file, int nDepth, size_t& nLinks)
{
    char signature[sizeof kSignature];
    if (!file.read(signature, sizeof signature) || std::memcmp(signature, kSignature, sizeof signature) != 0)
        return kWrongFormat;
    int32_t nVersion;
    if (!GetInt(file, nVersion) || nVersion != kVersion) return kWrongVersion;
    bool bOk = GetInt(file, m_nScrollX) && GetInt(file, m_nScrollY) && GetInt(file, m_nSimMode) &&
               GetInt(file, m_nSleepTime) && GetInt(file, m_nCpuLoad) && GetDouble(file, m_dSimLength) &&
               GetDouble(file, m_dStepTime) && GetRect(file, m_rcView);
    if (!bOk) return kEndOfFile;
    if (const char* pError = AdjustLoadedHeader()) return pError;
    return LoadRecords(file, nDepth, nLinks);
}

// Values a hand-made or damaged file may hold: harmless ones are brought into
// the range the program works with, the run parameters must make sense.
const char* CModelDoc::AdjustLoadedHeader()
{
    m_nScrollX = std::clamp(m_nScrollX, 0, kMaxCoordinate);
    m_nScrollY = std::clamp(m_nScrollY, 0, kMaxCoordinate);
    ClampPlacement(m_rcView);
    // The run treats every mode but real time as fixed-step, every load but
    // the listed ones as full load, and a negative pause as none.
    if (m_nSimMode != 0) m_nSimMode = 1;
    if (m_nCpuLoad < 0 || m_nCpuLoad >= kCpuLoads) m_nCpuLoad = 0;
    if (m_nSleepTime < 0) m_nSleepTime = 0;
    // A negative, infinite or undefined length or step leaves a fixed-step run
    // without an end. Zero loads: the parameter dialog keeps what it refused.
    if (!IsDuration(m_dSimLength)) return kWrongLength;
    if (!IsDuration(m_dStepTime)) return kWrongStep;
    return nullptr;
}

// Links without points connect and show nothing and the program never writes
// them: they are skipped, so a file of them costs no memory. The next point
// still starts a link of its own. Links are counted over the whole file, nested
// documents included.
const char* CModelDoc::LoadRecords(std::istream& file, int nDepth, size_t& nLinks)
{
    bool bNewLink = false;
    for (;;) {
        int32_t nTag;
        if (!GetInt(file, nTag)) return kEndOfFile;
        switch (nTag) {
        case TAG_LINK:
            bNewLink = true;
            break;
        case TAG_POINT: {
            Point pt;
            if (!bNewLink && m_lLinkLst.empty()) return kWrongRecord;
            if (!GetInt(file, pt.x) || !GetInt(file, pt.y)) return kEndOfFile;
            if (!InRange(pt.x) || !InRange(pt.y)) return kWrongCoordinate;
            if (bNewLink && ++nLinks > kMaxLinks) return kTooManyLinks;
            if (bNewLink) m_lLinkLst.push_back(new CLinkUnit());
            bNewLink = false;
            m_lLinkLst.back()->m_vPoint.push_back(pt);
            break;
        }
        case TAG_BLOCK:
            if (const char* pError = LoadBlock(file, nDepth, nLinks)) return pError;
            break;
        case TAG_END:
            return nullptr;
        default:
            // A nested document comes right after its Subsystem block, which
            // LoadBlock has read; anywhere else it is as wrong as a stray tag.
            return kWrongRecord;
        }
    }
}

const char* CModelDoc::LoadBlock(std::istream& file, int nDepth, size_t& nLinks)
{
    std::unique_ptr<CBlockUnit> pBlock(new CBlockUnit());
    pBlock->m_pParentDoc = this;
    int32_t nType;
    if (!GetInt(file, nType)) return kEndOfFile;
    if (nType < BLOCK_FUNCTION || nType > BLOCK_OUTPUT) return kWrongBlockType;
    pBlock->m_nType = static_cast<uint32_t>(nType);
    if (const char* pError = GetString(file, pBlock->m_sName)) return pError;
    if (const char* pError = GetString(file, pBlock->m_sScript)) return pError;
    bool bOk = GetRect(file, pBlock->m_rcBlock) && GetRect(file, pBlock->m_rcEditor) &&
               GetRect(file, pBlock->m_rcScope);
    if (!bOk) return kEndOfFile;
    if (!InRange(pBlock->m_rcBlock)) return kWrongCoordinate;
    ClampPlacement(pBlock->m_rcEditor);
    ClampPlacement(pBlock->m_rcScope);
    // Port variables are not stored: a port block's two carry its name.
    if (nType == BLOCK_INPUT || nType == BLOCK_OUTPUT) {
        pBlock->AddInput(new CVariable(pBlock->m_sName));
        pBlock->AddOutput(new CVariable(pBlock->m_sName));
    }
    AttachToParent(pBlock.get());
    CBlockUnit* pAdded = pBlock.release();
    m_lBlockLst.push_back(pAdded);
    if (nType != BLOCK_SUBSYSTEM) return nullptr;
    int32_t nTag;
    if (!GetInt(file, nTag)) return kEndOfFile;
    if (nTag != TAG_DOCUMENT) return kWrongRecord;
    if (nDepth + 1 > kMaxNesting) return kTooDeep;
    pAdded->m_pSubDoc = new CModelDoc(pAdded);
    return pAdded->m_pSubDoc->LoadDocument(file, nDepth + 1, nLinks);
}
