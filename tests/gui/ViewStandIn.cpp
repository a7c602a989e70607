// The windows of a block as far as the canvas tests need them: the script
// editor and the scope are recorded; a subsystem opens its view.
#include "ViewTestSupport.h"

BlockWindowLog g_blockWindows;
HWND g_hBlockWindowClient = nullptr;

void CBlockUnit::OpenEditor()
{
    if (m_nType == BLOCK_SUBSYSTEM)
        OpenSubsystemView(this, g_hBlockWindowClient);
    else
        g_blockWindows.vEditors.push_back(this);
}

void CBlockUnit::OpenScope() { g_blockWindows.vScopes.push_back(this); }
