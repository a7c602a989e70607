#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/DrawingStartup.h"
#include "app/resources/ResourceTables.h"

namespace {

constexpr char kRunConfig[] = "CORVANE_GUI_TESTS_CONFIG";

// A folder of the run's own for the settings of the frames the tests open
// and close, and for the files they write; empty when none can be made.
std::string MakeConfigFolder()
{
    std::string sFolder = std::filesystem::temp_directory_path().string() + "/corvane-gui-tests-XXXXXX";
    if (!mkdtemp(sFolder.data())) return std::string();
    setenv(kRunConfig, sFolder.c_str(), 1);
    return sFolder;
}

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Never the user's own settings. Death tests run this program again, and
    // the rerun keeps to its parent's folder.
    std::string sOwnConfig;
    const char* pRunConfig = std::getenv(kRunConfig);
    if (!pRunConfig) {
        sOwnConfig = MakeConfigFolder();
        if (sOwnConfig.empty()) {
            std::perror("gui_tests: no folder for the settings");
            return 1;
        }
    }
    const std::string sRunFolder = pRunConfig ? pRunConfig : sOwnConfig;
    setenv("XDG_CONFIG_HOME", sRunFolder.c_str(), 1);
    // The files tests write go there too: the test programs of a parallel run
    // must not share a file of one name.
    const std::string sFiles = sRunFolder + "/files/";
    std::filesystem::create_directories(sFiles);
    setenv("TEST_TMPDIR", sFiles.c_str(), 1);
    QApplication app(argc, argv);
    DrawingStartup();
    RegisterResources();
    testing::InitGoogleTest(&argc, argv);
    const int nResult = RUN_ALL_TESTS();
    if (!sOwnConfig.empty()) std::filesystem::remove_all(sOwnConfig);
    return nResult;
}
