// Where include "NAME" is looked for: the model file's folder, the user's
// library, the program's library (beside the executable, or installed under
// its prefix), the current folder; the first folder holding the name wins.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "model/CBlockUnit.h"
#include "model/CModelDoc.h"
#include "script/IncludeSearch.h"
#include "ScopedEnv.h"
#include "TestHooks.h"

namespace {

// A scratch tree: an installed prefix whose bin folder is the program's, a
// work folder that is current, a model folder and a data home.
class ScratchTree {
public:
    ScratchTree()
    {
        char szTemplate[] = "/tmp/corvane-search-XXXXXX";
        m_sRoot = mkdtemp(szTemplate);
        for (const char* pDir : {"prefix", "prefix/bin", "prefix/share", "prefix/share/corvane", "work", "model", "data",
                                 "data/corvane"})
            MakeFolder(pDir);
        char szOld[4096];
        m_sOldDir = getcwd(szOld, sizeof szOld);
        EXPECT_EQ(chdir(Path("work").c_str()), 0);
    }
    ~ScratchTree()
    {
        EXPECT_EQ(chdir(m_sOldDir.c_str()), 0);
        std::system(("rm -rf " + m_sRoot).c_str());
    }

    std::string Path(const std::string& sPlace) const { return m_sRoot + "/" + sPlace; }
    void MakeFolder(const std::string& sPlace) const { mkdir(Path(sPlace).c_str(), 0700); }
    void Write(const std::string& sPath, const std::string& sText) const { std::ofstream(Path(sPath)) << sText; }

    // What include "same.txt" reads, and from where, for a program in
    // prefix/bin compiling a model in model/.
    FileRead ReadSame(std::string& sText, std::string& sPath) const
    {
        return ReadFromFirstFolder(IncludeFolders(Path("prefix/bin"), Path("model")), "same.txt", 1000, sText, sPath);
    }

private:
    std::string m_sRoot;
    std::string m_sOldDir;
};

const char kBuildLibrary[] = "prefix/bin/Library";
const char kInstalled[] = "prefix/share/corvane/Library";
const char kUser[] = "data/corvane/Library";

struct OrderCase {
    std::vector<const char*> vHolders;  // folders holding same.txt, whose text is the folder's name
    std::vector<const char*> vEmpty;    // folders that exist without it
    const char* pExpected;              // the text read, or null when nothing is found
};

TEST(IncludeSearch, FirstFolderHoldingTheNameWinsAndMissingFoldersAreSkipped)
{
    const OrderCase vCases[] = {
        // A corrected copy beside the model wins over every library.
        {{"model", kUser, kBuildLibrary, kInstalled, "work"}, {}, "model"},
        {{kUser, kBuildLibrary, kInstalled, "work"}, {}, kUser},
        {{kBuildLibrary, kInstalled, "work"}, {kUser}, kBuildLibrary},
        {{kInstalled, "work"}, {}, kInstalled},
        {{"work"}, {kInstalled, kUser}, "work"},
        {{}, {kBuildLibrary, kInstalled, kUser}, nullptr},
        // A build tree's Library folder hides the installed one, even without the name.
        {{kInstalled, "work"}, {kBuildLibrary}, "work"},
    };
    for (const OrderCase& test : vCases) {
        ScratchTree tree;
        ScopedEnv dataHome("XDG_DATA_HOME", tree.Path("data").c_str());
        for (const char* pFolder : test.vEmpty) tree.MakeFolder(pFolder);
        for (const char* pFolder : test.vHolders) {
            tree.MakeFolder(pFolder);
            tree.Write(std::string(pFolder) + "/same.txt", pFolder);
        }
        std::string sText;
        std::string sPath;
        const FileRead result = tree.ReadSame(sText, sPath);
        const std::string sCase = test.pExpected ? test.pExpected : "none";
        if (test.pExpected == nullptr) {
            EXPECT_EQ(result, FileRead::kCannotOpen) << sCase;
        } else {
            EXPECT_EQ(result, FileRead::kRead) << sCase;
            EXPECT_EQ(sText, test.pExpected) << sCase;
            EXPECT_EQ(std::filesystem::canonical(sPath), tree.Path(sText) + "/same.txt") << sCase;
        }
    }
}

// A folder of that name is no include file: the search goes on past it.
TEST(IncludeSearch, AFolderOfTheNameIsSkipped)
{
    ScratchTree tree;
    ScopedEnv dataHome("XDG_DATA_HOME", tree.Path("data").c_str());
    tree.MakeFolder("model/same.txt");
    tree.Write("work/same.txt", "work");
    std::string sText;
    std::string sPath;
    EXPECT_EQ(tree.ReadSame(sText, sPath), FileRead::kRead);
    EXPECT_EQ(sText, "work");
    EXPECT_EQ(sPath, "same.txt");  // the current folder's, as the name stands
}

struct UserLibraryCase {
    const char* pDataHome;  // null: unset
    const char* pHome;
    const char* pExpected;  // the user's library folder
};

TEST(IncludeSearch, UserLibraryFollowsTheDataHomeWhenAbsolute)
{
    const UserLibraryCase vCases[] = {
        {"/srv/data", "/home/u", "/srv/data/corvane/Library"},
        {nullptr, "/home/u", "/home/u/.local/share/corvane/Library"},
        {"relative/data", "/home/u", "/home/u/.local/share/corvane/Library"},
        {"", "/home/u", "/home/u/.local/share/corvane/Library"},
    };
    for (const UserLibraryCase& test : vCases) {
        ScopedEnv dataHome("XDG_DATA_HOME", test.pDataHome);
        ScopedEnv home("HOME", test.pHome);
        const std::vector<std::string> vFolders = IncludeFolders("/opt/corvane/bin", "/models");
        EXPECT_EQ(vFolders, (std::vector<std::string>{"/models", test.pExpected,
                                                      "/opt/corvane/bin/../share/corvane/Library", ""}))
            << (test.pDataHome ? test.pDataHome : "unset");
    }
}

TEST(IncludeSearch, NoModelFileAndNoHomeLeaveTheirFoldersOut)
{
    ScopedEnv dataHome("XDG_DATA_HOME", nullptr);
    ScopedEnv home("HOME", nullptr);
    const std::vector<std::string> vFolders = IncludeFolders("/opt/corvane/bin", "");
    EXPECT_EQ(vFolders, (std::vector<std::string>{"/opt/corvane/bin/../share/corvane/Library", ""}));
}

// The compiler learns the model's folder from the document the block is in,
// nested ones included, once the document was loaded from a file.
TEST(IncludeSearch, ScriptsOfALoadedModelIncludeFromItsFolder)
{
    ScratchTree tree;
    MessageLog log;
    tree.Write("model/sat.txt", "function s = sat(x) { s = x; if (x > 1) s = 1; }\n");
    const char* pScript = "include \"sat.txt\"\nmodule [y] = M(u) { y = sat(u); }";
    {
        CModelDoc doc;
        doc.AddBlock(BLOCK_FUNCTION, 0, 0);
        doc.m_pBlockCurr->m_sScript = pScript;
        doc.AddBlock(BLOCK_SUBSYSTEM, 200, 0);
        CModelDoc& inner = *doc.m_pBlockCurr->m_pSubDoc;
        inner.AddBlock(BLOCK_FUNCTION, 0, 0);
        inner.m_pBlockCurr->m_sScript = pScript;
        ASSERT_EQ(doc.Save(tree.Path("model/net.crv").c_str()).sWhy, "");
    }
    CModelDoc doc;
    ASSERT_EQ(doc.Load(tree.Path("model/net.crv").c_str()).sWhy, "");
    EXPECT_EQ(doc.Compile(), 1);
    EXPECT_TRUE(log.Messages().empty()) << log.Messages()[0].sText;
}

}  // namespace
