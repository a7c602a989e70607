// The main frame's 目标 menu: the target's place, the connection with its
// state in the status bar, writing, verifying, erasing, starting and stopping
// the open network on the target, and monitoring its live values in the open
// network's scopes. F6 and F7 stay with the local simulation.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/WindowTypes.h"
#include "target/NetworkBundle.h"
#include "target/TargetStatus.h"
#include "windows/TargetLink.h"
#include "app/TargetPlace.h"

class CBlockUnit;
class CDataScope;
class CMainFrame;
class CModelDoc;

class TargetMenu {
public:
    // The message the link announces its events to the frame with.
    static constexpr UINT WM_TARGETEVENTS = WM_USER + 30;

    explicit TargetMenu(CMainFrame& frame);
    ~TargetMenu();

    void OnCommand(unsigned nId);
    void OnEvents();
    // Each item enabled only when it can act, and 监视 checked while on.
    void UpdateItems(HMENU hMenu) const;
    void Disconnect();
    bool IsMonitoring() const { return m_bMonitoring; }

private:
    enum class Link { kNone, kConnecting, kConnected };

    // A scope monitored, by its block, and how many values of a sample are its.
    struct Subscription {
        const CBlockUnit* pBlock;
        size_t nValues;
    };

    void OnSettings();
    void OnConnect();
    void OnWrite();
    void OnVerify();
    void OnErase();
    void OnMonitor();
    void OnDone(const TargetLink::Event& event);
    void OnStatus(const TargetStatus& status);
    void OnSamples(const MonitorBatch& batch);
    void OnLost(const std::string& sWhy);

    // The open network as it would travel; nothing, with the reason said,
    // when it does not compile or check. bPrepare compiles and checks the
    // open document itself first, like F6, its faults to the messages.
    std::optional<NetworkBundle> CheckedBundle(const char* pWhat, bool bPrepare);
    std::optional<std::string> OpenNetworkHash(const char* pWhat);
    bool LocalRunAllows(const char* pWhat);
    // Open editors' texts go into their blocks first, when the user agrees.
    bool StoreScripts(CModelDoc* pDoc);
    void Subscribe();
    std::vector<CDataScope*> OpenScopes() const;
    void EndMonitor();
    void ShowLink(const std::string& sText);
    int Ask(const std::string& sText, unsigned nType) const;

    CMainFrame& m_frame;
    TargetPlace m_place;  // the target connected to
    std::unique_ptr<TargetLink> m_pLink;
    Link m_nLink = Link::kNone;
    TargetStatus m_status;  // as last asked
    bool m_bMonitoring = false;
    std::vector<Subscription> m_vSubscribed;
    std::uint64_t m_nLost = 0;  // samples lost since monitoring began
};
