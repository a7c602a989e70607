/*
 * Checks the binary model format written by CModelDoc::Save and read by CModelDoc::Load, both on
 * streams and on file paths. Bytes assembles files by hand from little-endian integers, doubles
 * and length-prefixed strings after a 62-byte header. Tag 0 starts a link, 1 adds a point, 2 a
 * block, 3 opens a nested document and 4 ends a document. The tests cover exact byte layouts,
 * round trips, refusals with their reasons, clamping of stored values, and limits on links,
 * nesting and file size. They also cover writing through symbolic links, temporary files, and
 * paths that are not regular files.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "model/CBlockUnit.h"
#include "model/CLinkUnit.h"
#include "model/CModelDoc.h"
#include "model/CVariable.h"
#include "TestHooks.h"

namespace {

// Builds model files byte by byte, little-endian.
class Bytes {
public:
    // Writes the 32-bit two's-complement pattern low byte first whatever the host order: 258 gives
    // bytes 2, 1, 0, 0.
    Bytes& Int(int32_t n)
    {
        for (int i = 0; i < 4; i++) m_s.push_back(static_cast<char>(static_cast<uint32_t>(n) >> (8 * i)));
        return *this;
    }
    Bytes& Dbl(double d)
    {
        // Copies the double's bit pattern into an integer so it can be written low byte first,
        // like Int.
        uint64_t n;
        std::memcpy(&n, &d, 8);
        for (int i = 0; i < 8; i++) m_s.push_back(static_cast<char>(n >> (8 * i)));
        return *this;
    }
    Bytes& Raw(const std::string& s)
    {
        m_s += s;
        return *this;
    }
    // The length prefix counts the terminating NUL, which is also written: Str("T") gives 2, 'T',
    // 0, six bytes in all.
    Bytes& Str(const std::string& s) { return Int(static_cast<int32_t>(s.size() + 1)).Raw(s).Raw(std::string(1, '\0')); }
    // Signature, version and the default header of a new document.
    Bytes& Header(int32_t nVersion = 100)
    {
        // Six signature bytes, because the count 6 keeps the literal's NUL. Then come version,
        // scroll x and y, simulation mode, sleep time, CPU load 1, length 10.0 and step 0.001: 6 +
        // 4 + 20 + 16 = 46 bytes.
        Raw(std::string("DaDod", 6)).Int(nVersion).Int(0).Int(0).Int(0).Int(0).Int(1).Dbl(10.0).Dbl(0.001);
        // The view rectangle, an INT32_MIN position with size 600 by 400, adds 16 bytes, which
        // makes the 62-byte header.
        return Int(INT32_MIN).Int(INT32_MIN).Int(600).Int(400);
    }
    Bytes& Block(int32_t nType, const std::string& sName)
    {
        // Tag 2, type, name and an empty script, then three rectangles of four ints each, all 10.
        // The rectangles are block, editor and scope, in the order
        // BlockWindowPlacementsAreBroughtIntoRange relies on.
        Int(2).Int(nType).Str(sName).Str("");
        for (int i = 0; i < 12; i++) Int(10);
        return *this;
    }
    const std::string& str() const { return m_s; }

private:
    std::string m_s;
};

std::string SaveToString(const CModelDoc& doc)
{
    std::ostringstream out;
    // Save on a stream returns 1 on success. EXPECT records any other result without stopping the
    // caller.
    EXPECT_EQ(doc.Save(&out), 1);
    return out.str();
}

FileResult LoadFromString(CModelDoc& doc, const std::string& sBytes)
{
    std::istringstream in(sBytes);
    // Load reads the stream from its start; tests compare the returned FileResult's sWhy or call
    // Ok().
    return doc.Load(&in);
}

int32_t IntAt(const std::string& s, size_t nOffset)
{
    uint32_t n = 0;
    // Casting through unsigned char keeps bytes above 0x7f from sign-extending into the higher
    // bits.
    for (int i = 0; i < 4; i++) n |= static_cast<uint32_t>(static_cast<unsigned char>(s[nOffset + i])) << (8 * i);
    return static_cast<int32_t>(n);
}

TEST(ModelFile, EmptyDocumentIs66Bytes)
{
    CModelDoc doc;
    // The 62-byte header of a new document followed by the end tag 4.
    EXPECT_EQ(SaveToString(doc), Bytes().Header().Int(4).str());
    EXPECT_EQ(SaveToString(doc).size(), 66u);
}

TEST(ModelFile, DefaultScriptIsStoredWithLength42)
{
    MessageLog log;
    CModelDoc doc;
    doc.AddBlock(BLOCK_FUNCTION, 0, 0);
    std::string s = SaveToString(doc);
    // The header (62), tag 2 (4) and type (4) put the name's length prefix at offset 70.
    // 'Function' plus its NUL is 9, so the script's prefix sits at 70 + 4 + 9 = 83.
    const size_t kNameLength = 62 + 4 + 4;
    EXPECT_EQ(IntAt(s, kNameLength), 9);
    // The default script has 41 characters, and the prefix counts the NUL as well.
    EXPECT_EQ(IntAt(s, kNameLength + 4 + 9), 42);
}

TEST(ModelFile, ThreePointLinkIs40Bytes)
{
    CModelDoc doc;
    doc.AddLink(1, 2);
    doc.AddCurrLinkPoint(3, 4);
    doc.AddCurrLinkPoint(5, 6);
    std::string s = SaveToString(doc);
    EXPECT_EQ(s.size(), 66u + 40u);
    // Tag 0 opens the link and each point is tag 1 with x and y, so three points take 4 + 3 * 12 =
    // 40 bytes between the header and the end tag.
    EXPECT_EQ(s.substr(62, 40), Bytes().Int(0).Int(1).Int(1).Int(2).Int(1).Int(3).Int(4).Int(1).Int(5).Int(6).str());
}

// Everything the file keeps, in an order a click has changed.
void BuildRichNetwork(CModelDoc& doc)
{
    doc.m_nScrollX = 7;
    doc.m_nScrollY = 9;
    doc.m_nSimMode = 1;
    doc.m_nSleepTime = 25;
    doc.m_nCpuLoad = 3;
    doc.m_dSimLength = 2.5;
    doc.m_dStepTime = 0.0125;
    doc.m_rcView = Rect{1, 2, 300, 200};
    doc.AddBlock(BLOCK_FUNCTION, 100, 50);
    doc.m_pBlockCurr->m_sScript = "module [y] = Gain(u)\r\n{\r\n    y = 2 * u;\r\n}";
    doc.m_pBlockCurr->m_sName = "Gain";
    doc.m_pBlockCurr->m_rcEditor = Rect{5, 6, 700, 500};
    doc.AddBlock(BLOCK_TEXT, 10, 300);
    // A two-line name with CR LF and two bytes above 0x7f, to check that names are carried byte
    // for byte.
    doc.m_pBlockCurr->m_sName = "A comment\r\nover two lines \xb0\xe6";
    doc.AddBlock(BLOCK_SUBSYSTEM, 300, 50);
    CModelDoc& inner = *doc.m_pBlockCurr->m_pSubDoc;
    inner.AddBlock(BLOCK_INPUT, 0, 0);
    inner.m_pBlockCurr->m_sName = "u";
    inner.AddBlock(BLOCK_OUTPUT, 100, 0);
    inner.m_pBlockCurr->m_sName = "y";
    inner.AddBlock(BLOCK_INPUT, 0, 40);
    inner.m_pBlockCurr->m_sName = "w";
    inner.Selected(5, 5, 0);  // raises "u" above "w"
    // An inner link between the input and output port blocks.
    inner.AddLink(30, 10);
    inner.AddCurrLinkPoint(90, 10);
    doc.AddLink(120, 80);
    doc.AddCurrLinkPoint(200, 80);
    doc.AddCurrLinkPoint(200, 90);
    // A link left with only its start point; it is still saved and reloaded.
    doc.AddLink(-10, -20);
}

void ExpectSameDocument(const CModelDoc& a, const CModelDoc& b, const std::string& sWhere)
{
    EXPECT_EQ(a.m_nScrollX, b.m_nScrollX) << sWhere;
    EXPECT_EQ(a.m_nSimMode.Get(), b.m_nSimMode.Get()) << sWhere;
    EXPECT_EQ(a.m_nSleepTime.Get(), b.m_nSleepTime.Get()) << sWhere;
    EXPECT_EQ(a.m_nCpuLoad.Get(), b.m_nCpuLoad.Get()) << sWhere;
    EXPECT_EQ(a.m_dSimLength.Get(), b.m_dSimLength.Get()) << sWhere;
    EXPECT_EQ(a.m_dStepTime.Get(), b.m_dStepTime.Get()) << sWhere;
    EXPECT_EQ(a.m_rcView.width, b.m_rcView.width) << sWhere;
    ASSERT_EQ(a.m_lBlockLst.size(), b.m_lBlockLst.size()) << sWhere;
    for (auto itA = a.m_lBlockLst.begin(), itB = b.m_lBlockLst.begin(); itA != a.m_lBlockLst.end(); ++itA, ++itB) {
        const CBlockUnit& x = **itA;
        const CBlockUnit& y = **itB;
        std::string sBlock = sWhere + "/" + x.m_sName;
        EXPECT_EQ(x.m_nType, y.m_nType) << sBlock;
        EXPECT_EQ(x.m_sName, y.m_sName) << sBlock;
        EXPECT_EQ(x.m_sScript, y.m_sScript) << sBlock;
        EXPECT_EQ(x.m_rcBlock.x, y.m_rcBlock.x) << sBlock;
        EXPECT_EQ(x.m_rcBlock.height, y.m_rcBlock.height) << sBlock;
        EXPECT_EQ(x.m_rcEditor.width, y.m_rcEditor.width) << sBlock;
        EXPECT_EQ(x.m_rcScope.x, y.m_rcScope.x) << sBlock;
        // Selection flags are not kept in the file: every loaded block comes back unselected.
        EXPECT_FALSE(y.m_bSelected) << sBlock;
        if (x.m_pSubDoc != nullptr) ExpectSameDocument(*x.m_pSubDoc, *y.m_pSubDoc, sBlock);
    }
    ASSERT_EQ(a.m_lLinkLst.size(), b.m_lLinkLst.size()) << sWhere;
    for (auto itA = a.m_lLinkLst.begin(), itB = b.m_lLinkLst.begin(); itA != a.m_lLinkLst.end(); ++itA, ++itB) {
        ASSERT_EQ((*itA)->m_vPoint.size(), (*itB)->m_vPoint.size()) << sWhere;
        for (size_t i = 0; i < (*itA)->m_vPoint.size(); i++) {
            EXPECT_EQ((*itA)->m_vPoint[i].x, (*itB)->m_vPoint[i].x) << sWhere;
            EXPECT_EQ((*itA)->m_vPoint[i].y, (*itB)->m_vPoint[i].y) << sWhere;
        }
    }
    // A loaded document has no current block or link.
    EXPECT_EQ(b.m_pBlockCurr, nullptr) << sWhere;
    EXPECT_EQ(b.m_pLinkCurr, nullptr) << sWhere;
}

TEST(ModelFile, RoundTripKeepsBlocksLinksAndParameters)
{
    CModelDoc original;
    BuildRichNetwork(original);
    std::string sSaved = SaveToString(original);
    CModelDoc loaded;
    ASSERT_TRUE(LoadFromString(loaded, sSaved).Ok());
    ExpectSameDocument(original, loaded, "root");
    // Identical bytes after a reload show that loading neither loses nor reorders anything that
    // Save writes.
    EXPECT_EQ(SaveToString(loaded), sSaved) << "saving again gives the same bytes";

    // The subsystem's ports come back in the list order of its port blocks.
    CBlockUnit* pSub = loaded.m_lBlockLst.back();
    // The subsystem was the last block added to the root.
    ASSERT_EQ(pSub->m_nType, unsigned(BLOCK_SUBSYSTEM));
    EXPECT_EQ(pSub->m_pSubDoc->m_pParentBlock, pSub);
    std::vector<CBlockUnit*> vInner(pSub->m_pSubDoc->m_lBlockLst.begin(), pSub->m_pSubDoc->m_lBlockLst.end());
    // The click in BuildRichNetwork swapped u with the last block, so the inner order is w, y, u.
    // The inputs therefore come back as w then u, and y is the only output.
    ASSERT_EQ(pSub->m_vInput.size(), 2u);
    EXPECT_EQ(pSub->m_vInput[0]->m_sName, "w");
    EXPECT_EQ(pSub->m_vInput[0], vInner[0]->m_vInput[0]);
    EXPECT_EQ(pSub->m_vInput[1], vInner[2]->m_vInput[0]);
    ASSERT_EQ(pSub->m_vOutput.size(), 1u);
    EXPECT_EQ(pSub->m_vOutput[0], vInner[1]->m_vOutput[0]);
    EXPECT_EQ(vInner[0]->m_pParentDoc, pSub->m_pSubDoc);
}

TEST(ModelFile, PortVariablesTakeTheStoredBlockName)
{
    CModelDoc doc;
    doc.AddBlock(BLOCK_OUTPUT, 0, 0);
    doc.m_pBlockCurr->m_sName = "Speed";  // the variables still say "Output"
    CModelDoc loaded;
    ASSERT_TRUE(LoadFromString(loaded, SaveToString(doc)).Ok());
    CBlockUnit* pBlock = loaded.m_lBlockLst.front();
    // Load names both port variables after the block, so the stored name 'Speed' replaces the
    // names given at creation.
    EXPECT_EQ(pBlock->m_vInput[0]->m_sName, "Speed");
    EXPECT_EQ(pBlock->m_vOutput[0]->m_sName, "Speed");
}

TEST(ModelFile, LoadRefusesBrokenFilesSayingWhy)
{
    struct Case {
        const char* pName;
        std::string sBytes;
        const char* pWhy;
    };
    // A name length of 0x7fffffff followed by only three bytes of text.
    std::string sHuge = Bytes().Header().Int(2).Int(0).Int(0x7fffffff).Raw("abc").str();
    // A subsystem block whose tag 3 opens a nested document that is not there.
    std::string sNested = Bytes().Header().Block(1, "S").Int(3).str();
    // The reasons Load returns; each case passes only with exactly the matching one.
    const char* const kEnd = "文件意外结束";
    const char* const kRecord = "文件中有错误的记录";
    const char* const kText = "文件中有错误的文本";
    const char* const kType = "文件中有错误的模块类型";
    const char* const kCoordinate = "文件中的坐标超出范围";
    // Tag 3 is accepted only right after a subsystem block that has no nested document yet, and a
    // subsystem must get one. A string length of 0 is bad text. A length of 3 over 'abc' finds
    // byte 1, the next prefix, where the NUL belongs. The last two rectangles overflow or leave
    // the coordinate range; their 32 zero bytes fill editor and scope.
    const Case kCases[] = {
        {"empty stream", "", "Wrong file format"},
        {"short signature", "DaDo", "Wrong file format"},
        {"wrong signature", Bytes().Raw(std::string("DaDoe", 6)).Int(100).str(), "Wrong file format"},
        {"version 101", Bytes().Header(101).Int(4).str(), "File version not match !"},
        {"short version", Bytes().Raw(std::string("DaDod", 6)).Raw(std::string("d\0", 2)).str(), "File version not match !"},
        {"short header", Bytes().Header().str().substr(0, 40), kEnd},
        {"no end tag", Bytes().Header().str(), kEnd},
        {"unknown tag", Bytes().Header().Int(5).Int(4).str(), kRecord},
        {"point before any link", Bytes().Header().Int(1).Int(0).Int(0).Int(4).str(), kRecord},
        {"point cut short", Bytes().Header().Int(0).Int(1).Int(7).str(), kEnd},
        {"nested document without a block", Bytes().Header().Int(3).Header().Int(4).Int(4).str(), kRecord},
        {"nested document after a text block", Bytes().Header().Block(2, "T").Int(3).Header().Int(4).Int(4).str(),
         kRecord},
        {"second nested document", sNested + Bytes().Header().Int(4).Int(3).Header().Int(4).Int(4).str(), kRecord},
        {"subsystem without its document", Bytes().Header().Block(1, "S").Int(4).str(), kRecord},
        {"string length 0", Bytes().Header().Int(2).Int(0).Int(0).str(), kText},
        {"string length past the end", sHuge, kEnd},
        {"string without NUL", Bytes().Header().Int(2).Int(0).Int(3).Raw("abc").Str("").str(), kText},
        {"block type 5", Bytes().Header().Block(5, "X").Int(4).str(), kType},
        {"block type -1", Bytes().Header().Block(-1, "X").Int(4).str(), kType},
        {"nested document with a wrong signature", sNested + "DaDox", "Wrong file format"},
        {"nested document cut short", sNested + Bytes().Header().str(), kEnd},
        {"coordinate out of range", Bytes().Header().Int(0).Int(1).Int(INT32_MAX).Int(0).Int(4).str(), kCoordinate},
        {"block past the right edge", Bytes().Header().Int(2).Int(2).Str("T").Str("").Int(1 << 30).Int(0).Int(1 << 30).Int(10)
             .Raw(std::string(32, '\0')).Int(4).str(), kCoordinate},
        {"block past the top edge", Bytes().Header().Int(2).Int(2).Str("T").Str("").Int(0).Int(-(1 << 30)).Int(10).Int(-1)
             .Raw(std::string(32, '\0')).Int(4).str(), kCoordinate},
    };
    for (const Case& c : kCases) {
        CModelDoc doc;
        // Every case must fail with exactly its own reason.
        EXPECT_EQ(LoadFromString(doc, c.sBytes).sWhy, c.pWhy) << c.pName;
    }
}

TEST(ModelFile, TruncatedFilesAreRefusedWherever)
{
    CModelDoc original;
    BuildRichNetwork(original);
    std::string sSaved = SaveToString(original);
    // Every prefix is refused, from the empty stream up to one byte short; the full file itself is
    // not tried here.
    for (size_t n = 0; n < sSaved.size(); n++) {
        CModelDoc doc;
        EXPECT_FALSE(LoadFromString(doc, sSaved.substr(0, n)).Ok()) << "cut at " << n;
    }
}

// The header of a new document with one value replaced.
struct HeaderValues {
    // The defaults equal the header of a new document, the same values Bytes::Header writes.
    int32_t nScrollX = 0, nScrollY = 0, nSimMode = 0, nSleepTime = 0, nCpuLoad = 1;
    double dSimLength = 10.0, dStepTime = 0.001;
    Rect rcView{INT32_MIN, INT32_MIN, 600, 400};

    std::string File() const
    {
        Bytes b;
        b.Raw(std::string("DaDod", 6)).Int(100).Int(nScrollX).Int(nScrollY).Int(nSimMode).Int(nSleepTime).Int(nCpuLoad);
        b.Dbl(dSimLength).Dbl(dStepTime).Int(rcView.x).Int(rcView.y).Int(rcView.width).Int(rcView.height);
        // The end tag follows right after the header: a document with nothing in it.
        return b.Int(4).str();
    }
};

void ExpectRect(const Rect& rc, const Rect& expected, const std::string& sWhat)
{
    EXPECT_EQ(rc.x, expected.x) << sWhat;
    EXPECT_EQ(rc.y, expected.y) << sWhat;
    EXPECT_EQ(rc.width, expected.width) << sWhat;
    EXPECT_EQ(rc.height, expected.height) << sWhat;
}

TEST(ModelFile, HeaderValuesAreBroughtIntoRange)
{
    struct Case {
        const char* pName;
        HeaderValues in;
        HeaderValues out;
    };
    // Builds a default HeaderValues with one change applied, so each case states only what
    // differs.
    auto With = [](auto change) {
        HeaderValues v;
        change(v);
        return v;
    };
    // From these cases, scroll is held to 0..1<<30. The view position is held to -8192..8192 and
    // its size to 0..8192, but an INT32_MIN position or width is kept as read. Unknown simulation
    // modes become 1, CPU loads outside 0..3 become 0, and a negative sleep becomes 0.
    const Case kCases[] = {
        {"scroll near INT_MAX", With([](HeaderValues& v) { v.nScrollX = v.nScrollY = INT32_MAX - 3; }),
         With([](HeaderValues& v) { v.nScrollX = v.nScrollY = 1 << 30; })},
        {"negative scroll", With([](HeaderValues& v) { v.nScrollX = INT32_MIN; v.nScrollY = -1; }), HeaderValues()},
        {"huge view", With([](HeaderValues& v) { v.rcView = Rect{100000, -100000, 100000, 100000}; }),
         With([](HeaderValues& v) { v.rcView = Rect{8192, -8192, 8192, 8192}; })},
        {"negative view size", With([](HeaderValues& v) { v.rcView = Rect{5, 6, -20, INT32_MIN + 1}; }),
         With([](HeaderValues& v) { v.rcView = Rect{5, 6, 0, 0}; })},
        {"default position, huge size", With([](HeaderValues& v) { v.rcView.width = v.rcView.height = INT32_MAX; }),
         With([](HeaderValues& v) { v.rcView.width = v.rcView.height = 8192; })},
        {"default size, huge position",
         With([](HeaderValues& v) { v.rcView = Rect{INT32_MAX, INT32_MAX, INT32_MIN, 7}; }),
         With([](HeaderValues& v) { v.rcView = Rect{8192, 8192, INT32_MIN, 7}; })},
        {"mode 7 runs fixed-step", With([](HeaderValues& v) { v.nSimMode = 7; }),
         With([](HeaderValues& v) { v.nSimMode = 1; })},
        {"mode -1 runs fixed-step", With([](HeaderValues& v) { v.nSimMode = -1; }),
         With([](HeaderValues& v) { v.nSimMode = 1; })},
        {"load 4 is full load", With([](HeaderValues& v) { v.nCpuLoad = 4; }),
         With([](HeaderValues& v) { v.nCpuLoad = 0; })},
        {"load -1 is full load", With([](HeaderValues& v) { v.nCpuLoad = -1; }),
         With([](HeaderValues& v) { v.nCpuLoad = 0; })},
        {"negative sleep is none", With([](HeaderValues& v) { v.nSleepTime = INT32_MIN; }), HeaderValues()},
        {"zero step and length load as saved", With([](HeaderValues& v) { v.dStepTime = v.dSimLength = 0; }),
         With([](HeaderValues& v) { v.dStepTime = v.dSimLength = 0; })},
    };
    for (const Case& c : kCases) {
        CModelDoc doc;
        // An empty sWhy means the load succeeded; ASSERT stops the loop at the first refused case.
        ASSERT_EQ(LoadFromString(doc, c.in.File()).sWhy, "") << c.pName;
        EXPECT_EQ(doc.m_nScrollX, c.out.nScrollX) << c.pName;
        EXPECT_EQ(doc.m_nScrollY, c.out.nScrollY) << c.pName;
        EXPECT_EQ(doc.m_nSimMode.Get(), c.out.nSimMode) << c.pName;
        EXPECT_EQ(doc.m_nSleepTime.Get(), c.out.nSleepTime) << c.pName;
        EXPECT_EQ(doc.m_nCpuLoad.Get(), c.out.nCpuLoad) << c.pName;
        EXPECT_EQ(doc.m_dSimLength.Get(), c.out.dSimLength) << c.pName;
        EXPECT_EQ(doc.m_dStepTime.Get(), c.out.dStepTime) << c.pName;
        ExpectRect(doc.m_rcView, c.out.rcView, c.pName);
    }
}

TEST(ModelFile, RunParametersWithoutMeaningAreRefused)
{
    struct Case {
        const char* pName;
        double dSimLength;
        double dStepTime;
        const char* pWhy;
    };
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    const double kInf = std::numeric_limits<double>::infinity();
    const char* const kLength = "文件中的仿真时长无效";
    const char* const kStep = "文件中的步进时长无效";
    // Length and step must be finite and not negative; zero is accepted, as the previous test
    // shows.
    const Case kCases[] = {
        {"NaN length", kNaN, 0.001, kLength},   {"infinite length", kInf, 0.001, kLength},
        {"negative length", -1.0, 0.001, kLength}, {"NaN step", 10.0, kNaN, kStep},
        {"infinite step", 10.0, kInf, kStep},    {"negative step", 10.0, -0.001, kStep},
        {"negative infinite step", 10.0, -kInf, kStep},
    };
    for (const Case& c : kCases) {
        HeaderValues values;
        values.dSimLength = c.dSimLength;
        values.dStepTime = c.dStepTime;
        CModelDoc doc;
        EXPECT_EQ(LoadFromString(doc, values.File()).sWhy, c.pWhy) << c.pName;
    }
}

TEST(ModelFile, BlockWindowPlacementsAreBroughtIntoRange)
{
    Bytes b;
    b.Header().Int(2).Int(0).Str("F").Str("").Int(10).Int(10).Int(60).Int(40);
    // The editor rectangle is clamped like the view: -50000 to -8192, 70000 to 8192, INT32_MAX to
    // 8192 and -3 to 0.
    b.Int(-50000).Int(70000).Int(INT32_MAX).Int(-3);         // editor
    b.Int(INT32_MIN).Int(123456).Int(INT32_MIN).Int(99999);  // scope: the system's default
    CModelDoc doc;
    ASSERT_TRUE(LoadFromString(doc, b.Int(4).str()).Ok());
    const CBlockUnit& block = *doc.m_lBlockLst.front();
    ExpectRect(block.m_rcEditor, Rect{-8192, 8192, 8192, 0}, "editor");
    // With INT32_MIN as both position and width, the scope is kept whole, so y 123456 and height
    // 99999 stay as read.
    ExpectRect(block.m_rcScope, Rect{INT32_MIN, 123456, INT32_MIN, 99999}, "scope");
}

TEST(ModelFile, LinksWithoutPointsCostNothing)
{
    Bytes flood;
    flood.Header();
    // 100000 bare link tags with no points, five times the 20000 named in the refusal for too many
    // links. They create no link and do not count toward that limit.
    for (int i = 0; i < 100000; i++) flood.Int(0);
    CModelDoc doc;
    ASSERT_TRUE(LoadFromString(doc, flood.Int(4).str()).Ok());
    EXPECT_TRUE(doc.m_lLinkLst.empty());
}

// Links are counted over the whole file: the limit holds in the root document
// and when the links are spread over nested ones.
TEST(ModelFile, LinksHaveALimitPerFile)
{
    auto links = [](Bytes& b, size_t nCount) {
        // One link record: tag 0 and a single point (10, 10).
        for (size_t i = 0; i < nCount; i++) b.Int(0).Int(1).Int(10).Int(10);
    };
    const size_t nMax = CModelDoc::kMaxLinks;
    struct Case {
        const char* pName;
        size_t nRoot;
        size_t nNested;
        bool bLoads;
    } kCases[] = {
        {"the limit in the root", nMax, 0, true},
        {"one more in the root", nMax + 1, 0, false},
        {"the limit spread over two documents", nMax / 2, nMax / 2, true},
        {"one more spread over two documents", nMax / 2, nMax / 2 + 1, false},
    };
    for (const Case& c : kCases) {
        Bytes b;
        b.Header();
        links(b, c.nRoot);
        // A subsystem block, tag 3 and the nested header; the two end tags written after the
        // nested links close the nested document and then the root.
        b.Block(1, "S").Int(3).Header();
        links(b, c.nNested);
        b.Int(4).Int(4);
        CModelDoc doc;
        const FileResult loaded = LoadFromString(doc, b.str());
        if (c.bLoads) {
            EXPECT_EQ(loaded.sWhy, "") << c.pName;
            // CountLinks sums over the root and the nested documents.
            EXPECT_EQ(doc.CountLinks(), c.nRoot + c.nNested) << c.pName;
        } else {
            EXPECT_EQ(loaded.sWhy, "文件中的连线超过 20000 条") << c.pName;
        }
    }
}

TEST(ModelFile, PointsFollowTheLastLinkThatHasThem)
{
    // link (1,1) | empty link | block | empty link | link (2,2) (3,3) | empty link
    Bytes b;
    b.Header().Int(0).Int(1).Int(1).Int(1).Int(0).Block(2, "T").Int(0).Int(0).Int(1).Int(2).Int(2);
    b.Int(1).Int(3).Int(3).Int(0).Int(4);
    CModelDoc doc;
    ASSERT_TRUE(LoadFromString(doc, b.str()).Ok());
    // Only tag 0 records followed by a point become links, and the block in between does not
    // matter: two links, with one and two points.
    ASSERT_EQ(doc.m_lLinkLst.size(), 2u);
    EXPECT_EQ(doc.m_lLinkLst.front()->m_vPoint.size(), 1u);
    const std::vector<Point>& vLast = doc.m_lLinkLst.back()->m_vPoint;
    ASSERT_EQ(vLast.size(), 2u);
    EXPECT_EQ(vLast[1].x, 3);
    EXPECT_EQ(doc.m_lBlockLst.size(), 1u);
}

// What the program ships was written by it: each loads and saves unchanged.
TEST(ModelFile, ShippedExamplesRoundTrip)
{
    const char* const kExamples[] = {"branches.crv", "pid-loop.crv", "subsystem.crv"};
    for (const char* pName : kExamples) {
        // Examples are read from the source tree in binary mode, so no byte is translated.
        std::ifstream in(std::string(CORVANE_SOURCE_DIR) + "/examples/" + pName, std::ios::binary);
        std::string sBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(sBytes.empty()) << pName;
        CModelDoc doc;
        ASSERT_TRUE(LoadFromString(doc, sBytes).Ok()) << pName;
        // Byte identity means these files are in exactly the form Save produces.
        EXPECT_EQ(SaveToString(doc), sBytes) << pName;
    }
}

TEST(ModelFile, NestingHasALimit)
{
    auto Nested = [](int nLevels) {
        Bytes b;
        // Each level writes a header, a subsystem block and tag 3, which opens the block's inner
        // document.
        for (int i = 0; i < nLevels; i++) b.Header().Block(1, "S").Int(3);
        b.Header().Int(4);
        // The innermost document has its own end tag already; one more per level closes the nested
        // documents from the inside out.
        for (int i = 0; i < nLevels; i++) b.Int(4);
        return b.str();
    };
    CModelDoc deep;
    // 100 subsystem levels under the root load; one more is refused.
    EXPECT_TRUE(LoadFromString(deep, Nested(100)).Ok());
    CModelDoc tooDeep;
    EXPECT_EQ(LoadFromString(tooDeep, Nested(101)).sWhy, "文件中的子系统嵌套过深");
}

TEST(ModelFile, NullStreamIsAnAssertion)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Both calls must end the process with exit code 255 and the assertion text for a null stream.
    EXPECT_EXIT(CModelDoc().Save(static_cast<std::ostream*>(nullptr)), testing::ExitedWithCode(255),
                "ASSERT: 'pFile == NULL'");
    EXPECT_EXIT(CModelDoc().Load(static_cast<std::istream*>(nullptr)), testing::ExitedWithCode(255), "ASSERT: 'pFile == NULL'");
}

class SaveToPath : public testing::Test {
protected:
    void SetUp() override
    {
        // The folder name joins the run's random seed and the fixture object's address. The folder
        // is created here and removed with everything in it by TearDown.
        m_dir = std::filesystem::temp_directory_path() /
                ("corvane-save-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 std::to_string(reinterpret_cast<uintptr_t>(this)));
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::filesystem::path m_dir;
};

TEST_F(SaveToPath, ReplacesTheFileAndLeavesNothingBeside)
{
    std::filesystem::path target = m_dir / "net.crv";
    // The old content lets the check below see that the file was replaced, not appended to.
    std::ofstream(target) << "old content";
    CModelDoc doc;
    doc.AddBlock(BLOCK_TEXT, 0, 0);
    ASSERT_EQ(doc.Save(target.c_str()).sWhy, "");
    std::ifstream in(target, std::ios::binary);
    std::string sOnDisk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(sOnDisk, SaveToString(doc));
    // Only net.crv remains: no temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir), std::filesystem::directory_iterator()), 1);
}

TEST_F(SaveToPath, FailureIsReportedAndKeepsTheOldFile)
{
    CModelDoc doc;
    // The parent folder 'missing' does not exist, so the save fails and its reason starts with the
    // quoted path.
    const std::string sWhy = doc.Save((m_dir / "missing" / "net.crv").c_str()).sWhy;
    EXPECT_EQ(sWhy.rfind("Cannot save '" + (m_dir / "missing" / "net.crv").string() + "': ", 0), 0u) << sWhy;

    // A directory in the way: rename fails after the new content was written.
    std::filesystem::path blocked = m_dir / "dir.crv";
    std::filesystem::create_directories(blocked / "inside");
    // A save onto an existing directory fails, and the directory and what it holds stay in place.
    EXPECT_FALSE(doc.Save(blocked.c_str()).Ok());
    EXPECT_TRUE(std::filesystem::exists(blocked / "inside"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir), std::filesystem::directory_iterator()), 1)
        << "the temporary file is removed";
}

// What Load would refuse is not written, and the old file stays.
TEST_F(SaveToPath, RefusesMoreLinksThanLoadTakes)
{
    std::filesystem::path target = m_dir / "net.crv";
    std::ofstream(target) << "old content";
    CModelDoc doc;
    // kMaxLinks + 1 links with one point each, one more than Load accepts.
    for (size_t i = 0; i <= CModelDoc::kMaxLinks; i++) doc.AddLink(10, 10);
    EXPECT_EQ(doc.Save(target.c_str()).sWhy,
              "Cannot save '" + target.string() + "': more than " + std::to_string(CModelDoc::kMaxLinks) + " links");
    std::ifstream in(target);
    // Refused before anything is written: the target still holds its old text.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "old content");
}

// A symbolic link to make: where it stands and what it says, both under the
// case's folder; a text starting with '/' says the absolute path there.
struct Link {
    const char* pAt;
    const char* pText;
};

// Makes folders a, b and c and the links in a fresh folder.
std::filesystem::path LinkFixture(const std::filesystem::path& dir, const std::vector<Link>& vLinks)
{
    for (const char* pFolder : {"a", "b", "c"}) std::filesystem::create_directories(dir / pFolder);
    for (const Link& link : vLinks) {
        // A leading '/' is joined to the case folder, giving an absolute path inside it. Any other
        // text is used as written, so the system resolves it against the link's own folder.
        std::string sText = link.pText[0] == '/' ? dir.string() + link.pText : link.pText;
        std::filesystem::create_symlink(sText, dir / link.pAt);
    }
    return dir;
}

void ExpectLinksKept(const std::filesystem::path& dir, const std::vector<Link>& vLinks, const std::string& sCase)
{
    for (const Link& link : vLinks) {
        ASSERT_TRUE(std::filesystem::is_symlink(dir / link.pAt)) << sCase << ": " << link.pAt;
        std::string sText = link.pText[0] == '/' ? dir.string() + link.pText : link.pText;
        // The link's stored text must be unchanged, not only what it resolves to.
        EXPECT_EQ(std::filesystem::read_symlink(dir / link.pAt).string(), sText) << sCase;
    }
}

long EntriesIn(const std::filesystem::path& folder)
{
    // Counts direct entries only, without descending into subfolders.
    return std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator());
}

// Saving over a link replaces the file at the end of its chain, beside that
// file, with that file's permissions; the links stay as they were.
TEST_F(SaveToPath, WritesThroughSymbolicLinksToTheFileTheyName)
{
    const struct {
        const char* pCase;
        std::vector<Link> vLinks;
        bool bTargetExists;
    } kCases[] = {
        {"absolute link to another folder", {{"a/net.crv", "/b/net.crv"}}, true},
        {"relative link", {{"a/net.crv", "../b/net.crv"}}, true},
        {"chain of two relative links", {{"a/net.crv", "../c/hop.crv"}, {"c/hop.crv", "../b/net.crv"}}, true},
        {"relative link to an absolute link", {{"a/net.crv", "hop.crv"}, {"a/hop.crv", "/b/net.crv"}}, true},
        {"dangling link", {{"a/net.crv", "../b/net.crv"}}, false},
    };
    CModelDoc doc;
    doc.AddBlock(BLOCK_TEXT, 0, 0);
    int nCase = 0;
    for (const auto& c : kCases) {
        // Each case gets its own numbered folder below the fixture's.
        std::filesystem::path dir = LinkFixture(m_dir / std::to_string(nCase++), c.vLinks);
        std::filesystem::path target = dir / "b" / "net.crv";
        if (c.bTargetExists) {
            // The existing target gets mode 0604, which the save must keep.
            std::ofstream(target) << "old content";
            ASSERT_EQ(chmod(target.c_str(), 0604), 0);
        }
        ASSERT_EQ(doc.Save((dir / "a" / "net.crv").c_str()).sWhy, "") << c.pCase;
        ExpectLinksKept(dir, c.vLinks, c.pCase);
        std::ifstream in(target, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), SaveToString(doc))
            << c.pCase;
        struct stat info;
        // lstat, so that a symbolic link left at the target shows up as a link rather than as the
        // file it names.
        ASSERT_EQ(lstat(target.c_str(), &info), 0) << c.pCase;
        EXPECT_TRUE(S_ISREG(info.st_mode)) << c.pCase;
        if (c.bTargetExists) {
            EXPECT_EQ(info.st_mode & 07777, 0604u) << c.pCase;
        }
        // The temporary file is made in b, beside the final file, and must be gone afterwards. In
        // the dangling case the target is created.
        EXPECT_EQ(EntriesIn(dir / "b"), 1) << c.pCase << ": the temporary file is renamed or removed";
    }
}

TEST_F(SaveToPath, LinkThatLeadsNowhereIsReported)
{
    const struct {
        const char* pCase;
        Link link;
        std::string sWhy;
    } kCases[] = {
        // % stands for the case's folder.
        {"link into a missing folder", {"a/net.crv", "../missing/net.crv"},
         "it links to '%/a/../missing/net.crv', whose folder does not exist"},
        {"link to itself", {"a/net.crv", "net.crv"}, "Too many levels of symbolic links"},
    };
    CModelDoc doc;
    int nCase = 0;
    for (const auto& c : kCases) {
        std::filesystem::path dir = LinkFixture(m_dir / std::to_string(nCase++), {c.link});
        std::string sPath = (dir / c.link.pAt).string();
        std::string sWhy = c.sWhy;
        std::size_t nFolder = sWhy.find('%');
        if (nFolder != std::string::npos) sWhy.replace(nFolder, 1, dir.string());
        // For the missing folder, the reason gives the link's folder joined to its text, not a
        // normalised path. A link to itself yields the system's text for a symbolic link loop.
        EXPECT_EQ(doc.Save(sPath.c_str()).sWhy, "Cannot save '" + sPath + "': " + sWhy) << c.pCase;
        ExpectLinksKept(dir, {c.link}, c.pCase);
        // Folder a still holds only the link, so no temporary file was left there.
        EXPECT_EQ(EntriesIn(dir / "a"), 1) << c.pCase;
    }
}

using LoadFromPath = SaveToPath;

TEST_F(LoadFromPath, ReadsWhatSaveWrote)
{
    std::filesystem::path target = m_dir / "net.crv";
    CModelDoc saved;
    saved.AddBlock(BLOCK_TEXT, 40, 60);
    ASSERT_EQ(saved.Save(target.c_str()).sWhy, "");
    CModelDoc loaded;
    ASSERT_EQ(loaded.Load(target.c_str()).sWhy, "");
    // Compared by saving both to streams, since the documents themselves offer no equality.
    EXPECT_EQ(SaveToString(loaded), SaveToString(saved));
}

// Nothing but a regular file within the size limit is read, and nothing waits
// on a pipe without a writer; a refusal names the file.
TEST_F(LoadFromPath, RefusesWhatIsNoModelFileSayingWhy)
{
    std::filesystem::path missing = m_dir / "none.crv";
    std::filesystem::path folder = m_dir / "folder.crv";
    std::filesystem::create_directories(folder);
    std::filesystem::path pipe = m_dir / "pipe.crv";
    // Made with mode 0600 and never opened for writing by the test.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::filesystem::path huge = m_dir / "huge.crv";
    std::ofstream(huge).close();
    // Extends an empty file to one byte over kMaxFileBytes without writing data, so only a size
    // check can reject it.
    ASSERT_EQ(truncate(huge.c_str(), static_cast<off_t>(CModelDoc::kMaxFileBytes) + 1), 0);
    auto write = [this](const char* pName, const std::string& sBytes) {
        std::filesystem::path path = m_dir / pName;
        std::ofstream(path, std::ios::binary) << sBytes;
        return path;
    };
    // A valid file with one function block. cut.crv drops its last 6 bytes: the end tag and two
    // bytes of the scope rectangle.
    const std::string sGood = Bytes().Header().Block(0, "F").Int(4).str();
    const struct {
        std::filesystem::path path;
        const char* pWhy;
    } kCases[] = {
        {missing, "文件不存在"},
        {folder, "不是普通文件"},
        {pipe, "不是普通文件"},
        {huge, "大于 64 MiB"},
        {write("text.crv", "hello, world\n"), "Wrong file format"},
        {write("v101.crv", Bytes().Header(101).Int(4).str()), "File version not match !"},
        {write("cut.crv", sGood.substr(0, sGood.size() - 6)), "文件意外结束"},
        {write("type.crv", Bytes().Header().Block(7, "F").Int(4).str()), "文件中有错误的模块类型"},
        {write("tag.crv", Bytes().Header().Int(9).str()), "文件中有错误的记录"},
    };
    for (const auto& c : kCases) {
        CModelDoc doc;
        // Each reason is the fixed opening text, the path in quotes, a colon and the case's
        // reason.
        EXPECT_EQ(doc.Load(c.path.c_str()).sWhy, "无法打开 '" + c.path.string() + "': " + c.pWhy) << c.path;
    }
}

}  // namespace
