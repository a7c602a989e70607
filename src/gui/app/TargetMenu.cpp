/*
 * Drives a remote target from the Target menu through one TargetLink, whose state m_nLink goes
 * from none to connecting to connected. It offers the settings dialog and commands that write,
 * verify, erase, start, stop or monitor the root document's network. The link is made to post
 * WM_TARGETEVENTS to the frame window, and OnEvents drains its queued events. Those events move
 * the link state, refresh the status text and feed monitored samples into the open scopes, matched
 * by the order in m_vSubscribed.
 */
#include "app/TargetMenu.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "script/RunFlag.h"
#include "model/CBlockUnit.h"
#include "model/CModelDoc.h"
#include "target/NetworkHash.h"
#include "platform/afx.h"
#include "windows/BlockWindowTable.h"
#include "windows/BlockWindows.h"
#include "windows/CDataScope.h"
#include "windows/CModelView.h"
#include "windows/Commands.h"
#include "app/CMainFrame.h"
#include "app/CTargetDlg.h"
#include "app/resources/ResourceTables.h"

namespace {

const char kCaption[] = "目标";
// Index of the status bar part that ShowLink writes.
constexpr int kStatusPart = 2;

const char* StateName(TargetStatus::State nState)
{
    switch (nState) {
    case TargetStatus::EMPTY: return "空";
    case TargetStatus::STOPPED: return "停止";
    case TargetStatus::RUNNING: return "运行中";
    case TargetStatus::FAILED: return "故障";
    }
    // Reached only for a value outside the four named states.
    return "?";
}

// "目标: 127.0.0.1:7350 运行中 · p99 迟滞 38 µs · 超时 0", then what the
// target's own options add: compiled C, its I/O channel, its last failure.
std::string StatusText(const TargetPlace& place, const TargetStatus& status)
{
    char szTiming[96];
    // Lateness comes in seconds and is shown in microseconds, so 3.8e-5 s prints as 38.
    std::snprintf(szTiming, sizeof szTiming, " · p99 迟滞 %.0f µs · 超时 %llu", status.dLatenessP99 * 1e6,
                  static_cast<unsigned long long>(status.nOverruns));
    std::string sText = "目标: " + place.Name() + " " + StateName(status.nState) + szTiming;
    if (status.bNative) sText += " · C 代码";
    // The I/O part appears only when some counter is nonzero, so a target that moved no I/O adds
    // nothing.
    if (status.nIoReceived + status.nIoSent + status.nIoDropped != 0)
        sText += " · I/O 收 " + std::to_string(status.nIoReceived) + " 发 " + std::to_string(status.nIoSent) +
                 " 丢 " + std::to_string(status.nIoDropped);
    // Of a long failure report the bar has room for the first line.
    if (!status.sFailure.empty()) sText += " · " + status.sFailure.substr(0, status.sFailure.find('\n'));
    return sText;
}

const char* CommandName(TargetLink::Command nCommand)
{
    switch (nCommand) {
    case TargetLink::Command::kConnect: return "连接";
    case TargetLink::Command::kWrite: return "写入";
    case TargetLink::Command::kVerify: return "效验";
    case TargetLink::Command::kErase: return "擦除";
    case TargetLink::Command::kStart: return "启动目标";
    case TargetLink::Command::kStop: return "停止目标";
    case TargetLink::Command::kMonitor: return "监视";
    }
    return "?";
}

// A sample about every 10 ms of TIME, as a local run feeds its scopes.
std::uint32_t SampleEvery(double dStep)
{
    constexpr double kSamplePeriod = 0.01;
    if (!(dStep > 0) || dStep >= kSamplePeriod) return 1;
    // Rounds to the nearest whole count of steps: a step of 0.001 gives 10 and 0.003 gives 3.
    // Zero, negative or NaN steps, and steps of 10 ms or more, take every sample.
    return static_cast<std::uint32_t>(std::lround(kSamplePeriod / dStep));
}

void CollectScopes(const CModelDoc& doc, std::vector<CDataScope*>& vScopes)
{
    // Walks depth first in block-list order, with a block's own scope before the scopes inside its
    // subsystem. Subscribe and OnStatus rely on this order.
    for (const CBlockUnit* pBlock : doc.m_lBlockLst) {
        if (CDataScope* pScope = BlockWindowsOpen().Scope(pBlock)) vScopes.push_back(pScope);
        if (pBlock->m_pSubDoc) CollectScopes(*pBlock->m_pSubDoc, vScopes);
    }
}

}  // namespace

TargetMenu::TargetMenu(CMainFrame& frame) : m_frame(frame) {}

TargetMenu::~TargetMenu() = default;

void TargetMenu::OnCommand(unsigned nId)
{
    // Settings, connect and disconnect act in any link state, because each of those methods guards
    // itself.
    switch (nId) {
    case ID_TARGET_SETTINGS: OnSettings(); return;
    case ID_TARGET_CONNECT: OnConnect(); return;
    case ID_TARGET_DISCONNECT: Disconnect(); return;
    default: break;
    }
    // The remaining commands need a finished connection, even when one arrives while its item is
    // grayed.
    if (m_nLink != Link::kConnected) return;
    switch (nId) {
    case ID_TARGET_WRITE: OnWrite(); break;
    case ID_TARGET_VERIFY: OnVerify(); break;
    case ID_TARGET_ERASE: OnErase(); break;
    case ID_TARGET_START: m_pLink->Start(); break;
    case ID_TARGET_STOP: m_pLink->Stop(); break;
    case ID_TARGET_MONITOR: OnMonitor(); break;
    default: break;
    }
}

void TargetMenu::UpdateItems(HMENU hMenu) const
{
    const bool bConnected = m_nLink == Link::kConnected;
    const bool bRunning = bConnected && m_status.nState == TargetStatus::RUNNING;
    auto Enable = [hMenu](unsigned nId, bool bCan) {
        EnableMenuItem(hMenu, nId, MF_BYCOMMAND | (bCan ? MF_ENABLED : MF_GRAYED));
    };
    // Connect is grayed while a connection is being made, so a second one cannot start before the
    // first ends.
    Enable(ID_TARGET_CONNECT, m_nLink == Link::kNone);
    for (unsigned nId : {ID_TARGET_DISCONNECT, ID_TARGET_WRITE, ID_TARGET_VERIFY, ID_TARGET_ERASE, ID_TARGET_MONITOR})
        Enable(nId, bConnected);
    Enable(ID_TARGET_START, bConnected && !bRunning);
    Enable(ID_TARGET_STOP, bRunning);
    CheckMenuItem(hMenu, ID_TARGET_MONITOR, MF_BYCOMMAND | (m_bMonitoring ? MF_CHECKED : MF_UNCHECKED));
}

void TargetMenu::OnSettings()
{
    // The dialog starts from the place kept in the settings, not from the m_place of a live
    // connection.
    CTargetDlg* pDlg = new CTargetDlg(TargetPlace::Kept(m_frame.m_settings));
    DialogBoxParam(GetModuleHandle(nullptr), IDD_TARGET, m_frame.m_hWnd, _WndProc, 0);
    const bool bAccepted = pDlg->m_bAccepted;
    const TargetPlace place = pDlg->m_place;
    delete pDlg;
    // A cancelled dialog changes neither the settings nor the file.
    if (!bAccepted) return;
    // A new place takes effect at the next connect; a live link keeps the address it was made
    // with.
    place.Keep(m_frame.m_settings);
    std::string sWhy;
    if (!m_frame.m_settings.Save(&sWhy))
        Ask("目标配置未能保存到 '" + m_frame.m_settings.Path() + "': " + sWhy, MB_OK | MB_ICONERROR);
}

void TargetMenu::OnConnect()
{
    if (m_nLink != Link::kNone) return;
    m_place = TargetPlace::Kept(m_frame.m_settings);
    // An empty key-file name stops the connect before any link is made.
    if (m_place.sKeyFile.empty()) {
        Ask("还没有密钥文件: 请先在 目标配置 中选择目标的密钥文件。", MB_OK | MB_ICONWARNING);
        return;
    }
    // The status of an earlier connection is cleared, so the menu items and the status text do not
    // act on it.
    m_status = TargetStatus{};
    m_pLink = std::make_unique<TargetLink>(m_frame.m_hWnd, WM_TARGETEVENTS);
    m_pLink->Connect(m_place.sAddress, m_place.nPort, m_place.sKeyFile);
    // The link stays in kConnecting until OnDone reports the connect command's result.
    m_nLink = Link::kConnecting;
    ShowLink("目标: 正在连接 " + m_place.Name() + "…");
}

void TargetMenu::Disconnect()
{
    if (m_nLink == Link::kNone) return;
    // Monitoring ends first, so its empty monitor command still reaches the link before the link
    // is destroyed.
    EndMonitor();
    m_pLink.reset();
    m_nLink = Link::kNone;
    ShowLink("目标: 未连接");
}

void TargetMenu::OnWrite()
{
    CModelView* pView = m_frame.m_pRootView;
    // Scripts left unsaved in editors must be stored into their blocks first, or the write is
    // given up.
    if (!pView || !StoreScripts(pView->m_pDocument)) return;
    std::optional<NetworkBundle> bundle = CheckedBundle("写入", true);
    if (!bundle) return;
    bool bStopFirst = false;
    // Goes by the last status reported; the answer travels with the write as bStopFirst.
    if (m_status.nState == TargetStatus::RUNNING) {
        if (Ask("目标正在运行。先停止再写入吗?", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
        bStopFirst = true;
    }
    // The connection may have gone while a box waited for the user.
    if (m_pLink) m_pLink->Write(std::move(*bundle), bStopFirst);
}

void TargetMenu::OnVerify()
{
    const std::optional<std::string> sHash = OpenNetworkHash("效验");
    // m_pLink is checked again because a box in CheckedBundle may have waited while the link was
    // lost.
    if (sHash && m_pLink) m_pLink->Verify(*sHash);
}

void TargetMenu::OnErase()
{
    // The link is checked after the answer, since it may be gone by then.
    if (Ask("擦除目标中存储的网络吗?", MB_YESNO | MB_ICONQUESTION) == IDYES && m_pLink) m_pLink->Erase();
}

// The target's values go to the scopes only while it runs this very network.
void TargetMenu::OnMonitor()
{
    if (m_bMonitoring) {
        EndMonitor();
        return;
    }
    const std::optional<std::string> sHash = OpenNetworkHash("监视");
    if (!sHash || !m_pLink) return;
    // The hash of the network as it is open now must equal the one the last status reported
    // running, so scopes never get values of another network.
    if (m_status.nState != TargetStatus::RUNNING || m_status.sHash != *sHash) {
        Ask(m_status.nState != TargetStatus::RUNNING ? "未监视: 目标没有在运行。"
                                                     : "未监视: 目标运行的网络与打开的网络不同; 先写入并启动它。",
            MB_OK | MB_ICONWARNING);
        return;
    }
    m_bMonitoring = true;
    // The count of lost samples starts over with each monitoring session.
    m_nLost = 0;
    // Every open scope is reloaded before any target sample can reach it.
    for (CDataScope* pScope : OpenScopes()) pScope->Reload();
    Subscribe();
}

// One monitor command carries every open scope's probes; the order of the
// subscriptions is the order of a sample's values.
void TargetMenu::Subscribe()
{
    std::vector<std::string> vProbes;
    // Rebuilt from scratch, so a resubscription after a scope opened or closed replaces the whole
    // set.
    m_vSubscribed.clear();
    for (CDataScope* pScope : OpenScopes()) {
        const std::vector<std::string> vPaths = pScope->ProbePaths();
        vProbes.insert(vProbes.end(), vPaths.begin(), vPaths.end());
        // Keeps how many of a sample's values belong to this scope. With scopes of 2 and 3 probes,
        // the first takes values 0-1 and the second takes 2-4.
        m_vSubscribed.push_back({pScope->m_pBlock, vPaths.size()});
        pScope->ShowMonitored(true, m_nLost);
    }
    // The sampling interval comes from the step in the last status.
    m_pLink->Monitor(vProbes, SampleEvery(m_status.dStep));
}

std::vector<CDataScope*> TargetMenu::OpenScopes() const
{
    std::vector<CDataScope*> vScopes;
    if (m_frame.m_pRootView) CollectScopes(*m_frame.m_pRootView->m_pDocument, vScopes);
    return vScopes;
}

void TargetMenu::EndMonitor()
{
    if (!m_bMonitoring) return;
    m_bMonitoring = false;
    m_vSubscribed.clear();
    for (CDataScope* pScope : OpenScopes()) pScope->ShowMonitored(false, 0);
    if (m_pLink) m_pLink->Monitor({}, 1);
}

void TargetMenu::OnEvents()
{
    if (!m_pLink) return;
    for (const TargetLink::Event& event : m_pLink->TakeEvents()) {
        // An event may have ended the link.
        if (!m_pLink) return;
        switch (event.nKind) {
        case TargetLink::Event::Kind::kDone: OnDone(event); break;
        case TargetLink::Event::Kind::kStatus: OnStatus(event.status); break;
        case TargetLink::Event::Kind::kSamples: OnSamples(event.batch); break;
        case TargetLink::Event::Kind::kLost: OnLost(event.sWhy); break;
        }
    }
}

void TargetMenu::OnDone(const TargetLink::Event& event)
{
    // A failed connect drops the link entirely, so Connect is offered again.
    if (event.nCommand == TargetLink::Command::kConnect && !event.sWhy.empty()) {
        m_pLink.reset();
        m_nLink = Link::kNone;
        ShowLink("目标: 未连接");
        Ask("无法连接目标 " + m_place.Name() + ": " + event.sWhy, MB_OK | MB_ICONERROR);
        return;
    }
    if (event.nCommand == TargetLink::Command::kConnect) {
        m_nLink = Link::kConnected;
        ShowLink("目标: " + m_place.Name() + " 已连接");
        return;
    }
    // Any other failed command is reported; a failed monitor command also ends monitoring, so the
    // scopes stop showing the target.
    if (!event.sWhy.empty()) {
        if (event.nCommand == TargetLink::Command::kMonitor) EndMonitor();
        Ask(std::string(CommandName(event.nCommand)) + "失败: " + event.sWhy, MB_OK | MB_ICONERROR);
        return;
    }
    // Successful commands other than verify need no box.
    if (event.nCommand != TargetLink::Command::kVerify) return;
    // An empty stored hash means the target holds no network.
    const char* pText = event.bEqual                 ? "目标中存储的正是打开的网络。"
                        : event.sStoredHash.empty() ? "目标中没有网络。"
                                                     : "目标中存储的网络与打开的网络不同。";
    Ask(pText, MB_OK | (event.bEqual ? MB_ICONINFORMATION : MB_ICONWARNING));
}

// A scope opened or closed while monitoring changes what the target sends.
void TargetMenu::OnStatus(const TargetStatus& status)
{
    // Every status replaces the last one and rewrites the status bar text, whether or not
    // monitoring is on.
    m_status = status;
    ShowLink(StatusText(m_place, status));
    if (!m_bMonitoring) return;
    const std::vector<CDataScope*> vScopes = OpenScopes();
    bool bSame = vScopes.size() == m_vSubscribed.size();
    // Compares the open scopes with the subscriptions by block, in order. A change in their count
    // or their order sends a new monitor command.
    for (size_t i = 0; bSame && i < vScopes.size(); ++i) bSame = vScopes[i]->m_pBlock == m_vSubscribed[i].pBlock;
    if (!bSame) Subscribe();
}

// A sample of another set of probes, sent before the last monitor command
// took effect, fits no subscription and is left out.
void TargetMenu::OnSamples(const MonitorBatch& batch)
{
    if (!m_bMonitoring) return;
    size_t nValues = 0;
    // A sample fits only if it has exactly as many values as all subscriptions together.
    for (const Subscription& subscription : m_vSubscribed) nValues += subscription.nValues;
    for (const MonitorSample& sample : batch.vSamples) {
        if (sample.vValues.size() != nValues) continue;
        size_t nFirst = 0;
        for (const Subscription& subscription : m_vSubscribed) {
            // A scope closed since subscribing gets nothing, but its share of the values is still
            // stepped over.
            if (CDataScope* pScope = BlockWindowsOpen().Scope(subscription.pBlock))
                pScope->AppendSample(sample.dTime, sample.vValues.data() + nFirst, subscription.nValues);
            nFirst += subscription.nValues;
        }
    }
    if (batch.nLost == 0) return;
    m_nLost += batch.nLost;
    // Every open scope shows the running total of samples the target reported lost.
    for (CDataScope* pScope : OpenScopes()) pScope->ShowMonitored(true, m_nLost);
}

void TargetMenu::OnLost(const std::string& sWhy)
{
    // Monitoring ends before the link is dropped, and the status bar keeps the reason.
    EndMonitor();
    m_pLink.reset();
    m_nLink = Link::kNone;
    ShowLink("目标: 连接中断: " + sWhy);
}

std::optional<NetworkBundle> TargetMenu::CheckedBundle(const char* pWhat, bool bPrepare)
{
    // Refuses while a local run is going or when there is no root view, so pView below is never
    // null.
    if (!LocalRunAllows(pWhat)) return std::nullopt;
    CModelView* pView = m_frame.m_pRootView;
    // Only a write prepares the network to run; verify and monitor read it as it stands.
    std::string sWhy = bPrepare ? pView->PrepareToRun() : "";
    NetworkBundle bundle;
    // The folder of the document's file, or empty for a document never saved, is handed to
    // ReadBundle.
    const std::string sFolder =
        m_frame.m_sFileName.empty() ? "" : std::filesystem::path(m_frame.m_sFileName).parent_path().string();
    if (sWhy.empty() && ReadBundle(*pView->m_pDocument, sFolder, bundle, sWhy)) return bundle;
    // Reached with the reason from PrepareToRun or from ReadBundle.
    Ask(std::string("未") + pWhat + ": " + sWhy, MB_OK | MB_ICONERROR);
    return std::nullopt;
}

std::optional<std::string> TargetMenu::OpenNetworkHash(const char* pWhat)
{
    std::optional<NetworkBundle> bundle = CheckedBundle(pWhat, false);
    if (!bundle) return std::nullopt;
    std::string sHash, sWhy;
    if (BundleHash(*bundle, sHash, sWhy)) return sHash;
    Ask(std::string("未") + pWhat + ": " + sWhy, MB_OK | MB_ICONERROR);
    return std::nullopt;
}

// Compiling for the target would pull the network from under a local run.
bool TargetMenu::LocalRunAllows(const char* pWhat)
{
    if (!m_frame.m_pRootView) return false;
    if (!g_bRun) return true;
    Ask(std::string("未") + pWhat + ": 本地仿真正在运行; 先中止它 (F7)。", MB_OK | MB_ICONWARNING);
    return false;
}

bool TargetMenu::StoreScripts(CModelDoc* pDoc)
{
    // Without unsaved scripts the write goes on at once; with them, only a yes stores them and
    // goes on.
    if (!HasUnsavedScripts(pDoc)) return true;
    if (Ask("编辑器中有未存入模块的脚本。存入模块后写入吗?", MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
    SaveScripts(pDoc);
    return true;
}

void TargetMenu::ShowLink(const std::string& sText)
{
    StatusBar_SetText(m_frame.m_hStatusBar, kStatusPart, sText.c_str());
}

int TargetMenu::Ask(const std::string& sText, unsigned nType) const
{
    // Every box of the menu is owned by the frame and carries the one caption; the pressed button
    // comes back.
    return MessageBox(m_frame.m_hWnd, sText.c_str(), kCaption, nType);
}
