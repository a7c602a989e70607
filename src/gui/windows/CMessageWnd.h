// The compiler message list docked along the bottom of the main frame.
#pragma once

#include <string>
#include <vector>

#include "platform/CWnd.h"
#include "windows/MessagePlace.h"

class FrameServices;

// One row as stored: the name and text are copied into owned strings, so the caller's buffers need
// not outlive AddMessage.
struct Message {
    std::string m_sBlockName;
    uint32_t m_nLine;
    uint32_t m_nColumn;
    std::string m_sText;
    MessagePlace m_place;
};

class CMessageWnd : public CWnd {
public:
    explicit CMessageWnd(FrameServices* pParent);

    HWND Create();
    void AddMessage(const char* pBlockName, unsigned nLine, unsigned nColumn, const char* pText,
                    const MessagePlace& place = MessagePlace());
    void ClrMessage();
    LRESULT MsgProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;

    HWND m_hListView = nullptr;
    FrameServices* m_pParent;
    // Parallel to the list view's rows, index for index.
    std::vector<Message> m_vMessage;

private:
    void OnCreate();
    void OnDestroy();
    void OnSize();
    LRESULT OnNCHitTest(WPARAM wParam, LPARAM lParam);
    LRESULT OnNotify(LPARAM lParam);
};
