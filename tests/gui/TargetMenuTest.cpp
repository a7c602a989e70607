// The 目标 menu against a real corvane-target on loopback: the settings
// dialog, connecting, writing, verifying, starting, monitoring into a scope
// whose export holds the target's values, refusals, a lost connection, and
// which items can act when.
#include <gtest/gtest.h>

#include <QProcess>
#include <functional>
#include <map>
#include <memory>
#include <sstream>

#include "../target/TargetProcess.h"
#include "FrameFixture.h"
#include "platform/Menus.h"
#include "target/TargetClient.h"
#include "target/TargetKey.h"
#include "windows/BlockWindowTable.h"
#include "windows/BlockWindows.h"
#include "windows/CDataScope.h"
#include "windows/CSourceEditor.h"
#include "windows/Commands.h"
#include "app/CTargetDlg.h"
#include "app/TargetPlace.h"

namespace {

using namespace std::chrono_literals;

constexpr int kTargetMenu = 4;

std::vector<std::string> Lines(const std::string& sText)
{
    std::vector<std::string> vLines;
    std::istringstream in(sText);
    for (std::string sLine; std::getline(in, sLine);) vLines.push_back(sLine);
    return vLines;
}

class TargetMenuTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        m_pTarget = std::make_unique<Target>(
            m_temp, std::vector<std::string>{"--state", State(), "--listen", "127.0.0.1:0", "--no-realtime"});
        m_nPort = m_pTarget->Port();
        ASSERT_NE(m_nPort, 0) << m_pTarget->Err();
        m_sNetwork = CopyOfExample("pid-loop.crv");
        StartFrame({m_sNetwork});
    }

    std::string State() const { return m_temp.Path() + "/state"; }
    std::string Name() const { return "127.0.0.1:" + std::to_string(m_nPort); }

    // The user's answers to the settings dialog: the fields, then OK.
    void Configure(const std::string& sAddress, const std::string& sPort, const std::string& sKey)
    {
        Modal::Push({0, "", [=](HWND hDlg) {
                         SetDlgItemText(hDlg, CTargetDlg::IDC_TARGET_ADDRESS, sAddress.c_str());
                         SetDlgItemText(hDlg, CTargetDlg::IDC_TARGET_PORT, sPort.c_str());
                         SetDlgItemText(hDlg, CTargetDlg::IDC_TARGET_KEY, sKey.c_str());
                         SendMessage(hDlg, WM_COMMAND, IDOK, 0);
                     }});
        Command(ID_TARGET_SETTINGS);
    }

    // Serves the frame's events until done says so or a minute passes.
    bool ServeUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 1200 && !done(); i++) {
            std::this_thread::sleep_for(50ms);
            QApplication::processEvents();
        }
        return done();
    }

    std::string LinkText() { return StatusBar_GetText(m_pFrame->m_hStatusBar, 2); }

    bool LinkSays(const std::string& sText)
    {
        return ServeUntil([&] { return LinkText().find(sText) != std::string::npos; });
    }

    bool BoxSays(const std::string& sText)
    {
        return ServeUntil([&] {
            for (const std::string& sBox : Boxes())
                if (sBox.find(sText) != std::string::npos) return true;
            return false;
        });
    }

    void Connect()
    {
        Configure("127.0.0.1", std::to_string(m_nPort), State() + "/key");
        Command(ID_TARGET_CONNECT);
        ASSERT_TRUE(LinkSays("目标: " + Name() + " 空 · p99 迟滞 ")) << LinkText();
    }

    // Written and started, as the status shows it.
    void WriteAndStart()
    {
        Command(ID_TARGET_WRITE);
        ASSERT_TRUE(LinkSays(" 停止 · ")) << LinkText() << " " << ::testing::PrintToString(Boxes());
        Command(ID_TARGET_START);
        ASSERT_TRUE(LinkSays(" 运行中 · ")) << LinkText();
    }

    CBlockUnit* Plant()
    {
        for (CBlockUnit* pBlock : RootDoc()->m_lBlockLst)
            if (pBlock->m_sName == "Plant") return pBlock;
        return nullptr;
    }

    // Which of the target menu's items can act, by command, as the menu shows
    // them when it opens.
    std::map<unsigned, bool> Enabled()
    {
        SendMessage(m_pFrame->m_hWnd, WM_INITMENUPOPUP, 0, kTargetMenu);
        HMENU hMenu = GetSubMenu(m_pFrame->m_hMenu, kTargetMenu);
        std::map<unsigned, bool> mEnabled;
        for (int nPos = 0; nPos < GetMenuItemCount(hMenu); nPos++)
            if (GetMenuItemID(hMenu, nPos) > 0) mEnabled[GetMenuItemID(hMenu, nPos)] = IsMenuItemEnabled(hMenu, nPos);
        return mEnabled;
    }

    bool MonitorChecked()
    {
        Enabled();
        HMENU hMenu = GetSubMenu(m_pFrame->m_hMenu, kTargetMenu);
        for (int nPos = 0; nPos < GetMenuItemCount(hMenu); nPos++)
            if (GetMenuItemID(hMenu, nPos) == ID_TARGET_MONITOR) return IsMenuItemChecked(hMenu, nPos);
        return false;
    }

    static std::map<unsigned, bool> Expected(bool bConnected, bool bRunning)
    {
        return {{ID_TARGET_CONNECT, !bConnected},          {ID_TARGET_DISCONNECT, bConnected},
                {ID_TARGET_ERASE, bConnected},             {ID_TARGET_WRITE, bConnected},
                {ID_TARGET_VERIFY, bConnected},            {ID_TARGET_START, bConnected && !bRunning},
                {ID_TARGET_STOP, bConnected && bRunning},  {ID_TARGET_MONITOR, bConnected},
                {ID_TARGET_SETTINGS, true}};
    }

    // What corvane-sim run writes as CSV rows for the probes, by their TIME.
    std::map<std::string, std::string> ToolRows(double dLength)
    {
        QProcess sim;
        sim.start(CORVANE_SIM, {"run", QString::fromStdString(m_sNetwork), "--quiet", "--csv", "-", "--probe",
                                "Plant.u", "--probe", "Plant.y", "--length", QString::number(dLength)});
        if (!sim.waitForFinished(120000) || sim.exitStatus() != QProcess::NormalExit || sim.exitCode() != 0) {
            ADD_FAILURE() << "corvane-sim run failed: " << sim.readAllStandardError().toStdString();
            return {};
        }
        std::map<std::string, std::string> mRows;
        for (const std::string& sRow : Lines(sim.readAllStandardOutput().toStdString()))
            mRows[sRow.substr(0, sRow.find(','))] = sRow;
        return mRows;
    }

    TempFolder m_temp;
    std::unique_ptr<Target> m_pTarget;
    std::uint16_t m_nPort = 0;
    std::string m_sNetwork;
};

// The whole way: configure, connect, write, verify, start, monitor the
// plant's scope, export it, and find each exported row, character for
// character, in corvane-sim's run of the same file at the same TIME.
TEST_F(TargetMenuTest, MonitoredScopeExportsTheTargetsValuesOfThoseCycles)
{
    EXPECT_EQ(Enabled(), Expected(false, false));
    Connect();
    EXPECT_EQ(TargetPlace::Kept(ProgramSettings(ProgramSettings::UserFile())).Name(), Name());
    EXPECT_EQ(Enabled(), Expected(true, false));
    WriteAndStart();
    EXPECT_EQ(Enabled(), Expected(true, true));
    Command(ID_TARGET_VERIFY);
    ASSERT_TRUE(BoxSays("目标: 目标中存储的正是打开的网络。")) << ::testing::PrintToString(Boxes());

    OpenBlockScope(Plant());
    CDataScope* pScope = BlockWindowsOpen().Scope(Plant());
    ASSERT_NE(pScope, nullptr);
    Command(ID_TARGET_MONITOR);
    EXPECT_TRUE(MonitorChecked());
    ASSERT_TRUE(ServeUntil([&] { return pScope->m_vTime.size() >= 100; })) << pScope->m_vTime.size();
    EXPECT_NE(GetWindowTextString(pScope->m_hWnd).find("目标监视"), std::string::npos);
    Command(ID_TARGET_MONITOR);
    EXPECT_FALSE(MonitorChecked());
    EXPECT_EQ(GetWindowTextString(pScope->m_hWnd), "Plant - 示波器");

    const std::string sPath = TempPath("target-scope.csv");
    Modal::Push({0, sPath, {}});
    SendMessage(pScope->m_hWnd, WM_COMMAND, ID_EXPORT_DATA, 0);
    std::vector<std::string> vScope = Lines(ReadAll(sPath));
    ASSERT_GT(vScope.size(), 100u);
    EXPECT_EQ(vScope.front(), "time,u,y");
    vScope.erase(vScope.begin());
    const double dLast = std::stod(vScope.back().substr(0, vScope.back().find(',')));
    const std::map<std::string, std::string> mTool = ToolRows(dLast + 0.01);
    for (const std::string& sRow : vScope) {
        auto it = mTool.find(sRow.substr(0, sRow.find(',')));
        ASSERT_NE(it, mTool.end()) << sRow;
        ASSERT_EQ(sRow, it->second);
    }

    Command(ID_TARGET_DISCONNECT);
    EXPECT_EQ(LinkText(), "目标: 未连接");
    EXPECT_EQ(Enabled(), Expected(false, false));
}

// A scope opened while monitoring joins in; F6 waits until the monitor
// stops, and then the scope shows the local run again.
TEST_F(TargetMenuTest, AScopeOpenedWhileMonitoringJoinsAndReturnsToLocalRunsAfter)
{
    Connect();
    WriteAndStart();
    Command(ID_TARGET_MONITOR);
    ASSERT_TRUE(MonitorChecked());
    OpenBlockScope(Plant());
    CDataScope* pScope = BlockWindowsOpen().Scope(Plant());
    ASSERT_TRUE(ServeUntil([&] { return pScope->m_vTime.size() >= 10; })) << pScope->m_vTime.size();
    EXPECT_GT(pScope->m_vTime.front(), 0.0);
    EXPECT_EQ(GetWindowTextString(pScope->m_hWnd), "Plant - 示波器 · 目标监视");

    Command(ID_START);
    EXPECT_FALSE(g_bRun);
    EXPECT_EQ(Status(), "Not started: the scopes monitor the target (目标 → 监视)");

    Command(ID_TARGET_MONITOR);
    Command(ID_START);
    RootDoc()->WaitForWorker();
    ASSERT_FALSE(pScope->m_vTime.empty());
    EXPECT_EQ(pScope->m_vTime.front(), 0.0);
    EXPECT_NEAR(static_cast<double>(pScope->m_vTime.size()), 1001.0, 1.0);  // the local ten seconds
}

TEST_F(TargetMenuTest, SettingsDialogRefusesAnAddressOrPortOnItsField)
{
    struct Case {
        const char* pName;
        const char* pAddress;
        const char* pPort;
        int nRefusedField;  // 0: taken
    } cases[] = {
        {"no address", "", "7350", CTargetDlg::IDC_TARGET_ADDRESS},
        {"a space in the address", "10.0.0.1 x", "7350", CTargetDlg::IDC_TARGET_ADDRESS},
        {"port zero", "10.0.0.1", "0", CTargetDlg::IDC_TARGET_PORT},
        {"port past 65535", "10.0.0.1", "65536", CTargetDlg::IDC_TARGET_PORT},
        {"port not a number", "10.0.0.1", "73x", CTargetDlg::IDC_TARGET_PORT},
        {"host name and port", "target.local", "7351", 0},
    };
    for (const Case& c : cases) {
        Modal::Reset();
        Modal::Script();
        HWND hFocus = nullptr, hRefused = nullptr;
        Modal::Push({0, "", [&](HWND hDlg) {
                         SetDlgItemText(hDlg, CTargetDlg::IDC_TARGET_ADDRESS, c.pAddress);
                         SetDlgItemText(hDlg, CTargetDlg::IDC_TARGET_PORT, c.pPort);
                         SetDlgItemText(hDlg, CTargetDlg::IDC_TARGET_KEY, "/nowhere/key");
                         SendMessage(hDlg, WM_COMMAND, IDOK, 0);
                         hFocus = hDlg->focusWidget();
                         if (c.nRefusedField) hRefused = GetDlgItem(hDlg, c.nRefusedField);
                     }});
        Command(ID_TARGET_SETTINGS);
        const TargetPlace kept = TargetPlace::Kept(ProgramSettings(ProgramSettings::UserFile()));
        if (c.nRefusedField) {
            EXPECT_EQ(Boxes().size(), 1u) << c.pName;
            EXPECT_EQ(hFocus, hRefused) << c.pName;
            EXPECT_EQ(kept.Name(), "127.0.0.1:7350") << c.pName;
            continue;
        }
        EXPECT_TRUE(Boxes().empty()) << c.pName;
        EXPECT_EQ(kept.Name(), std::string(c.pAddress) + ":" + c.pPort) << c.pName;
        EXPECT_EQ(kept.sKeyFile, "/nowhere/key") << c.pName;
    }
}

// 浏览… names the key file in its field; the key's bytes are never shown.
TEST_F(TargetMenuTest, BrowseNamesTheKeyFileChosen)
{
    const std::string sKey = State() + "/key";
    std::string sShown;
    Modal::Push({0, "", [&](HWND hDlg) {
                     SendMessage(hDlg, WM_COMMAND, CTargetDlg::IDC_TARGET_BROWSE, 0);
                     sShown = GetDlgItemText(hDlg, CTargetDlg::IDC_TARGET_KEY);
                     SendMessage(hDlg, WM_COMMAND, IDOK, 0);
                 }});
    Modal::Push({0, sKey, {}});
    Command(ID_TARGET_SETTINGS);
    ASSERT_EQ(Modal::Log().size(), 2u);
    EXPECT_EQ(Modal::Log()[1].nKind, Modal::Kind::OpenFile);
    EXPECT_EQ(sShown, sKey);
    EXPECT_EQ(TargetPlace::Kept(ProgramSettings(ProgramSettings::UserFile())).sKeyFile, sKey);
}

// The network written is the one in memory: an open editor's text goes into
// its block first, when the user agrees, and nothing is written otherwise.
TEST_F(TargetMenuTest, WriteStoresOpenEditorsTextsWhenAgreed)
{
    Connect();
    OpenBlockEditor(Plant());
    CSourceEditor* pEditor = BlockWindowsOpen().Editor(Plant());
    ASSERT_NE(pEditor, nullptr);
    const std::string sEdited = GetWindowTextString(pEditor->m_hEdit) + "\n";
    SetWindowText(pEditor->m_hEdit, sEdited.c_str());
    const std::string sQuestion = "目标: 编辑器中有未存入模块的脚本。存入模块后写入吗?";

    Modal::Push({IDNO, "", {}});
    Command(ID_TARGET_WRITE);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{sQuestion}));
    EXPECT_NE(Plant()->m_sScript, sEdited);

    Modal::Push({IDYES, "", {}});
    Command(ID_TARGET_WRITE);
    EXPECT_EQ(Plant()->m_sScript, sEdited);
    ASSERT_TRUE(LinkSays(" 停止 · ")) << LinkText();
    Command(ID_TARGET_VERIFY);
    EXPECT_TRUE(BoxSays("目标: 目标中存储的正是打开的网络。")) << ::testing::PrintToString(Boxes());
}

// No target at the port, a key that cannot be read or a wrong key: a box
// says why and the menu is ready to connect again.
TEST_F(TargetMenuTest, AFailedConnectSaysWhy)
{
    struct Case {
        const char* pName;
        std::string sPort;
        std::string sKey;
        const char* pSays;
    } cases[] = {
        {"nothing listening", "1", State() + "/key", "无法连接目标 127.0.0.1:1: "},
        {"no key file", std::to_string(m_nPort), State() + "/none", "无法连接目标 "},
        {"wrong key", std::to_string(m_nPort), m_temp.Path() + "/other-key", "wrong key"},
    };
    TargetKey other;
    ASSERT_EQ(other.Create(m_temp.Path() + "/other-key"), "");
    for (const Case& c : cases) {
        Modal::Reset();
        Modal::Script();
        Configure("127.0.0.1", c.sPort, c.sKey);
        Command(ID_TARGET_CONNECT);
        EXPECT_TRUE(BoxSays(c.pSays)) << c.pName << ": " << ::testing::PrintToString(Boxes());
        EXPECT_EQ(LinkText(), "目标: 未连接") << c.pName;
        EXPECT_EQ(Enabled(), Expected(false, false)) << c.pName;
    }
}

// Writing over a running network asks first; no leaves it running, yes stops
// it and writes. Another client holding the writer role makes a write busy.
TEST_F(TargetMenuTest, WriteAsksWhileRunningAndSaysTheTargetsRefusal)
{
    Connect();
    WriteAndStart();
    Modal::Push({IDNO, "", {}});
    Command(ID_TARGET_WRITE);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"目标: 目标正在运行。先停止再写入吗?"}));
    Modal::Push({IDYES, "", {}});
    Command(ID_TARGET_WRITE);
    EXPECT_TRUE(LinkSays(" 停止 · ")) << LinkText();

    Command(ID_TARGET_DISCONNECT);
    TargetClient other;
    TargetKey key;
    ASSERT_EQ(key.Load(State() + "/key"), "");
    ASSERT_EQ(other.Connect("127.0.0.1", m_nPort, key, 5s), "");
    // Takes the writer role once the target has let the frame's go.
    ASSERT_TRUE(ServeUntil([&] { return other.Erase().empty(); }));
    Command(ID_TARGET_CONNECT);
    ASSERT_TRUE(LinkSays(" 空 · ")) << LinkText();
    Command(ID_TARGET_WRITE);
    EXPECT_TRUE(BoxSays("目标: 写入失败: target refused: busy")) << ::testing::PrintToString(Boxes());
}

// The target gone: the status bar says so as soon as the link notices, and
// connecting is possible again.
TEST_F(TargetMenuTest, ALostConnectionShowsInTheStatusBar)
{
    Connect();
    m_pTarget->StopWith(SIGKILL);
    EXPECT_TRUE(LinkSays("目标: 连接中断: ")) << LinkText();
    EXPECT_EQ(Enabled(), Expected(false, false));
    EXPECT_TRUE(Boxes().empty());
}

// A run that fails on the target shows its state and reason in the status bar.
TEST_F(TargetMenuTest, AFailedRunShowsItsReasonInTheStatusBar)
{
    Connect();
    Plant()->m_sScript = "module [y] = Plant(u)\n{\n    y = u;\n    if (TIME > 0.1) y = missing;\n}\n";
    WriteAndStart();
    EXPECT_TRUE(LinkSays(" 故障 · p99 迟滞 ")) << LinkText();
    EXPECT_NE(LinkText().find(" · Plant:4:31: Error: Variable 'missing' not defined at simulated time 0.101 s."),
              std::string::npos)
        << LinkText();
}

// Monitoring needs the open network running on the target.
TEST_F(TargetMenuTest, MonitorRefusesATargetNotRunningThisNetwork)
{
    Connect();
    Command(ID_TARGET_MONITOR);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"目标: 未监视: 目标没有在运行。"}));
    WriteAndStart();
    Plant()->m_sScript += "\n";
    Command(ID_TARGET_MONITOR);
    EXPECT_EQ(Boxes().back(), "目标: 未监视: 目标运行的网络与打开的网络不同; 先写入并启动它。");
    EXPECT_FALSE(MonitorChecked());
}

}  // namespace
