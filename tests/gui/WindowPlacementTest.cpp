// Where the main window and the root view open, and the settings file that
// keeps the main window's place from one run to the next.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "FrameFixture.h"
#include "platform/Profile.h"
#include "windows/Commands.h"
#include "app/ProgramSettings.h"
#include "app/WindowPlacement.h"

// Lets EXPECT_EQ compare RECTs field by field. It is defined at global scope beside RECT so that
// lookup inside gtest finds it.
static bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Prints a RECT as {left, top, right, bottom} in failure messages.
static std::ostream& operator<<(std::ostream& os, const RECT& rc)
{
    return os << "{" << rc.left << ", " << rc.top << ", " << rc.right << ", " << rc.bottom << "}";
}

namespace {

// Makes any missing parent folders first. Binary mode writes the text byte for byte, keeping NULs
// and "\r\n".
void WriteText(const std::string& sPath, const std::string& sText)
{
    std::filesystem::create_directories(std::filesystem::path(sPath).parent_path());
    std::ofstream(sPath, std::ios::binary) << sText;
}

// Text with the NUL bytes it holds.
template <size_t N>
std::string Bytes(const char (&text)[N])
{
    // N - 1 drops only the literal's final NUL. Building the string from a plain char pointer
    // would stop at the first embedded NUL.
    return std::string(text, N - 1);
}

std::string ReadText(const std::string& sPath)
{
    std::ifstream file(sPath, std::ios::binary);
    // Reads the whole file in binary, so comparisons see every byte unchanged.
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

RECT PrimaryWorkArea()
{
    MONITORINFO info;
    // Asks for the monitor with no rectangle given and returns its work area, which the first-time
    // expectations are measured from.
    EXPECT_TRUE(GetMonitorInfo(MonitorFromRect(nullptr), &info));
    return info.rcWork;
}

// The place of a window inside its parent, as the parent's client sees it.
RECT RectInParent(HWND hWnd, HWND hParent)
{
    RECT rc, rcParent;
    GetWindowRect(hWnd, &rc);
    GetWindowRect(hParent, &rcParent);
    // Both rectangles are in screen coordinates, so subtracting the parent's top-left gives
    // parent-relative edges. A window at (130, 120) in a parent at (100, 100) yields left 30 and
    // top 20.
    return {rc.left - rcParent.left, rc.top - rcParent.top, rc.right - rcParent.left, rc.bottom - rcParent.top};
}

struct FitCase {
    const char* pName;
    RECT rc;
    RECT rcWork;
    RECT rcExpected;
};

TEST(FitToWorkArea, BringsTheWindowWhollyIntoTheWorkArea)
{
    const RECT rcScreen{0, 0, 1920, 1040};
    const RECT rcPanelTop{0, 32, 1920, 1080};
    const RECT rcSecond{1920, 0, 3200, 1024};
    // A rect 800 wide that ends at 2300 shifts left by 380, to 1120..1920. One too big is clipped
    // to the work area, and an empty or inverted rect grows to 320 by 200 at its top-left. A 10 by
    // 10 rect near INT_MAX becomes 320 by 200 in the bottom-right corner (1920 − 320 = 1600, 1040
    // − 200 = 840), so the size must be added without overflow. A work area smaller than 320 by
    // 200 is taken whole.
    const FitCase cases[] = {
        {"inside stays", {100, 100, 900, 700}, rcScreen, {100, 100, 900, 700}},
        {"off the right edge", {1500, 100, 2300, 700}, rcScreen, {1120, 100, 1920, 700}},
        {"on a second screen gone", {2500, 300, 3300, 900}, rcScreen, {1120, 300, 1920, 900}},
        {"negative", {-500, -300, 300, 300}, rcScreen, {0, 0, 800, 600}},
        {"under a top panel", {10, 0, 810, 600}, rcPanelTop, {10, 32, 810, 632}},
        {"larger than the screen", {-10, -10, 3000, 2000}, rcScreen, {0, 0, 1920, 1040}},
        {"zero size", {100, 100, 100, 100}, rcScreen, {100, 100, 420, 300}},
        {"far edges before near ones", {500, 500, 400, 400}, rcScreen, {500, 500, 820, 700}},
        {"huge place", {INT_MAX - 10, INT_MAX - 10, INT_MAX, INT_MAX}, rcScreen, {1600, 840, 1920, 1040}},
        {"huge size", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, rcScreen, {0, 0, 1920, 1040}},
        {"second screen's own area", {1800, 100, 2600, 700}, rcSecond, {1920, 100, 2720, 700}},
        {"screen smaller than a usable window", {0, 0, 800, 600}, {0, 0, 200, 100}, {0, 0, 200, 100}},
    };
    for (const FitCase& c : cases) EXPECT_EQ(FitToWorkArea(c.rc, c.rcWork), c.rcExpected) << c.pName;
}

TEST(FirstTimeRect, TakesFourFifthsOfTheWorkAreaInItsMiddle)
{
    // Four fifths of each side, centred. 1000 by 800 gives 800 by 640 with margins 100 and 80.
    // 1920 by 1080 starting at (1920, 30) gives margins 192 and 108.
    EXPECT_EQ(FirstTimeRect({0, 0, 1000, 800}), (RECT{100, 80, 900, 720}));
    EXPECT_EQ(FirstTimeRect({1920, 30, 3840, 1110}), (RECT{2112, 138, 3648, 1002}));
}

class SettingsFileTest : public ::testing::Test {
protected:
    // The file is removed before and after each test, so no test sees a file left by another.
    void SetUp() override { std::filesystem::remove(m_sPath); }
    void TearDown() override { std::filesystem::remove(m_sPath); }

    // Sits under gtest's temporary folder; WriteText makes the settings-test folder.
    std::string m_sPath = ::testing::TempDir() + "settings-test/corvane.conf";
};

struct DamagedCase {
    const char* pName;
    std::string sText;
};

// Kept values come back only whole and in range; anything else opens the
// window where it opens the first time.
TEST_F(SettingsFileTest, DamagedPlacementOpensAtTheFirstTimePlace)
{
    const std::string sGood = "window.x=40\nwindow.y=30\nwindow.width=500\nwindow.height=400\n";
    // "number past int" is 4294967296 + 400, so a reader that wrapped it to 32 bits would get the
    // valid height 400; it has to be refused outright. With the 70000 trailing bytes, the whole
    // file is refused, good lines included.
    const DamagedCase cases[] = {
        {"garbage bytes", Bytes("\x7f" "ELF\0\x01\xff\xfe=\x80\n\x00==\r\n")},
        {"half written", "window.x=40\nwindow.y=30\nwindow.wi"},
        {"width cut short", "window.x=40\nwindow.y=30\nwindow.width=\nwindow.height=400\n"},
        {"width out of range", "window.x=40\nwindow.y=30\nwindow.width=99999999\nwindow.height=400\n"},
        {"place out of range", "window.x=-5000000\nwindow.y=30\nwindow.width=500\nwindow.height=400\n"},
        {"number past int", "window.x=40\nwindow.y=30\nwindow.width=500\nwindow.height=4294967696\n"},
        {"zero height", "window.x=40\nwindow.y=30\nwindow.width=500\nwindow.height=0\n"},
        {"spaces", "window.x= 40\nwindow.y=30\nwindow.width=500\nwindow.height=400\n"},
        {"text after the number", "window.x=40px\nwindow.y=30\nwindow.width=500\nwindow.height=400\n"},
        {"too large to be a profile", sGood + std::string(70000, '#')},
    };
    const RECT rcFirst = FirstTimeRect(PrimaryWorkArea());
    for (const DamagedCase& c : cases) {
        WriteText(m_sPath, c.sText);
        // Whatever fails, the fallback is FirstTimeRect on the work area, never maximised.
        const WindowPlacement placement = WindowPlacement::ForOpening(ProgramSettings(m_sPath));
        EXPECT_EQ(placement.rcNormal, rcFirst) << c.pName;
        EXPECT_FALSE(placement.bMaximized) << c.pName;
    }
}

TEST_F(SettingsFileTest, ADamagedValueCostsOnlyItself)
{
    // Only the bad lines are dropped: "junk" has no '=', "=7" has no key, and "yes" is not taken
    // as maximised. CRLF endings still parse, giving x 40, y 30, right 40 + 500 and bottom 30 +
    // 400.
    WriteText(m_sPath, "junk\r\nwindow.x=40\r\nwindow.y=30\r\nwindow.width=500\r\nwindow.height=400\r\n"
                       "window.maximized=yes\r\n=7\r\n");
    const WindowPlacement placement = WindowPlacement::ForOpening(ProgramSettings(m_sPath));
    EXPECT_EQ(placement.rcNormal, (RECT{40, 30, 540, 430}));
    EXPECT_FALSE(placement.bMaximized);
}

TEST_F(SettingsFileTest, KeysOfOthersSurviveASave)
{
    // Store replaces window.x=1, while target.address, a key the placement does not know, must
    // come through the save unchanged.
    WriteText(m_sPath, "target.address=127.0.0.1:5000\nwindow.x=1\n");
    ProgramSettings settings(m_sPath);
    WindowPlacement placement;
    placement.rcNormal = {10, 20, 610, 420};
    placement.bMaximized = true;
    // Store only puts values into settings. Nothing reaches the file until Save, which fills sWhy
    // when it fails.
    placement.Store(settings);
    std::string sWhy;
    ASSERT_TRUE(settings.Save(&sWhy)) << sWhy;
    EXPECT_EQ(ReadProfile(m_sPath).at("target.address"), "127.0.0.1:5000");
    const std::optional<WindowPlacement> read = WindowPlacement::Read(ProgramSettings(m_sPath));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->rcNormal, placement.rcNormal);
    EXPECT_TRUE(read->bMaximized);
}

// A write that cannot be done whole is not done: the old file stays.
TEST_F(SettingsFileTest, ARefusedWriteLeavesTheOldFile)
{
    WriteText(m_sPath, "window.x=1\n");
    std::string sWhy;
    // A value holding a newline or a key holding '=' could not be read back as the same pair. Each
    // such write is refused whole, and the file keeps "window.x=1\n".
    EXPECT_FALSE(WriteProfile(m_sPath, {{"a", "1"}, {"b", "two\nlines"}}, &sWhy));
    EXPECT_FALSE(sWhy.empty());
    EXPECT_FALSE(WriteProfile(m_sPath, {{"a=b", "1"}}, &sWhy));
    EXPECT_EQ(ReadText(m_sPath), "window.x=1\n");
    // A path under an existing file cannot get its folder, which gives this exact reason. An empty
    // path is refused too.
    EXPECT_FALSE(WriteProfile(m_sPath + "/inside-a-file", {{"a", "1"}}, &sWhy));
    EXPECT_EQ(sWhy, "its folder cannot be made");
    EXPECT_FALSE(WriteProfile("", {{"a", "1"}}, &sWhy));
}

TEST(ProfilePath, FollowsTheBaseDirectoryRules)
{
    // The current values are kept so the environment is restored for later tests. An absolute
    // XDG_CONFIG_HOME is used as it is, and a relative one gives way to HOME/.config. A relative
    // HOME as well gives an empty path.
    const std::string sConfigHome = std::getenv("XDG_CONFIG_HOME");
    const char* pHome = std::getenv("HOME");
    const std::string sHome = pHome ? pHome : "";
    EXPECT_EQ(ProfilePath("corvane/corvane.conf"), sConfigHome + "/corvane/corvane.conf");
    setenv("XDG_CONFIG_HOME", "relative/config", 1);
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(ProfilePath("corvane/corvane.conf"), "/home/someone/.config/corvane/corvane.conf");
    setenv("HOME", "not-absolute", 1);
    EXPECT_EQ(ProfilePath("corvane/corvane.conf"), "");
    setenv("XDG_CONFIG_HOME", sConfigHome.c_str(), 1);
    if (pHome) setenv("HOME", sHome.c_str(), 1);
}

class PlacementFrameTest : public FrameTest {
protected:
    // Destroying the window is what stores the placement, as the reopen checks show. Both pointers
    // are cleared so that neither the fixture nor the app holds the deleted frame, and pending
    // events run before the next OpenFrame.
    void CloseFrame()
    {
        DestroyWindow(m_pFrame->m_hWnd);
        delete m_pFrame;
        m_pFrame = theApp.m_pMainFrame = nullptr;
        QApplication::processEvents();
    }

    WINDOWPLACEMENT Placement()
    {
        WINDOWPLACEMENT wp;
        EXPECT_TRUE(GetWindowPlacement(m_pFrame->m_hWnd, &wp));
        return wp;
    }

    RECT RootRect() { return RectInParent(m_pFrame->m_pRootView->m_hWnd, m_pFrame->m_hMDIClient); }

    RECT DocumentArea()
    {
        RECT rc;
        GetClientRect(m_pFrame->m_hMDIClient, &rc);
        return rc;
    }

    bool RootMaximized()
    {
        BOOL bMaximized = FALSE;
        // WM_MDIGETACTIVE fills the BOOL at lParam with whether the active child is maximised.
        SendMessage(m_pFrame->m_hMDIClient, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&bMaximized));
        return bMaximized;
    }
};

TEST_F(PlacementFrameTest, FirstRunOpensInTheMiddleOfTheScreen)
{
    // First run means no user settings file exists, so the test refuses to go on if one does.
    ASSERT_FALSE(std::filesystem::exists(ProgramSettings::UserFile()));
    OpenFrame();
    EXPECT_EQ(Placement().rcNormalPosition, FirstTimeRect(PrimaryWorkArea()));
    EXPECT_EQ(Placement().showCmd, SW_SHOWNORMAL);
}

TEST_F(PlacementFrameTest, PlaceAndMaximizedStateAreKeptAtClose)
{
    OpenFrame();
    // 700 by 500 at (23, 17) gives the normal rect {23, 17, 723, 517}.
    MoveWindow(m_pFrame->m_hWnd, 23, 17, 700, 500, TRUE);
    CloseFrame();
    OpenFrame();
    EXPECT_EQ(Placement().rcNormalPosition, (RECT{23, 17, 723, 517}));
    EXPECT_EQ(Placement().showCmd, SW_SHOWNORMAL);

    // A maximised close keeps the normal rect too, so restoring after the reopen returns to it.
    ShowWindow(m_pFrame->m_hWnd, SW_MAXIMIZE);
    CloseFrame();
    OpenFrame();
    EXPECT_EQ(Placement().showCmd, SW_MAXIMIZE);
    EXPECT_EQ(Placement().rcNormalPosition, (RECT{23, 17, 723, 517}));
    ShowWindow(m_pFrame->m_hWnd, SW_RESTORE);
    EXPECT_EQ(Placement().rcNormalPosition, (RECT{23, 17, 723, 517}));
}

TEST_F(PlacementFrameTest, GarbageSettingsOpenAtTheFirstTimePlace)
{
    WriteText(ProgramSettings::UserFile(), Bytes("window.x=\xff\xfe\0garbage\nwindow.y"));
    OpenFrame();
    EXPECT_EQ(Placement().rcNormalPosition, FirstTimeRect(PrimaryWorkArea()));
    CloseFrame();
    // Closing rewrites the damaged file with a placement that reads back whole.
    EXPECT_TRUE(WindowPlacement::Read(ProgramSettings(ProgramSettings::UserFile())));
}

TEST_F(PlacementFrameTest, NewDocumentFillsTheDocumentArea)
{
    OpenFrame();
    SendMessage(m_pFrame->m_hWnd, WM_COMMAND, ID_FILE_NEW, 0);
    ASSERT_NE(m_pFrame->m_pRootView, nullptr);
    // A new document's root view covers the MDI client area exactly without being maximised.
    EXPECT_EQ(RootRect(), DocumentArea());
    EXPECT_FALSE(RootMaximized());
}

TEST_F(PlacementFrameTest, FileLeavingTheViewToTheSystemFillsTheDocumentArea)
{
    // This example file gives the view no place of its own, so the root view fills the area as it
    // does for a new document.
    OpenFrame({ExamplePath("pid-loop.crv")});
    ASSERT_NE(m_pFrame->m_pRootView, nullptr);
    EXPECT_EQ(RootRect(), DocumentArea());
    EXPECT_FALSE(RootMaximized());
}

TEST_F(PlacementFrameTest, FileWithAPlacedViewKeepsItsPlace)
{
    CModelDoc doc;
    // Rect's last two fields act as width and height here: {30, 20, 300, 200} is expected as {30,
    // 20, 330, 220} inside the MDI client.
    doc.m_rcView = Rect{30, 20, 300, 200};
    const std::string sPath = TempPath("placed-view.crv");
    ASSERT_TRUE(doc.Save(sPath.c_str()).Ok());
    OpenFrame();
    // Answers the open dialog with OK and the path just saved.
    Modal::Push({IDOK, sPath, nullptr});
    SendMessage(m_pFrame->m_hWnd, WM_COMMAND, ID_FILE_OPEN, 0);
    ASSERT_NE(m_pFrame->m_pRootView, nullptr);
    EXPECT_EQ(RootRect(), (RECT{30, 20, 330, 220}));
    std::filesystem::remove(sPath);
}

}  // namespace
