// Which copy of an include corvane-sim check takes, and what check
// --includes says about it: the model's folder, the user's library, the
// program's Library and the current folder, first to last.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "model/CBlockUnit.h"
#include "model/CModelDoc.h"
#include "ProcessRunner.h"
#include "ScopedEnv.h"
#include "TestHooks.h"

namespace fs = std::filesystem;

namespace {

// A model folder, a data home with the user's library and a work folder
// that is current while the program runs.
class SimIncludes : public testing::Test {
protected:
    void SetUp() override
    {
        char szTemplate[] = "/tmp/corvane-includes-XXXXXX";
        ASSERT_NE(mkdtemp(szTemplate), nullptr);
        m_root = fs::canonical(szTemplate);
        for (const char* pFolder : {"model", "data/corvane/Library", "work"}) fs::create_directories(m_root / pFolder);
        m_oldDir = fs::current_path();
        fs::current_path(m_root / "work");
    }
    void TearDown() override
    {
        fs::current_path(m_oldDir);
        fs::remove_all(m_root);
    }

    fs::path Folder(const std::string& sPlace) const { return m_root / sPlace; }
    void Write(const fs::path& path, const std::string& sText) const { std::ofstream(path) << sText; }

    // A model in model/ of one block, Probe, with this script.
    std::string Model(const std::string& sScript) const
    {
        MessageLog quiet;
        CModelDoc doc;
        doc.AddBlock(BLOCK_FUNCTION, 0, 0);
        doc.m_pBlockCurr->m_sScript = sScript;
        const std::string sPath = (m_root / "model" / "net.crv").string();
        EXPECT_EQ(doc.Save(sPath.c_str()).sWhy, "");
        return sPath;
    }

    ProcessResult CheckIncludes(const std::string& sModel) const
    {
        ScopedEnv dataHome("XDG_DATA_HOME", Folder("data").c_str());
        return RunProcess(CORVANE_SIM, {"check", sModel, "--includes"});
    }

    fs::path m_root;
    fs::path m_oldDir;
};

const char kUserLibrary[] = "data/corvane/Library";

// The Library folder the build tree keeps beside corvane-sim.
fs::path ProgramLibrary() { return fs::canonical(fs::path(CORVANE_SIM).parent_path() / "Library"); }

TEST_F(SimIncludes, TheFirstFolderHoldingTheNameWins)
{
    struct Case {
        const char* pName;
        std::vector<const char*> vHolders;  // folders given a copy of the name
        const char* pWinner;                // null: the program's Library
    };
    // pid.txt is in the program's Library, here.txt is not.
    const Case kCases[] = {
        {"pid.txt", {"model", kUserLibrary, "work"}, "model"},
        {"pid.txt", {kUserLibrary, "work"}, kUserLibrary},
        {"pid.txt", {"work"}, nullptr},
        {"pid.txt", {}, nullptr},
        {"here.txt", {"work"}, "work"},
    };
    ASSERT_TRUE(fs::is_regular_file(ProgramLibrary() / "pid.txt"));
    for (const Case& test : kCases) {
        const std::string sCase = std::string(test.pName) + " won by " + (test.pWinner ? test.pWinner : "Library");
        for (const char* pHolder : test.vHolders) Write(Folder(pHolder) / test.pName, "var from_copy;\n");
        const std::string sModel =
            Model(std::string("include \"") + test.pName + "\"\nmodule [y] = Probe() { y = 1; }");
        const fs::path winner = test.pWinner ? Folder(test.pWinner) : ProgramLibrary();
        const ProcessResult result = CheckIncludes(sModel);
        EXPECT_EQ(result.nStatus, 0) << sCase << "\n" << result.sErr;
        EXPECT_EQ(result.sOut,
                  std::string("Probe: include \"") + test.pName + "\" -> " + (winner / test.pName).string() + "\n")
            << sCase;
        for (const char* pHolder : test.vHolders) fs::remove(Folder(pHolder) / test.pName);
    }
}

// Every include gets its line, nested ones too, in the order they are read;
// a model named by a relative path still gives absolute files.
TEST_F(SimIncludes, EachIncludeIsNamedWithItsAbsoluteFile)
{
    Write(Folder("model") / "outer.txt", "include \"inner.txt\"\nvar outer;\n");
    Write(Folder("data/corvane/Library") / "inner.txt", "var inner;\n");
    Model("include \"outer.txt\"\nmodule [y] = Probe() { y = outer + inner; }");
    fs::current_path(Folder("model"));
    const ProcessResult result = CheckIncludes("net.crv");
    EXPECT_EQ(result.nStatus, 0) << result.sErr;
    EXPECT_EQ(result.sOut, "Probe: include \"outer.txt\" -> " + (Folder("model") / "outer.txt").string() +
                               "\nProbe: include \"inner.txt\" -> " +
                               (Folder(kUserLibrary) / "inner.txt").string() + "\n");
}

TEST_F(SimIncludes, PlainCheckNamesNoIncludesAndOtherWordsAreRefused)
{
    Write(Folder("model") / "outer.txt", "var outer;\n");
    const std::string sModel = Model("include \"outer.txt\"\nmodule [y] = Probe() { y = outer; }");
    const ProcessResult plain = RunProcess(CORVANE_SIM, {"check", sModel});
    EXPECT_EQ(plain.nStatus, 0) << plain.sErr;
    EXPECT_EQ(plain.sOut, "");
    const ProcessResult wrong = RunProcess(CORVANE_SIM, {"check", sModel, "--include"});
    EXPECT_EQ(wrong.nStatus, 64);
    EXPECT_EQ(wrong.sErr, "usage: corvane-sim check MODEL.crv [--includes]\n");
}

}  // namespace
