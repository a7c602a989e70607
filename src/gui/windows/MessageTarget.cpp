/*
 * Finds the block or link that a message row names in the network shown now, and opens a window on
 * it. Places are paths and link indices, so each one is looked up again from the root view's
 * document. A link is selected in its document's view. A function block with a line goes to its
 * script editor; any other block is selected in its parent's view. When a lookup fails, only a
 * status text is left.
 */
#include "windows/MessageTarget.h"

#include <iterator>
#include <string>

#include "model/BlockPath.h"
#include "model/CBlockUnit.h"
#include "model/CModelDoc.h"
#include "windows/BlockWindowTable.h"
#include "windows/BlockWindows.h"
#include "windows/CMessageWnd.h"
#include "windows/CModelView.h"
#include "windows/CSourceEditor.h"
#include "windows/FrameServices.h"

namespace {

// The document of that path: the root's for an empty one, else a subsystem's.
CModelDoc* DocumentAt(CModelDoc& root, const std::string& sPath)
{
    if (sPath.empty()) return &root;
    CBlockUnit* pBlock = BlockAtPath(root, sPath);
    return pBlock ? pBlock->m_pSubDoc : nullptr;
}

// The view showing pDoc, a subsystem's opened first.
CModelView* ViewOf(CModelDoc& doc, FrameServices& frame)
{
    CBlockUnit* pOwner = doc.m_pParentBlock;
    if (!pOwner) return frame.RootView();
    // The subsystem's view may not be open yet. It is opened in the document area first, and the
    // table of open windows is then asked for it; the table can still give null.
    OpenSubsystemView(pOwner, frame.DocumentArea());
    return BlockWindowsOpen().View(pOwner);
}

bool GoToLink(CModelDoc& root, const MessagePlace& place, FrameServices& frame)
{
    CModelDoc* pDoc = DocumentAt(root, place.sPath);
    // The list is walked with std::next, so the index is checked against its size first; the -1 of
    // a place without a link fails here.
    if (!pDoc || place.nLink < 0 || static_cast<size_t>(place.nLink) >= pDoc->m_lLinkLst.size()) return false;
    CModelView* pView = ViewOf(*pDoc, frame);
    if (!pView) return false;
    pView->SelectOnly(nullptr, *std::next(pDoc->m_lLinkLst.begin(), place.nLink));
    return true;
}

bool GoToBlock(CModelDoc& root, const Message& message, FrameServices& frame)
{
    CBlockUnit* pBlock = BlockAtPath(root, message.m_place.sPath);
    if (!pBlock || !pBlock->m_pParentDoc) return false;
    if (message.m_nLine > 0 && pBlock->m_nType == BLOCK_FUNCTION) {
        OpenBlockEditor(pBlock);
        CSourceEditor* pEditor = BlockWindowsOpen().Editor(pBlock);
        if (pEditor) pEditor->ShowPlace(message.m_nLine, message.m_nColumn);
        return pEditor != nullptr;
    }
    CModelView* pView = ViewOf(*pBlock->m_pParentDoc, frame);
    if (pView) pView->SelectOnly(pBlock, nullptr);
    return pView != nullptr;
}

}  // namespace

void GoToMessage(const Message& message, FrameServices& frame)
{
    const MessagePlace& place = message.m_place;
    CModelView* pRoot = frame.RootView();
    if (place.kind == MessagePlace::Kind::kNone || !pRoot) return;
    if (place.kind == MessagePlace::Kind::kLink) {
        if (!GoToLink(*pRoot->m_pDocument, place, frame)) frame.ShowStatus("找不到消息所指的连线");
    } else if (!GoToBlock(*pRoot->m_pDocument, message, frame)) {
        frame.ShowStatus("找不到消息所指的模块 " + place.sPath);
    }
}
