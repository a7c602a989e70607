// Tokens, values and positions of the script scanner, and include handling.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "script/Lexical.h"
#include "model/BlockScriptHost.h"
#include "Syntax.hpp"
#include "TestHooks.h"

namespace {

// One scanned token: its code, the text Describe gives for it, and the first_line and first_column
// of its location, which the tests below expect to be the line and column of the token's last
// character.
struct Token {
    int nCode;
    std::string sText;  // identifier text, or the number printed back
    int nLine;
    int nColumn;
};

// Decimal and hex values are printed with std::to_string, so 2.25 becomes "2.250000", and the
// Values table builds its expectations the same way. Operators and keywords give an empty string
// and compare by code alone.
std::string Describe(int nCode, const YYSTYPE& value)
{
    switch (nCode) {
    case TOK_NUMBER: return std::to_string(value.num);
    case TOK_HEX_NUMBER: return std::to_string(value.hex);
    case TOK_IDENTIFIER: {
        // Identifier text is copied and then released with std::free, so each identifier value
        // must pass through Describe exactly once and never be read afterwards.
        std::string sName = value.str;
        std::free(value.str);
        return sName;
    }
    default: return std::string();
    }
}

// Scans the whole text as the parser would, on behalf of a block.
std::vector<Token> Scan(const std::string& sText, bool* pIncludeFailed = nullptr)
{
    // Each call makes its own function block, host and scanner. The scanner reads from sText's
    // buffer, which lives until the scan ends.
    CBlockUnit block(BLOCK_FUNCTION, 0, 0);
    BlockScriptHost host(block);
    Scanner scanner(sText.c_str(), host);
    std::vector<Token> vTokens;
    // Every Next refills value and loc, and the loop ends when Next returns 0 at the end of input.
    YYSTYPE value{};
    YYLTYPE loc{};
    while (int nCode = scanner.Next(value, loc)) vTokens.push_back(Token{nCode, Describe(nCode, value), loc.first_line, loc.first_column});
    // Read only after the last Next, so it covers an include refused anywhere in the text.
    if (pIncludeFailed != nullptr) *pIncludeFailed = scanner.IncludeFailed();
    return vTokens;
}

std::vector<int> Codes(const std::vector<Token>& vTokens)
{
    std::vector<int> vCodes;
    for (const Token& token : vTokens) vCodes.push_back(token.nCode);
    return vCodes;
}

// Builds long inputs: Repeat("0", 3) gives "000", and Repeat(s, 0) gives an empty string.
std::string Repeat(const std::string& sText, int nTimes)
{
    std::string sResult;
    for (int i = 0; i < nTimes; i++) sResult += sText;
    return sResult;
}

// Short names so each case in the tables below fits on one line.
const int ID = TOK_IDENTIFIER;
const int NUM = TOK_NUMBER;
const int HEX = TOK_HEX_NUMBER;

TEST(Lexer, TokenCodesAreFixed)
{
    // Named tokens are expected to number from 258 in the order listed. Pinning the order here
    // makes any change to the grammar's token list show up as a failure.
    const int vExpected[] = {258, 259, 260, 261, 262, 263, 264, 265, 266, 267, 268, 269, 270, 271, 272, 273, 274, 275, 276};
    const int vActual[] = {TOK_EQUAL, TOK_LESS_EQUAL, TOK_GREATER_EQUAL, TOK_ADD_ASSIGN, TOK_SUB_ASSIGN,
                           TOK_MUL_ASSIGN, TOK_DIV_ASSIGN, TOK_AND, TOK_OR, TOK_MODULE, TOK_FUNCTION,
                           TOK_VAR, TOK_IF, TOK_ELSE, TOK_FOR, TOK_WHILE, NUM, HEX, ID};
    for (size_t i = 0; i < std::size(vExpected); i++) EXPECT_EQ(vActual[i], vExpected[i]) << i;
}

TEST(Lexer, LongestMatchAndRuleOrder)
{
    struct Case {
        const char* pText;
        std::vector<int> vCodes;
    };
    // Signs bind to the number that follows, so "b +1" and "a-1" lose the operator. A signed
    // number stops at its point ("-3.5" is NUM '.' NUM), while "2.25" is one NUM. There is no
    // exponent and no leading or trailing point, and only a lowercase x starts hex. "//" starts a
    // comment only when a line end follows it. Characters such as & | ~ # $ @ and the byte 0x80
    // yield no token, "!=" is two tokens, and keywords match only whole words.
    const Case vCases[] = {
        {"a = b + 1;", {ID, '=', ID, '+', NUM, ';'}},
        {"a = b +1;", {ID, '=', ID, NUM, ';'}},
        {"x = -3.5;", {ID, '=', NUM, '.', NUM, ';'}},
        {"x = - 3.5;", {ID, '=', '-', NUM, ';'}},
        {"// note", {'/', '/', ID}},
        {"// note\nx", {ID}},
        {"//\nx", {ID}},
        {"//", {'/', '/'}},
        {"//= 1", {'/', TOK_DIV_ASSIGN, NUM}},
        {"a // b // c", {ID, '/', '/', ID, '/', '/', ID}},
        {"a // b\n// c", {ID, '/', '/', ID}},
        {"while(x>=1)", {TOK_WHILE, '(', ID, TOK_GREATER_EQUAL, NUM, ')'}},
        {"1e5", {NUM, ID}},
        {".5", {'.', NUM}},
        {"5.", {NUM, '.'}},
        {"+12.5", {NUM, '.', NUM}},
        {"0X1F", {NUM, ID}},
        {"a-1 a -1", {ID, NUM, ID, NUM}},
        {"!=", {'!', '='}},
        {"a & b | c ~ # $ @ \x80", {ID, ID, ID}},
        {"&& || == <= += -= *= /=", {TOK_AND, TOK_OR, TOK_EQUAL, TOK_LESS_EQUAL, TOK_ADD_ASSIGN, TOK_SUB_ASSIGN,
                                      TOK_MUL_ASSIGN, TOK_DIV_ASSIGN}},
        {"module function var if else for while", {TOK_MODULE, TOK_FUNCTION, TOK_VAR, TOK_IF, TOK_ELSE, TOK_FOR,
                                                   TOK_WHILE}},
        {"modules iff TIME DTIME _x1 includes", {ID, ID, ID, ID, ID, ID}},
        {"( ) * , : [ ] ^ { } < >", {'(', ')', '*', ',', ':', '[', ']', '^', '{', '}', '<', '>'}},
    };
    // The text is streamed after a failed comparison so the failing case can be told apart.
    for (const Case& c : vCases) EXPECT_EQ(Codes(Scan(c.pText)), c.vCodes) << c.pText;
}

TEST(Lexer, Values)
{
    struct Case {
        const char* pText;
        int nCode;
        std::string sValue;
    };
    // Hex digits are read up to the first character that is not one, so "0xfg" is 15 and "0xZZ" is
    // still a HEX of 0. The value stops at INT_MAX instead of wrapping, so "0xFFFFFFFF" gives
    // INT_MAX.
    const Case vCases[] = {
        {"+12", NUM, std::to_string(12.0)},
        {"-3", NUM, std::to_string(-3.0)},
        {"2.25", NUM, std::to_string(2.25)},
        {"0x1F", HEX, "31"},
        {"0xfg", HEX, "15"},
        {"0xZZ", HEX, "0"},
        {"0xFF0000", HEX, std::to_string(0xFF0000)},
        {"0xFFFFFFFF", HEX, std::to_string(INT_MAX)},
        {"0x123456789ABCDEF0123", HEX, std::to_string(INT_MAX)},
        {"log10", ID, "log10"},
    };
    for (const Case& c : vCases) {
        std::vector<Token> vTokens = Scan(c.pText);
        // ASSERT leaves the test at the first empty scan, so vTokens[0] is never read out of
        // range.
        ASSERT_FALSE(vTokens.empty()) << c.pText;
        EXPECT_EQ(vTokens[0].nCode, c.nCode) << c.pText;
        EXPECT_EQ(vTokens[0].sText, c.sValue) << c.pText;
    }
}

// The value of a text that scans as one number.
double NumberValue(const std::string& sText)
{
    // Unlike Scan, this keeps value.num unprinted, so infinities and subnormals compare exactly.
    // The text must give one NUM and then the end of input.
    CBlockUnit block(BLOCK_FUNCTION, 0, 0);
    BlockScriptHost host(block);
    Scanner scanner(sText.c_str(), host);
    YYSTYPE value{};
    YYLTYPE loc{};
    EXPECT_EQ(scanner.Next(value, loc), NUM) << sText;
    EXPECT_EQ(scanner.Next(value, loc), 0) << sText;
    return value.num;
}

TEST(Lexer, DecimalsBeyondTheRangeOfADoubleReadAsTheCLibraryReadsThem)
{
    const double dInfinity = std::numeric_limits<double>::infinity();
    char szLargest[400];
    // "%.0f" writes all 309 integer digits of DBL_MAX, its exact decimal value. That fits the
    // 400-byte buffer and must read back as DBL_MAX itself.
    std::snprintf(szLargest, sizeof szLargest, "%.0f", DBL_MAX);
    struct Case {
        std::string sText;
        double dValue;
    };
    // Beyond the range the value becomes an infinity with the number's sign. Below it, 0.(323
    // zeros)1 is 1e-324, under half the smallest subnormal, so it reads as 0, while 1e-320 stays a
    // subnormal.
    const Case vCases[] = {
        {"1" + Repeat("0", 400), dInfinity},
        {"-1" + Repeat("0", 400), -dInfinity},
        {"+1" + Repeat("0", 400), dInfinity},
        {"0001" + Repeat("0", 400), dInfinity},
        {"1" + Repeat("0", 400) + ".5", dInfinity},
        {"1" + Repeat("0", 308), 1e308},
        {szLargest, DBL_MAX},
        {"0." + Repeat("0", 400) + "1", 0.0},
        {"0." + Repeat("0", 323) + "1", 0.0},
        {"0." + Repeat("0", 400), 0.0},
        {"0." + Repeat("0", 319) + "1", 1e-320},
        {"0." + Repeat("0", 307) + "22250738585072014", DBL_MIN},
    };
    for (const Case& c : vCases) {
        double dValue = NumberValue(c.sText);
        EXPECT_EQ(dValue, c.dValue) << c.sText;
        // EXPECT_EQ counts 0.0 and -0.0 as equal, so this sign check makes sure the zero cases
        // give positive zero.
        EXPECT_EQ(std::signbit(dValue), std::signbit(c.dValue)) << c.sText;
    }
}

TEST(Lexer, ColumnIsThatOfTheLastCharacter)
{
    std::vector<Token> vTokens = Scan("  abc\n\tx == 1\r\n  // c\n  y");
    ASSERT_EQ(vTokens.size(), 5u);
    EXPECT_EQ(vTokens[0].nLine, 1);
    EXPECT_EQ(vTokens[0].nColumn, 5);  // abc from column 3
    EXPECT_EQ(vTokens[1].nLine, 2);
    EXPECT_EQ(vTokens[1].nColumn, 2);  // the tab counts as one column
    EXPECT_EQ(vTokens[2].nColumn, 5);  // == ends in column 5
    EXPECT_EQ(vTokens[3].nColumn, 7);
    EXPECT_EQ(vTokens[4].nLine, 4);
    EXPECT_EQ(vTokens[4].nColumn, 3);
}

// Include files are looked up in the current folder when the Library
// folder next to the executable does not hold them.
class LexerInclude : public ::testing::Test {
protected:
    // Each test runs in a new folder of its own, so include files written by plain name are found
    // in the current folder.
    void SetUp() override
    {
        char szTemplate[] = "/tmp/corvane-include-XXXXXX";
        // mkdtemp fills szTemplate in place and returns it, and the name is copied into m_sDir
        // before the array goes out of scope.
        m_sDir = mkdtemp(szTemplate);
        char szOld[4096];
        m_sOldDir = getcwd(szOld, sizeof szOld);
        ASSERT_EQ(chdir(m_sDir.c_str()), 0);
    }
    void TearDown() override
    {
        // The old folder is restored before the temporary one is removed.
        EXPECT_EQ(chdir(m_sOldDir.c_str()), 0);
        std::system(("rm -rf " + m_sDir).c_str());
    }
    // Binary mode writes NUL bytes and line ends as given. The temporary stream closes at the end
    // of the statement, so the file is complete before any scan.
    void Write(const char* pName, const std::string& sText) { std::ofstream(pName, std::ios::binary) << sText; }

    // One comment line of exactly nSize bytes, most of them a hole in the file.
    void WriteCommentLine(const char* pName, off_t nSize)
    {
        // Traced for nSize 5: truncate extends "//" to 4 bytes with two NULs, then a '\n' is
        // appended, giving "//", NUL, NUL, "\n". nSize must be at least 3 so truncate extends the
        // file rather than cutting it.
        Write(pName, "//");
        ASSERT_EQ(truncate(pName, nSize - 1), 0);
        std::ofstream(pName, std::ios::app) << '\n';
    }

    // Messages reported while a scan or compile runs are read back from m_log.
    MessageLog m_log;
    std::string m_sDir;
    std::string m_sOldDir;
};

TEST_F(LexerInclude, SplicesTheFileAndCountsItsLinesFromTheInclude)
{
    Write("inc.txt", "b\nc\n");
    std::vector<Token> vTokens = Scan("a\ninclude \"inc.txt\" d\ne");
    ASSERT_EQ(vTokens.size(), 5u);
    const char* vNames[] = {"a", "b", "c", "d", "e"};
    const int vLines[] = {1, 2, 3, 2, 3};
    for (size_t i = 0; i < vTokens.size(); i++) {
        EXPECT_EQ(vTokens[i].sText, vNames[i]) << i;
        EXPECT_EQ(vTokens[i].nLine, vLines[i]) << i;
    }
    // "include" is columns 1 to 7, the quoted name 9 to 17, and d column 19.
    EXPECT_EQ(vTokens[3].nColumn, 19);  // counting goes on after the file name
    EXPECT_TRUE(m_log.Messages().empty());
}

TEST_F(LexerInclude, UnquotedNameEndsOnlyAtABlankOrQuote)
{
    Write("inc.txt", "b");
    // The name ends at the blank after inc.txt. After the file's b, the stray quote yields no
    // token and x follows.
    EXPECT_EQ(Codes(Scan("include inc.txt \"x")), (std::vector<int>{ID, ID}));
    EXPECT_TRUE(m_log.Messages().empty());
}

// Each scan keeps its own place, include stack and counts: two going on in
// turns find what each finds alone.
TEST_F(LexerInclude, ScansTakenInTurnsFindWhatEachFindsAlone)
{
    Write("inc.txt", "i\nj");
    const std::string sFirst = "a include inc.txt b\n c";
    const std::string sSecond = "\n\n  x  include inc.txt y z";
    CBlockUnit block(BLOCK_FUNCTION, 0, 0);
    BlockScriptHost host(block);
    // Both scanners share one host and block, yet they are taken one token each in turn.
    Scanner first(sFirst.c_str(), host);
    Scanner second(sSecond.c_str(), host);
    std::vector<Token> vFirst, vSecond;
    YYSTYPE value{};
    YYLTYPE loc{};
    for (bool bMore = true; bMore;) {
        bMore = false;
        for (auto [pScanner, pTokens] : {std::pair{&first, &vFirst}, std::pair{&second, &vSecond}}) {
            // A finished scanner is still called in later rounds, so it must keep returning 0. The
            // loop ends only when a whole round finds nothing.
            int nCode = pScanner->Next(value, loc);
            if (nCode == 0) continue;
            pTokens->push_back(Token{nCode, Describe(nCode, value), loc.first_line, loc.first_column});
            bMore = true;
        }
    }
    for (auto [pText, pTokens] : {std::pair{&sFirst, &vFirst}, std::pair{&sSecond, &vSecond}}) {
        // Each text is then scanned alone, with a block and host of its own, as the reference.
        const std::vector<Token> vAlone = Scan(*pText);
        ASSERT_EQ(pTokens->size(), vAlone.size()) << *pText;
        for (size_t i = 0; i < vAlone.size(); i++) {
            EXPECT_EQ((*pTokens)[i].sText, vAlone[i].sText) << *pText << " token " << i;
            EXPECT_EQ((*pTokens)[i].nLine, vAlone[i].nLine) << *pText << " token " << i;
            EXPECT_EQ((*pTokens)[i].nColumn, vAlone[i].nColumn) << *pText << " token " << i;
        }
    }
    EXPECT_TRUE(m_log.Messages().empty());
}

TEST_F(LexerInclude, MissingFileStopsTheInputWithAMessage)
{
    bool bIncludeFailed = false;
    // Only "a" is scanned, because the tokens after the refused include are not read.
    std::vector<Token> vTokens = Scan("a\n  include \"nofile.txt\" b", &bIncludeFailed);
    EXPECT_EQ(vTokens.size(), 1u);
    ASSERT_EQ(m_log.Messages().size(), 1u);
    const RecordedMessage& msg = m_log.Messages()[0];
    EXPECT_EQ(msg.sText, "Error: Cannot open include file 'nofile.txt'.\n");
    EXPECT_EQ(msg.nLine, 2u);
    EXPECT_EQ(msg.nColumn, 11u);  // the blank and quote skipped after include
    EXPECT_TRUE(bIncludeFailed);
}

TEST_F(LexerInclude, FoldersDevicesAndPipesAreNotIncluded)
{
    ASSERT_EQ(mkdir("folder", 0700), 0);
    // A folder, a device and a named pipe are each refused with the same message as a missing
    // file. Opening a pipe for reading waits for a writer, so this test ends only if the scanner
    // does not wait on it.
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    for (const char* pName : {"folder", "/dev/zero", "pipe"}) {
        m_log.Clear();
        // The x after the refused name is never scanned.
        EXPECT_TRUE(Scan(std::string("include ") + pName + " x").empty()) << pName;
        ASSERT_EQ(m_log.Messages().size(), 1u) << pName;
        EXPECT_EQ(m_log.Messages()[0].sText, std::string("Error: Cannot open include file '") + pName + "'.\n");
    }
}

TEST_F(LexerInclude, SelfIncludeStopsAtTheNestingLimit)
{
    Write("self.txt", "x include self.txt");
    bool bIncludeFailed = false;
    std::vector<Token> vTokens = Scan("include self.txt", &bIncludeFailed);
    // Each nesting level gives one x before including itself again. So 16 x tokens mean 16 levels
    // were opened before the next include was refused with a single message.
    EXPECT_EQ(vTokens.size(), 16u);
    ASSERT_EQ(m_log.Messages().size(), 1u);
    EXPECT_EQ(m_log.Messages()[0].sText, "Error: Include file 'self.txt' nested too deeply.\n");
    EXPECT_TRUE(bIncludeFailed);
}

// Comments longer than any read buffer, NUL bytes in them, and text that ends
// without a line end, where `//` starts no comment.
TEST_F(LexerInclude, CommentsInTheFileEndAtTheirLineEnd)
{
    struct Expected {
        int nCode;
        int nLine;
        int nColumn;
    };
    struct Case {
        const char* pWhat;
        std::string sFile;
        std::vector<Expected> vTokens;
    };
    const std::string sLong(100000, 'c');
    const std::string sNuls(100000, '\0');
    const Case vCases[] = {
        {"long comment", "// " + sLong + "\nx", {{ID, 2, 1}, {ID, 1, 17}}},
        {"long comment of NULs", "//" + sNuls + "\n\n x", {{ID, 3, 2}, {ID, 1, 17}}},
        {"long comment after a token", "x // " + sLong + "\n\tx", {{ID, 1, 16}, {ID, 2, 2}, {ID, 1, 17}}},
        {"NULs between tokens", std::string("x\0\0x", 4), {{ID, 1, 16}, {ID, 1, 19}, {ID, 1, 17}}},
        {"no line end after the comment", "// x", {{'/', 1, 16}, {'/', 1, 17}, {ID, 1, 19}, {ID, 1, 17}}},
        {"long text without a line end", "// " + sLong, {{'/', 1, 16}, {'/', 1, 17}, {ID, 1, 100018}, {ID, 1, 17}}},
    };
    for (const Case& c : vCases) {
        Write("inc.txt", c.sFile);
        std::vector<Token> vTokens = Scan("include inc.txt y");
        ASSERT_EQ(vTokens.size(), c.vTokens.size()) << c.pWhat;
        for (size_t i = 0; i < vTokens.size(); i++) {
            EXPECT_EQ(vTokens[i].nCode, c.vTokens[i].nCode) << c.pWhat << " token " << i;
            EXPECT_EQ(vTokens[i].nLine, c.vTokens[i].nLine) << c.pWhat << " token " << i;
            EXPECT_EQ(vTokens[i].nColumn, c.vTokens[i].nColumn) << c.pWhat << " token " << i;
        }
        EXPECT_TRUE(m_log.Messages().empty()) << c.pWhat;
    }
}

TEST_F(LexerInclude, FileAfterTextWithoutLineEndStillHasComments)
{
    Write("inc.txt", "// skipped\ny\n");
    // The outer text has no line end, so its "//" are tokens and the include still runs. Inside
    // the file, "// skipped" ends at a line end and is a comment, leaving only y.
    std::vector<Token> vTokens = Scan("x // include inc.txt // z");
    ASSERT_EQ(Codes(vTokens), (std::vector<int>{ID, '/', '/', ID, '/', '/', ID}));
    EXPECT_EQ(vTokens[3].sText, "y");
}

TEST_F(LexerInclude, OneCompileIncludesAtMost1000Files)
{
    Write("one.txt", "x");
    // 1000 includes, each giving one x.
    const std::string sThousand = Repeat("include one.txt ", 1000);
    // Run twice to show that the count of included files starts again with each scan.
    for (int nCompile = 0; nCompile < 2; nCompile++) {
        bool bIncludeFailed = false;
        EXPECT_EQ(Scan(sThousand, &bIncludeFailed).size(), 1000u) << "compile " << nCompile;
        EXPECT_TRUE(m_log.Messages().empty()) << "compile " << nCompile;
        EXPECT_FALSE(bIncludeFailed);
    }
    bool bIncludeFailed = false;
    std::vector<Token> vTokens = Scan(sThousand + "\n  include one.txt y", &bIncludeFailed);
    EXPECT_EQ(vTokens.size(), 1000u);
    ASSERT_EQ(m_log.Messages().size(), 1u);
    const RecordedMessage& msg = m_log.Messages()[0];
    EXPECT_EQ(msg.sText, "Error: Include file 'one.txt' is one too many (more than 1000 include files).\n");
    EXPECT_EQ(msg.nLine, 2u);
    EXPECT_EQ(msg.nColumn, 10u);
    EXPECT_TRUE(bIncludeFailed);
}

TEST_F(LexerInclude, OneCompileReadsAtMost64MiBOfIncludeFiles)
{
    struct File {
        const char* pName;
        off_t nSize;
    };
    struct Case {
        const char* pWhat;
        std::vector<File> vFiles;
        const char* pScript;
        unsigned nColumn;  // of the refused include, 0 when all are read
    };
    // 64 MiB is 67108864 bytes. The files are comment lines made by WriteCommentLine, so they give
    // no tokens and are mostly holes on disk. With a single file the refusal is at column 8. In
    // the last case 1 MiB plus 63 MiB plus one byte passes the limit by one, and b.txt is refused
    // at column 22, the blank after the second include.
    const off_t kLimit = off_t{64} << 20;
    const Case vCases[] = {
        {"exactly the limit", {{"a.txt", kLimit}}, "include a.txt x", 0},
        {"one byte more", {{"a.txt", kLimit + 1}}, "include a.txt x", 8},
        {"over it in all", {{"a.txt", kLimit / 64}, {"b.txt", kLimit / 64 * 63 + 1}}, "include a.txt include b.txt x", 22},
    };
    for (const Case& c : vCases) {
        m_log.Clear();
        for (const File& file : c.vFiles) WriteCommentLine(file.pName, file.nSize);
        bool bIncludeFailed = false;
        std::vector<Token> vTokens = Scan(c.pScript, &bIncludeFailed);
        EXPECT_EQ(bIncludeFailed, c.nColumn != 0) << c.pWhat;
        if (c.nColumn == 0) {
            EXPECT_EQ(Codes(vTokens), std::vector<int>{ID}) << c.pWhat;
            EXPECT_TRUE(m_log.Messages().empty()) << c.pWhat;
            continue;
        }
        // Once a file is refused, nothing after it is scanned, so even x is missing.
        EXPECT_TRUE(vTokens.empty()) << c.pWhat;
        ASSERT_EQ(m_log.Messages().size(), 1u) << c.pWhat;
        const RecordedMessage& msg = m_log.Messages()[0];
        EXPECT_EQ(msg.sText, std::string("Error: Include file '") + c.vFiles.back().pName +
                                 "' makes include files exceed 64 MiB in all.\n") << c.pWhat;
        EXPECT_EQ(msg.nLine, 1u) << c.pWhat;
        EXPECT_EQ(msg.nColumn, c.nColumn) << c.pWhat;
    }
}

TEST_F(LexerInclude, RefusedIncludeFailsTheCompile)
{
    WriteCommentLine("big.txt", (off_t{64} << 20) + 1);
    // The refusal alone marks the compiled block with m_bError 1 and leaves exactly one message;
    // the cut-off rest of the script adds none.
    std::unique_ptr<CBlockUnit> pBlock = CompileScript("include \"big.txt\"\nmodule [y] = M() { }");
    EXPECT_EQ(pBlock->m_bError, 1);
    ASSERT_EQ(m_log.Messages().size(), 1u);
    EXPECT_EQ(m_log.Messages()[0].sText, "Error: Include file 'big.txt' makes include files exceed 64 MiB in all.\n");
}

TEST_F(LexerInclude, FailedIncludeFailsTheCompile)
{
    // The same holds for a file that cannot be opened.
    std::unique_ptr<CBlockUnit> pBlock = CompileScript("include \"nofile.txt\"\nmodule [y] = M() { }");
    EXPECT_EQ(pBlock->m_bError, 1);
    EXPECT_EQ(m_log.Messages().size(), 1u);
}

TEST_F(LexerInclude, IncludedFunctionsCompile)
{
    Write("sat.txt", "function s = sat(x) { s = x; if (x > 1) s = 1; }\n");
    // A function from the included file is known to the script: the block compiles without error
    // and GetLibrary finds "sat".
    std::unique_ptr<CBlockUnit> pBlock = CompileScript("include \"sat.txt\"\nmodule [y] = M(u) { y = sat(u); }");
    EXPECT_EQ(pBlock->m_bError, 0);
    EXPECT_NE(pBlock->GetLibrary("sat"), nullptr);
}

TEST(Lexer, NextCompileStartsClean)
{
    MessageLog log;
    Scan("include");
    bool bIncludeFailed = false;
    std::vector<Token> vTokens = Scan("x", &bIncludeFailed);
    ASSERT_EQ(vTokens.size(), 1u);
    EXPECT_EQ(vTokens[0].nLine, 1);
    EXPECT_EQ(vTokens[0].nColumn, 1);
    EXPECT_FALSE(bIncludeFailed);
}

}  // namespace
