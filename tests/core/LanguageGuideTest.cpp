// The language guide's examples, run: every result it shows must be what
// corvane-sim prints, so the guide cannot drift from the program.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ProcessRunner.h"

namespace {

namespace fs = std::filesystem;

const char* const kGuide = "docs/language.md";
const char* const kCommand = "$ corvane-sim script example.txt";
const char* const kScriptFile = "example.txt";

// One fenced block of the guide.
struct Fence {
    std::string sInfo;  // what follows the opening ```
    std::string sText;  // the lines inside, each with its line end
    int nLine;          // of the opening ```
};

bool StartsWith(const std::string& sText, const std::string& sPrefix) { return sText.rfind(sPrefix, 0) == 0; }

std::vector<Fence> ReadFences(const std::string& sPath)
{
    std::ifstream file(sPath);
    std::vector<Fence> vFences;
    bool bInside = false;
    int nLine = 0;
    for (std::string sLine; std::getline(file, sLine);) {
        nLine++;
        if (!bInside && StartsWith(sLine, "```")) {
            vFences.push_back(Fence{sLine.substr(3), std::string(), nLine});
            bInside = true;
        } else if (bInside && sLine == "```") {
            bInside = false;
        } else if (bInside) {
            vFences.back().sText += sLine + "\n";
        }
    }
    EXPECT_FALSE(bInside) << sPath << ": a fenced block is not closed";
    return vFences;
}

// A command line's arguments, split at blanks.
std::vector<std::string> Words(const std::string& sLine)
{
    std::istringstream in(sLine);
    std::vector<std::string> vWords;
    for (std::string sWord; in >> sWord;) vWords.push_back(sWord);
    return vWords;
}

// The lines that describe the compiled block, which the guide shows only where
// it is about them. No printed value can look like one: names have no colon.
std::string WithoutDescription(const std::string& sOut)
{
    std::istringstream in(sOut);
    std::string sRest;
    for (std::string sLine; std::getline(in, sLine);) {
        bool bDescription = false;
        for (const char* pLabel : {"name:", "inputs:", "outputs:", "globals:", "functions:"})
            bDescription = bDescription || StartsWith(sLine, pLabel);
        if (!bDescription) sRest += sLine + "\n";
    }
    return sRest;
}

// Runs the command line that opens a shown result, in the folder of the
// guide's files, and returns what the guide would show: messages, then stdout.
std::string Printed(const fs::path& folder, const std::string& sCommandLine, bool bWithDescription)
{
    std::vector<std::string> vArgs = Words(sCommandLine.substr(std::string(kCommand).size()));
    vArgs.insert(vArgs.begin(), {"script", (folder / kScriptFile).string()});
    ProcessResult result = RunProcess(CORVANE_SIM, vArgs);
    return result.sErr + (bWithDescription ? result.sOut : WithoutDescription(result.sOut));
}

class LanguageGuide : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string sTemplate = (fs::temp_directory_path() / "corvane-guide-XXXXXX").string();
        ASSERT_NE(mkdtemp(sTemplate.data()), nullptr);
        m_folder = sTemplate;
    }
    void TearDown() override { fs::remove_all(m_folder); }

    void Write(const std::string& sName, const std::string& sText)
    {
        std::ofstream(m_folder / sName, std::ios::binary) << sText;
    }

    fs::path m_folder;
};

// A ```script block is the example; ```script NAME is a file of that name
// beside it, for include. A block whose first line is the command shows what
// the command prints for the latest example above it.
TEST_F(LanguageGuide, EveryShownResultIsWhatTheProgramPrints)
{
    const std::string sPath = std::string(CORVANE_SOURCE_DIR) + "/" + kGuide;
    bool bHaveScript = false;
    bool bShownAny = false;
    for (const Fence& fence : ReadFences(sPath)) {
        const std::string sWhere = std::string(kGuide) + ":" + std::to_string(fence.nLine);
        if (fence.sInfo == "script") {
            Write(kScriptFile, fence.sText);
            bHaveScript = true;
        } else if (StartsWith(fence.sInfo, "script ")) {
            Write(fence.sInfo.substr(7), fence.sText);
        } else if (StartsWith(fence.sText, kCommand)) {
            EXPECT_TRUE(bHaveScript) << sWhere << ": a result shown before any example";
            const size_t nEnd = fence.sText.find('\n');
            const std::string sShown = fence.sText.substr(nEnd + 1);
            EXPECT_EQ(Printed(m_folder, fence.sText.substr(0, nEnd), StartsWith(sShown, "name:")), sShown) << sWhere;
            bShownAny = true;
        }
    }
    EXPECT_TRUE(bShownAny) << sPath << " shows no result of " << kCommand;
}

}  // namespace
