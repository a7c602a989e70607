// Where a block's window was opened from: the document-area child that was
// active then. The new window is maximised when that one was, and closing it
// gives the focus back to it, not to whichever child the area picks.
#pragma once

#include "platform/WindowTypes.h"

class MdiOpener {
public:
    MdiOpener() = default;
    explicit MdiOpener(HWND hMDIClient);

    // WS_MAXIMIZE when the opener was maximised, else 0.
    UINT MaximizedStyle() const;
    // Called as hClosing closes: the opener gets the focus back if hClosing
    // was the active child and the opener is still open.
    void ReturnFocus(HWND hClosing) const;

private:
    HWND m_hMDIClient = nullptr;
    HWND m_hOpener = nullptr;
    bool m_bMaximized = false;
};
