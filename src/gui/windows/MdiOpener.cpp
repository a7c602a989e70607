#include "windows/MdiOpener.h"

#include "platform/Window.h"

namespace {

HWND ActiveChild(HWND hMDIClient, BOOL* pMaximized)
{
    return reinterpret_cast<HWND>(SendMessage(hMDIClient, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(pMaximized)));
}

}  // namespace

MdiOpener::MdiOpener(HWND hMDIClient) : m_hMDIClient(hMDIClient)
{
    BOOL bMaximized = FALSE;
    m_hOpener = ActiveChild(hMDIClient, &bMaximized);
    m_bMaximized = bMaximized;
}

UINT MdiOpener::MaximizedStyle() const { return m_bMaximized ? UINT(WS_MAXIMIZE) : 0u; }

void MdiOpener::ReturnFocus(HWND hClosing) const
{
    if (!m_hOpener || m_hOpener == hClosing || !IsWindow(m_hOpener)) return;
    // A closing window is no longer listed: while it was the active one,
    // none is.
    const HWND hActive = ActiveChild(m_hMDIClient, nullptr);
    if (hActive == hClosing || hActive == nullptr) SetFocus(m_hOpener);
}
