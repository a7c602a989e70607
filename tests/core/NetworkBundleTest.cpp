// A network as it travels to a target: its includes gathered on the client,
// loaded on the target from the bundle alone, and the hash both sides compute.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ScopedEnv.h"
#include "TestHooks.h"
#include "model/CBlockUnit.h"
#include "model/CLinkUnit.h"
#include "model/CModelDoc.h"
#include "model/CVariable.h"
#include "model/FileResult.h"
#include "script/RunFlag.h"
#include "target/NetworkBundle.h"
#include "target/NetworkHash.h"

namespace fs = std::filesystem;

namespace {

// Reads the whole file in binary mode, so the text compares byte for byte with a bundle's model
// and include texts.
std::string FileText(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A data home holding the program's script library, one holding nothing, a
// model folder and a work folder that is current while a test runs.
class NetworkBundles : public testing::Test {
protected:
    // mkdtemp makes a fresh, uniquely named folder for each test, and canonical stores its
    // resolved path. The program's library is copied under data/corvane/Library, so pointing
    // XDG_DATA_HOME at data makes it findable. The work folder becomes current so that includes
    // named without a folder can resolve there. UseLibrary runs last, after the folders exist.
    void SetUp() override
    {
        char szTemplate[] = "/tmp/corvane-bundle-XXXXXX";
        ASSERT_NE(mkdtemp(szTemplate), nullptr);
        m_root = fs::canonical(szTemplate);
        for (const char* pFolder : {"data/corvane", "empty", "model", "work"}) fs::create_directories(m_root / pFolder);
        fs::copy(fs::path(CORVANE_SOURCE_DIR) / "library", m_root / "data/corvane/Library");
        m_oldDir = fs::current_path();
        fs::current_path(m_root / "work");
        UseLibrary(true);
    }
    // Releases the environment override first, then leaves the work folder before removing the
    // tree that contains it.
    void TearDown() override
    {
        m_pDataHome.reset();
        fs::current_path(m_oldDir);
        fs::remove_all(m_root);
    }

    // The old ScopedEnv is released before the new one is built, so only one override of
    // XDG_DATA_HOME is alive at a time. With false the variable names a folder with no library, so
    // a load cannot find library includes on disk.
    void UseLibrary(bool bLibrary)
    {
        m_pDataHome.reset();
        m_pDataHome = std::make_unique<ScopedEnv>("XDG_DATA_HOME", Folder(bLibrary ? "data" : "empty").c_str());
    }
    fs::path Folder(const std::string& sPlace) const { return m_root / sPlace; }
    // The stream is a temporary, so the file is truncated, written and closed before Write
    // returns. Failures are not checked.
    void Write(const fs::path& path, const std::string& sText) const { std::ofstream(path) << sText; }

    fs::path m_root;
    fs::path m_oldDir;
    std::unique_ptr<ScopedEnv> m_pDataHome;
    MessageLog m_quiet;
};

// The example's includes resolve from the library: fopdt.txt, pid.txt and sources.txt.
const std::string kPidExample = std::string(CORVANE_SOURCE_DIR) + "/examples/library-pid.crv";

// Every root block's outputs after each of nCycles fixed steps.
std::vector<double> RunCycles(CModelDoc& doc, int nCycles)
{
    // PreExecute runs once, then cycle i is executed at time i times the step, and each cycle must
    // return 1. Values are appended in block-list order and then output order. For example, 3
    // outputs over 2000 cycles give 6000 values, so two documents of one network yield comparable
    // vectors. g_bRun is set again before every cycle.
    std::vector<double> vValues;
    doc.PreExecute();
    for (int i = 0; i < nCycles; i++) {
        g_bRun = true;
        EXPECT_EQ(doc.Execute(i * doc.m_dStepTime, doc.m_dStepTime), 1) << "cycle " << i;
        for (const CBlockUnit* pBlock : doc.m_lBlockLst)
            for (const CVariable* pPort : pBlock->m_vOutput) vValues.push_back(pPort->m_dValue);
    }
    return vValues;
}

// The model text must be the file's exact bytes. emplace returns false on a repeated name, so each
// include may appear only once. Names are bare file names, even though the texts come from the
// library folder.
TEST_F(NetworkBundles, ReadingTakesTheModelBytesAndEachIncludeOnceByItsName)
{
    NetworkBundle bundle;
    std::string sWhy;
    ASSERT_TRUE(ReadBundle(kPidExample, bundle, sWhy)) << sWhy;
    EXPECT_EQ(bundle.sModel, FileText(kPidExample));
    std::map<std::string, std::string> texts;
    for (const IncludedText& text : bundle.vIncludes) EXPECT_TRUE(texts.emplace(text.sName, text.sText).second);
    const fs::path library = Folder("data/corvane/Library");
    EXPECT_EQ(texts, (std::map<std::string, std::string>{{"fopdt.txt", FileText(library / "fopdt.txt")},
                                                         {"pid.txt", FileText(library / "pid.txt")},
                                                         {"sources.txt", FileText(library / "sources.txt")}}));
}

// The reference document loads and prepares while the library is still reachable.
TEST_F(NetworkBundles, ABundleLoadsWithoutTheLibraryAndRunsAsTheFileDoes)
{
    NetworkBundle bundle;
    std::string sWhy;
    ASSERT_TRUE(ReadBundle(kPidExample, bundle, sWhy)) << sWhy;
    CModelDoc fromFile;
    ASSERT_EQ(fromFile.Load(kPidExample.c_str()).sWhy, "");
    ASSERT_EQ(fromFile.Prepare(), CModelDoc::Failed::kNone);

    // The check document proves the library is really gone: the same file must now fail to
    // prepare. Only then does a successful LoadBundle show that the bundle alone is enough.
    UseLibrary(false);
    CModelDoc check;
    ASSERT_EQ(check.Load(kPidExample.c_str()).sWhy, "");
    ASSERT_NE(check.Prepare(), CModelDoc::Failed::kNone) << "the library is still found";
    CModelDoc fromBundle;
    ASSERT_TRUE(LoadBundle(bundle, fromBundle, sWhy)) << sWhy;
    // Values are compared with exact equality, not a tolerance, so the bundle-loaded network must
    // compute bit for bit what the file-loaded one does.
    const std::vector<double> vExpected = RunCycles(fromFile, 2000);
    const std::vector<double> vGot = RunCycles(fromBundle, 2000);
    ASSERT_EQ(vGot.size(), vExpected.size());
    for (size_t i = 0; i < vGot.size(); i++) ASSERT_EQ(vGot[i], vExpected[i]) << "value " << i;
}

// Includes nested in included files travel too, and load from the bundle.
TEST_F(NetworkBundles, NestedIncludesTravelAndLoad)
{
    // outer.txt includes inner.txt, so inner.txt is reached only through another include.
    Write(Folder("model") / "outer.txt", "include \"inner.txt\"\nfunction r = outer(a) { r = inner(a) + 1; }\n");
    Write(Folder("model") / "inner.txt", "function r = inner(a) { r = 2 * a; }\n");
    CModelDoc doc;
    doc.SetFilePath((Folder("model") / "net.crv").string());
    AddFunctionBlock(doc, 0, "include \"outer.txt\"\nmodule [y] = Probe() { y = outer(TIME); }");
    NetworkBundle bundle;
    std::string sWhy;
    // The model folder is passed as the place to resolve include names. The includes are expected
    // in the order they are met: outer first, then the nested inner.
    ASSERT_TRUE(ReadBundle(doc, Folder("model").string(), bundle, sWhy)) << sWhy;
    ASSERT_EQ(bundle.vIncludes.size(), 2u);
    EXPECT_EQ(bundle.vIncludes[0].sName, "outer.txt");
    EXPECT_EQ(bundle.vIncludes[1].sName, "inner.txt");
    // The folder is deleted before loading, so both texts must come from the bundle.
    fs::remove_all(Folder("model"));
    CModelDoc loaded;
    EXPECT_TRUE(LoadBundle(bundle, loaded, sWhy)) << sWhy;
}

// A name missing from the bundle is a missing file, even when the disk holds
// a file of that name: the target reads nothing a network names.
TEST_F(NetworkBundles, AnIncludeMissingFromTheBundleFailsAsAMissingFile)
{
    // The same include is placed both at an absolute path and in the current work folder, and each
    // case names it one of those two ways. Reading with an empty folder string still finds it.
    const std::string sOnDisk = (Folder("model") / "gain.txt").string();
    Write(sOnDisk, "function r = gain(a) { r = 2 * a; }\n");
    Write(Folder("work") / "gain.txt", "function r = gain(a) { r = 2 * a; }\n");
    struct Case {
        const char* pWhat;
        std::string sInclude;
    };
    for (const Case& test : {Case{"absolute path", sOnDisk}, Case{"name in the current folder", "gain.txt"}}) {
        CModelDoc doc;
        AddFunctionBlock(doc, 0, "include \"" + test.sInclude + "\"\nmodule [y] = Probe() { y = gain(TIME); }");
        NetworkBundle bundle;
        std::string sWhy;
        ASSERT_TRUE(ReadBundle(doc, std::string(), bundle, sWhy)) << test.pWhat << ": " << sWhy;
        ASSERT_EQ(bundle.vIncludes.size(), 1u) << test.pWhat;
        bundle.vIncludes.clear();
        CModelDoc loaded;
        EXPECT_FALSE(LoadBundle(bundle, loaded, sWhy)) << test.pWhat;
        EXPECT_EQ(sWhy, "Probe:1:9: Error: Cannot open include file '" + test.sInclude + "'.") << test.pWhat;
    }
}

// Each case spoils a fresh copy of the valid bundle, so spoils never accumulate. A resize to one
// byte over kMaxFileBytes pads the model with zero bytes; the refusal is about size alone.
// Repeating the last include must be refused with its name.
TEST_F(NetworkBundles, ABundleTheTargetCannotTakeIsRefusedWithItsReason)
{
    NetworkBundle valid;
    std::string sWhy;
    ASSERT_TRUE(ReadBundle(kPidExample, valid, sWhy)) << sWhy;
    struct Case {
        const char* pWhat;
        std::function<void(NetworkBundle&)> spoil;
        std::string sWhy;
    };
    const std::vector<Case> vCases = {
        {"not a model", [](NetworkBundle& bundle) { bundle.sModel = "not a model"; }, LoadRefusal::kWrongFormat},
        {"a model cut short", [](NetworkBundle& bundle) { bundle.sModel.resize(bundle.sModel.size() / 2); },
         LoadRefusal::kEndOfFile},
        {"a model larger than the loader takes",
         [](NetworkBundle& bundle) { bundle.sModel.resize(CModelDoc::kMaxFileBytes + 1); },
         "the model is larger than 64 MiB"},
        {"two texts of one name", [](NetworkBundle& bundle) { bundle.vIncludes.push_back(bundle.vIncludes.back()); },
         "the network carries include file '" + valid.vIncludes.back().sName + "' twice"},
    };
    for (const Case& test : vCases) {
        NetworkBundle bundle = valid;
        test.spoil(bundle);
        CModelDoc doc;
        EXPECT_FALSE(LoadBundle(bundle, doc, sWhy)) << test.pWhat;
        EXPECT_EQ(sWhy, test.sWhy) << test.pWhat;
    }
}

// For an unreadable file only the prefix is checked, with rfind at position 0, because the text
// after ": " comes from the system. A file that opens but is not a model ends with the
// wrong-format reason instead.
TEST_F(NetworkBundles, AModelFileThatCannotBeReadIsNamed)
{
    NetworkBundle bundle;
    std::string sWhy;
    const std::string sMissing = (Folder("model") / "none.crv").string();
    EXPECT_FALSE(ReadBundle(sMissing, bundle, sWhy));
    EXPECT_EQ(sWhy.rfind("无法打开 '" + sMissing + "': ", 0), 0u) << sWhy;
    const std::string sBroken = (Folder("model") / "broken.crv").string();
    Write(sBroken, "not a model");
    EXPECT_FALSE(ReadBundle(sBroken, bundle, sWhy));
    EXPECT_EQ(sWhy, "无法打开 '" + sBroken + "': " + LoadRefusal::kWrongFormat);
}

// The first reason the network would not run, as a run would give it.
TEST_F(NetworkBundles, AModelThatWouldNotRunIsNotBundled)
{
    // Each case saves a one-block network, and ReadBundle must then refuse it with the path quoted
    // before the reason. In "module [y] = Probe() { y = ; }" the ';' is character 28, hence 1:28.
    const std::string sPath = (Folder("model") / "net.crv").string();
    struct Case {
        const char* pWhat;
        std::string sScript;
        std::string sWhy;
    };
    const std::vector<Case> vCases = {
        {"a script error", "module [y] = Probe() { y = ; }", "Probe:1:28: Error: syntax error near ';'."},
        {"a missing include", "include \"nowhere.txt\"\nmodule [y] = Probe() { y = 1; }",
         "Probe:1:9: Error: Cannot open include file 'nowhere.txt'."},
        {"an input not connected", "module [y] = Probe(u) { y = u; }", "Probe: input 'u' is not connected"},
    };
    for (const Case& test : vCases) {
        CModelDoc doc;
        // AddBlock leaves the new block in m_pBlockCurr, which the next lines fill in.
        doc.AddBlock(BLOCK_FUNCTION, 0, 0);
        doc.m_pBlockCurr->m_sScript = test.sScript;
        doc.m_pBlockCurr->m_sName = "Probe";
        ASSERT_EQ(doc.Save(sPath.c_str()).sWhy, "");
        NetworkBundle bundle;
        std::string sWhy;
        EXPECT_FALSE(ReadBundle(sPath, bundle, sWhy)) << test.pWhat;
        EXPECT_EQ(sWhy, "'" + sPath + "': " + test.sWhy) << test.pWhat;
    }
}

// Two function blocks, an empty subsystem, a comment and a link from Source.y
// to Twice.u; Twice includes gain.txt from the model folder.
struct SmallNetwork {
    // The pointers refer to blocks owned by doc and are valid only while this network exists.
    CModelDoc doc;
    CBlockUnit* pSource;
    CBlockUnit* pTwice;
    CBlockUnit* pComment;
    CBlockUnit* pGroup;

    // The file path places the document in the model folder, where Twice's gain.txt must exist
    // before a bundle is read. Source's first output y feeds Twice's only input u. Step 0.01,
    // length 1 and mode 1 are the settings the hash cases change.
    explicit SmallNetwork(const fs::path& modelFolder)
    {
        doc.SetFilePath((modelFolder / "net.crv").string());
        pSource = AddFunctionBlock(doc, 0, "module [y, w] = Source() { y = TIME * 1; w = 5; }");
        pTwice = AddFunctionBlock(doc, 200, "include \"gain.txt\"\nmodule [z] = Twice(u) { z = gain(u); }");
        doc.AddBlock(BLOCK_TEXT, 0, 200);
        pComment = doc.m_pBlockCurr;
        pComment->m_sScript = "a note";
        doc.AddBlock(BLOCK_SUBSYSTEM, 200, 200);
        pGroup = doc.m_pBlockCurr;
        doc.RenameBlock(pGroup, "Group");
        Connect(doc, pSource->m_vOutput[0], pTwice->m_vInput[0]);
        doc.m_dStepTime = 0.01;
        doc.m_dSimLength = 1;
        doc.m_nSimMode = 1;
    }
};

// bChanges says whether the edit must give a hash different from the unedited network's.
struct HashEdit {
    const char* pWhat;
    std::function<void(SmallNetwork&, NetworkBundle&)> edit;
    bool bChanges;
};

// Each case builds a fresh network and reads a bundle before the edit. The edit may change the
// document or that first bundle's include text. The network is then read again, and the first
// bundle's includes replace the reread ones, so include edits count even though the disk copy is
// unchanged. Cases with false cover layout, view, comments, list order and pacing; cases with true
// cover scripts, names, includes, links and run settings.
TEST_F(NetworkBundles, TheHashFollowsWhatRunsAndNothingElse)
{
    Write(Folder("model") / "gain.txt", "function r = gain(a) { r = 2 * a; }\n");
    auto script = [](CBlockUnit* pBlock, const std::string& sFrom, const std::string& sTo) {
        // Replaces the first occurrence only. If sFrom is absent, find gives npos and replace
        // throws std::out_of_range.
        pBlock->m_sScript.replace(pBlock->m_sScript.find(sFrom), sFrom.size(), sTo);
    };
    const std::vector<HashEdit> vEdits = {
        {"nothing", [](SmallNetwork&, NetworkBundle&) {}, false},
        {"moving everything",
         [](SmallNetwork& net, NetworkBundle&) {
             net.doc.SelectAll();
             net.doc.MoveSelection(40, 60);
         },
         false},
        {"scrolling", [](SmallNetwork& net, NetworkBundle&) { net.doc.m_nScrollY = 300; }, false},
        {"resizing the window",
         [](SmallNetwork& net, NetworkBundle&) {
             net.doc.m_rcView = Rect{5, 5, 900, 700};
         },
         false},
        {"moving a block's editor and scope",
         [](SmallNetwork& net, NetworkBundle&) {
             net.pTwice->m_rcEditor = Rect{100, 100, 400, 300};
             net.pTwice->m_rcScope = Rect{50, 60, 500, 200};
         },
         false},
        {"moving the comment", [](SmallNetwork& net, NetworkBundle&) { net.pComment->MoveBlock(300, 0); }, false},
        {"editing the comment", [](SmallNetwork& net, NetworkBundle&) { net.pComment->m_sScript = "other"; }, false},
        {"raising a block",
         [](SmallNetwork& net, NetworkBundle&) {
             auto& lBlocks = net.doc.m_lBlockLst;
             // Moves the first block to the end of the list, changing only the list order.
             lBlocks.splice(lBlocks.end(), lBlocks, lBlocks.begin());
         },
         false},
        {"the pacing", [](SmallNetwork& net, NetworkBundle&) { net.doc.m_nSleepTime = 20; }, false},
        {"a script character", [&](SmallNetwork& net, NetworkBundle&) { script(net.pSource, "* 1", "* 2"); }, true},
        {"a block name", [&](SmallNetwork& net, NetworkBundle&) { script(net.pTwice, "Twice", "Thrice"); }, true},
        {"a subsystem's name", [](SmallNetwork& net, NetworkBundle&) { net.doc.RenameBlock(net.pGroup, "Other"); },
         true},
        {"an included text", [](SmallNetwork&, NetworkBundle& bundle) { bundle.vIncludes[0].sText += " "; }, true},
        {"a link",
         [](SmallNetwork& net, NetworkBundle&) {
             // Moves the link's first point onto the port of Source's second output w, so the link
             // no longer starts at y.
             const CVariable* pW = net.pSource->m_vOutput[1];
             net.doc.m_lLinkLst.front()->m_vPoint.front() = Point{pW->m_nPortX, pW->m_nPortY};
         },
         true},
        {"the step", [](SmallNetwork& net, NetworkBundle&) { net.doc.m_dStepTime = 0.02; }, true},
        {"the length", [](SmallNetwork& net, NetworkBundle&) { net.doc.m_dSimLength = 2; }, true},
        {"the mode", [](SmallNetwork& net, NetworkBundle&) { net.doc.m_nSimMode = 0; }, true},
    };
    // The first case, "nothing", leaves sBase empty on entry and sets the baseline, so it must
    // stay first.
    std::string sBase;
    for (const HashEdit& test : vEdits) {
        SmallNetwork net(Folder("model"));
        NetworkBundle bundle;
        std::string sWhy;
        ASSERT_TRUE(ReadBundle(net.doc, Folder("model").string(), bundle, sWhy)) << sWhy;
        NetworkBundle edited;
        test.edit(net, bundle);
        ASSERT_TRUE(ReadBundle(net.doc, Folder("model").string(), edited, sWhy)) << test.pWhat << ": " << sWhy;
        edited.vIncludes = bundle.vIncludes;
        std::string sHash;
        ASSERT_TRUE(BundleHash(edited, sHash, sWhy)) << test.pWhat << ": " << sWhy;
        // The hash must be 64 characters long.
        ASSERT_EQ(sHash.size(), 64u);
        if (sBase.empty()) sBase = sHash;
        EXPECT_EQ(sHash != sBase, test.bChanges) << test.pWhat;
    }
}

// The client hashes its bundle as the target hashes the stored one, and a
// saved, reloaded file is the same network.
TEST_F(NetworkBundles, TheHashSurvivesSavingAndIsTheTargetsToo)
{
    // The bundle read from the live document and the one read from its saved file must hash alike.
    Write(Folder("model") / "gain.txt", "function r = gain(a) { r = 2 * a; }\n");
    SmallNetwork net(Folder("model"));
    NetworkBundle fromDoc;
    std::string sWhy;
    ASSERT_TRUE(ReadBundle(net.doc, Folder("model").string(), fromDoc, sWhy)) << sWhy;
    const std::string sPath = (Folder("model") / "net.crv").string();
    ASSERT_EQ(net.doc.Save(sPath.c_str()).sWhy, "");
    NetworkBundle fromFile;
    ASSERT_TRUE(ReadBundle(sPath, fromFile, sWhy)) << sWhy;
    std::string sDocHash, sFileHash;
    ASSERT_TRUE(BundleHash(fromDoc, sDocHash, sWhy)) << sWhy;
    ASSERT_TRUE(BundleHash(fromFile, sFileHash, sWhy)) << sWhy;
    EXPECT_EQ(sDocHash, sFileHash);

    // With the library unreachable and gain.txt deleted, the target has only the stored bundle.
    // NetworkHash over the loaded document must then match what the client computed from the file.
    UseLibrary(false);
    fs::remove(Folder("model") / "gain.txt");
    CModelDoc target;
    ASSERT_TRUE(LoadBundle(fromFile, target, sWhy)) << sWhy;
    EXPECT_EQ(NetworkHash(target, fromFile), sFileHash);
}

}  // namespace
