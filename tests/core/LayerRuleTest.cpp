// The source tree keeps its layers: a file includes only its own folder and
// the folders below it, and the core never sees the window system nor names
// the windows the desktop program opens on blocks.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What each layer folder may include besides itself.
const std::map<std::string, std::set<std::string>> kBelow = {
    {"core/script", {}},
    {"core/model", {"script"}},
    {"core/engine", {"script", "model"}},
    {"core/native", {"script", "model"}},
    {"core/target", {"script", "model", "engine", "native"}},
    {"gui/platform", {}},
    {"gui/windows", {"script", "model", "engine", "native", "target", "platform"}},
    {"gui/app", {"script", "model", "engine", "native", "target", "platform", "windows"}},
};

// "core/model/CModelDoc.cpp" -> "core/model"; empty outside the layer folders.
std::string LayerOf(const std::string& sPath)
{
    // The key plus a slash is compared as a prefix, so "core/modelx/a.cpp" falls outside
    // "core/model". No key plus slash is a prefix of another, so the map's order cannot change the
    // result.
    for (const auto& entry : kBelow)
        if (sPath.compare(0, entry.first.size() + 1, entry.first + "/") == 0) return entry.first;
    return "";
}

// The violations of one line of a file at sPath (relative to src/).
std::vector<std::string> CheckLine(const std::string& sPath, const std::string& sLine)
{
    // Only quoted includes whose first folder is made of lowercase letters are checked, and only
    // that folder is captured: "app/resources/ResourceTables.h" yields "app".
    static const std::regex kLocal(R"(^\s*#\s*include\s+"([a-z]+)/[^"]+")");
    static const std::regex kQt(R"(^\s*#\s*include\s+<Q)");
    // The word boundaries keep a longer name, such as CModelViewer, from matching.
    static const std::regex kWindowClass(R"(\b(CDataScope|CSourceEditor|CModelView)\b)");
    std::string sLayer = LayerOf(sPath);
    // Files outside the layer folders produce nothing here; the tree walk reports them on its own.
    if (sLayer.empty()) return {};
    std::vector<std::string> vFound;
    std::smatch match;
    if (std::regex_search(sLine, match, kLocal)) {
        std::string sTarget = match[1];
        // Dropping the part up to the first slash turns "core/model" into "model", so a file may
        // always include its own folder.
        std::string sOwn = sLayer.substr(sLayer.find('/') + 1);
        if (sTarget != sOwn && kBelow.at(sLayer).count(sTarget) == 0) vFound.push_back(sPath + ": " + sLine);
    }
    // The window-system and window-class rules hold only under core, which is why gui/platform may
    // include <QWidget>.
    const bool bCore = sLayer.rfind("core/", 0) == 0;
    // One line can give two entries: "#include \"windows/CModelView.h\"" in core/engine breaks the
    // folder rule and also names CModelView.
    if (bCore && (std::regex_search(sLine, kQt) || std::regex_search(sLine, kWindowClass)))
        vFound.push_back(sPath + ": " + sLine);
    return vFound;
}

TEST(LayerRule, TellsAllowedFromForbiddenLines)
{
    struct Case {
        const char* pPath;
        const char* pLine;
        bool bAllowed;
    };
    const Case kCases[] = {
        {"core/script/Machine.cpp", "#include \"script/Code.h\"", true},
        {"core/script/Machine.cpp", "#include \"model/Compiler.h\"", false},
        {"core/script/Machine.cpp", "#include \"engine/RunPause.h\"", false},
        {"core/model/CBlockUnit.cpp", "#include \"script/Symbols.h\"", true},
        {"core/model/CModelDoc.h", "#include \"engine/RunPause.h\"", false},
        {"core/engine/Watchdog.cpp", "#include \"model/CModelDoc.h\"", true},
        {"core/engine/Watchdog.cpp", "#include \"windows/CModelView.h\"", false},
        {"core/engine/Watchdog.cpp", "#include \"native/NativeLibrary.h\"", false},
        {"core/native/NetworkTranslator.cpp", "#include \"model/CModelDoc.h\"", true},
        {"core/native/NativeNetwork.cpp", "#include \"engine/RunPause.h\"", false},
        {"core/model/CModelDoc.cpp", "#include <QString>", false},
        {"core/model/CModelDoc.cpp", "#include <mutex>", true},
        {"gui/platform/Window.cpp", "#include <QWidget>", true},
        {"gui/platform/WindowTypes.h", "#include \"model/Geometry.h\"", false},
        {"gui/platform/Menus.cpp", "#include \"app/resources/ResourceTables.h\"", false},
        {"gui/windows/CModelView.cpp", "#include \"engine/RunPause.h\"", true},
        {"gui/windows/CModelView.cpp", "#include \"platform/Graphics.h\"", true},
        {"gui/windows/CDataScope.cpp", "#include \"app/CMainFrame.h\"", false},
        {"gui/app/CMainFrame.cpp", "#include \"windows/CModelView.h\"", true},
        {"gui/app/CMainFrame.cpp", "  #  include \"model/CModelDoc.h\"", true},
        {"core/model/CVariable.h", "  #  include \"windows/Rendering.h\"", false},
        {"core/model/CBlockUnit.h", "class CDataScope;", false},
        {"core/model/CBlockUnit.h", "    CSourceEditor* m_pEditor = nullptr;", false},
        {"core/model/CoreHooks.h", "    void (*ReloadScope)(CBlockUnit* pBlock);", true},
        {"gui/windows/BlockWindowTable.h", "class CModelView;", true},
    };
    // A line counts as allowed exactly when CheckLine finds no violation in it.
    for (const Case& c : kCases)
        EXPECT_EQ(CheckLine(c.pPath, c.pLine).empty(), c.bAllowed) << c.pPath << " " << c.pLine;
}

TEST(LayerRule, EverySourceFileKeepsToItsLayer)
{
    fs::path root = fs::path(CORVANE_SOURCE_DIR) / "src";
    std::vector<std::string> vFound;
    size_t nFiles = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        std::string sPath = fs::relative(entry.path(), root).generic_string();
        if (LayerOf(sPath).empty()) {
            // Only the top-level CMakeLists.txt is exempt; any other file outside the layer
            // folders is reported.
            if (sPath != "CMakeLists.txt") vFound.push_back(sPath + ": outside the layer folders");
            continue;
        }
        ++nFiles;
        std::ifstream file(entry.path());
        std::string sLine;
        while (std::getline(file, sLine)) {
            std::vector<std::string> vLine = CheckLine(sPath, sLine);
            vFound.insert(vFound.end(), vLine.begin(), vLine.end());
        }
    }
    // If the source path were wrong, no files would be read and the check below would pass with
    // nothing checked.
    ASSERT_GT(nFiles, 0u) << "no sources under " << root;
    // Sorting makes the list of failures the same from run to run, whatever order the directory
    // walk returns.
    std::sort(vFound.begin(), vFound.end());
    // Comparing with an empty vector makes a failure print every violation at once.
    EXPECT_EQ(vFound, std::vector<std::string>{});
}

}  // namespace
