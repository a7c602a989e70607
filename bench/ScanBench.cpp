// Scanning time of long comments and names, in the script and in include
// files, and how soon a fan-out of includes is stopped.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "script/Lexical.h"
#include "model/BlockScriptHost.h"
#include "model/CBlockUnit.h"
#include "model/CoreHooks.h"
#include "Syntax.hpp"

namespace {

constexpr size_t kLongSize = 4 << 20;
constexpr int kFanOutLevels = 16;

struct File {
    std::string sName;
    std::string sText;
};

// One script with the include files it needs, and what scanning it gives.
struct ScanCase {
    const char* pName;
    std::vector<File> vFiles;
    std::string sScript;
    int nTokens;
    int nMessages;
};

struct ScanResult {
    int nTokens;
    int nMessages;
};

int s_nMessages = 0;

void CountMessage(const char*, unsigned, unsigned, const char*) { s_nMessages++; }

// Include files are looked up in the current folder: each case gets a fresh one.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::vector<File>& vFiles)
    {
        char szTemplate[] = "/tmp/corvane-scan-XXXXXX";
        m_path = mkdtemp(szTemplate);
        m_oldPath = std::filesystem::current_path();
        std::filesystem::current_path(m_path);
        for (const File& file : vFiles) std::ofstream(file.sName, std::ios::binary) << file.sText;
    }
    ~ScratchFolder()
    {
        std::filesystem::current_path(m_oldPath);
        std::filesystem::remove_all(m_path);
    }

private:
    std::filesystem::path m_path;
    std::filesystem::path m_oldPath;
};

// Scans the whole text as the parser would, counting tokens and messages.
ScanResult ScanAll(const std::string& sText)
{
    CBlockUnit block(BLOCK_FUNCTION, 0, 0);
    BlockScriptHost host(block);
    s_nMessages = 0;
    Scanner scanner(sText.c_str(), host);
    YYSTYPE value{};
    YYLTYPE loc{};
    int nTokens = 0;
    while (int nCode = scanner.Next(value, loc)) {
        if (nCode == TOK_IDENTIFIER) std::free(value.str);
        nTokens++;
    }
    return ScanResult{nTokens, s_nMessages};
}

void RunCase(benchmark::State& state, const ScanCase& scanCase)
{
    ScratchFolder folder(scanCase.vFiles);
    g_hooks.AddMessage = CountMessage;
    for (auto _ : state) {
        ScanResult result = ScanAll(scanCase.sScript);
        if (result.nTokens != scanCase.nTokens || result.nMessages != scanCase.nMessages)
            state.SkipWithError("unexpected tokens or messages");
    }
    ResetCoreHooks();
}

// Each level includes the next one three times: without a limit on the number
// of files, the 16 levels nested as deep as allowed open 21 million files.
std::vector<File> FanOutFiles()
{
    std::vector<File> vFiles;
    for (int i = 0; i + 1 < kFanOutLevels; i++) {
        std::string sInclude = "include level" + std::to_string(i + 1) + ".txt ";
        vFiles.push_back(File{"level" + std::to_string(i) + ".txt", sInclude + sInclude + sInclude + "\n"});
    }
    vFiles.push_back(File{"level" + std::to_string(kFanOutLevels - 1) + ".txt", "x\n"});
    return vFiles;
}

std::vector<ScanCase> Cases()
{
    const std::string sComment = "// " + std::string(kLongSize, 'c') + "\n";
    const std::string sNulComment = "//" + std::string(kLongSize, '\0') + "\n";
    std::string sSlashes;
    for (size_t i = 0; i < kLongSize / 3; i++) sSlashes += "// ";
    return {
        {"CommentInScript", {}, sComment + "x", 1, 0},
        {"CommentInInclude", {{"long.txt", sComment + "x"}}, "include long.txt y", 2, 0},
        {"NulCommentInInclude", {{"long.txt", sNulComment + "x"}}, "include long.txt y", 2, 0},
        {"NameInInclude", {{"long.txt", std::string(kLongSize, 'n')}}, "include long.txt y", 2, 0},
        {"NumberInInclude", {{"long.txt", std::string(kLongSize, '7')}}, "include long.txt y", 2, 0},
        {"SlashesWithoutLineEnd", {}, sSlashes, static_cast<int>(2 * (kLongSize / 3)), 0},
        {"IncludeFanOut", FanOutFiles(), "include level0.txt", 659, 1},
    };
}

}  // namespace

int main(int argc, char** argv)
{
    static const std::vector<ScanCase> s_vCases = Cases();
    for (const ScanCase& scanCase : s_vCases)
        benchmark::RegisterBenchmark(scanCase.pName, RunCase, scanCase)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
