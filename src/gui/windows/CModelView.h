// The editing canvas: an MDI child showing one model document.
#pragma once

#include <optional>
#include <string>

#include "model/BlockClipboard.h"
#include "model/CModelDoc.h"
#include "model/Geometry.h"
#include "model/LinkFollower.h"
#include "platform/CWnd.h"
#include "windows/Commands.h"

struct CheckFailure;
class CBlockUnit;
class CLinkUnit;
class CModelDoc;
class FrameServices;

enum ViewState {
    VS_IDLE = 0,
    VS_MOVE_BLOCKS = 1,
    VS_MOVE_LINKS = 2,
    VS_PLACE_PASTED = 3,
    VS_MOVE_LINK_POINT = 4,
    VS_SIZE_BLOCK = 5,
    VS_NEW_FUNCTION = 6,
    VS_NEW_SUBSYSTEM = 7,
    VS_NEW_COMMENT = 8,
    VS_NEW_INPUT = 9,
    VS_NEW_OUTPUT = 10,
    VS_SIZE_NEW_BLOCK = 11,
    VS_NEW_LINK = 12,
    VS_DRAW_LINK = 13,
    VS_BOX_SELECT = 14,
};


class CModelView : public CWnd {
public:
    // pFrame is null for the view of a subsystem.
    CModelView(FrameServices* pFrame, CModelDoc* pDoc);

    HWND Create(const std::string& sTitle, HWND hMDIClient);
    LRESULT MsgProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;

    // Closes the window and deletes this object; the root view also deletes
    // its document once the simulation thread has ended.
    void OnDestroy(WPARAM wParam, LPARAM lParam);
    // Shows pDoc, which an undo or redo put in place of the document shown,
    // leaving any gesture and the in-place editor.
    void ShowDocument(CModelDoc* pDoc);
    // Whether a mouse button is held in a drag that is not yet an edit.
    bool IsDragging() const;
    // Selects pBlock or pLink (the other null) of the document shown, and
    // nothing else, scrolled into view in the view brought to the front.
    void SelectOnly(CBlockUnit* pBlock, CLinkUnit* pLink);
    // Compiles and checks the network as a start does, once a stopped run has
    // ended: empty when it may run, otherwise why not, with each fault in the
    // message window.
    std::string PrepareToRun();

    int m_nState = VS_IDLE;
    HWND m_hEdit = nullptr;
    HICON m_hIcon = nullptr;
    HMENU m_hMenu = nullptr;
    HCURSOR m_hCursor = nullptr;
    FrameServices* m_pFrame;
    CModelDoc* m_pDocument;

private:
    // The links a block drag or resize carries along, while one goes on.
    std::optional<LinkFollower> m_follower;
    // The points of the link being drawn that were there before: none for a
    // new link, all it had for one being extended.
    size_t m_nLinkPointsKept = 0;

    void OnCreate(WPARAM wParam, LPARAM lParam);
    void OnPaint(WPARAM wParam, LPARAM lParam);
    void OnMove(WPARAM wParam, LPARAM lParam);
    void OnSize(WPARAM wParam, LPARAM lParam);
    void OnKeyDown(WPARAM wParam, LPARAM lParam);
    void OnHScroll(WPARAM wParam, LPARAM lParam);
    void OnVScroll(WPARAM wParam, LPARAM lParam);
    void OnMouseWheel(WPARAM wParam, LPARAM lParam);
    void OnMouseMove(WPARAM wParam, LPARAM lParam);
    void OnLButtonDown(WPARAM wParam, LPARAM lParam);
    void OnLButtonUp(WPARAM wParam, LPARAM lParam);
    void OnLButtonDblClk(WPARAM wParam, LPARAM lParam);
    void OnRButtonDown(WPARAM wParam, LPARAM lParam);
    void OnCommand(WPARAM wParam, LPARAM lParam);
    LRESULT OnNotify(LPARAM lParam);

    // Repainting, scrolling and placement.
    void Repaint();
    void RepaintWithNestedViews();
    static void RepaintNestedViews(const CModelDoc* pDoc);
    void RepaintAtOnce();
    void SetScrollRanges(int nWidth, int nHeight, bool bWithPositions);
    void ScrollTo(int nBar, int nPos);
    void ScrollToShow(const Rect& rc);
    void StorePlacement();
    HWND MainFrameWindow() const;

    // Steps of the mouse handlers.
    Point DocPoint(LPARAM lParam) const;
    Point SegmentEnd(int x, int y) const;
    int SelectAt(int x, int y, int bToggle);
    void BeginDrag(int x, int y);
    void Hover(int sx, int sy, int x, int y);
    void PreviewSegment(int x, int y);
    void TrackRubberBand(int x, int y);
    void DrawLinkPoint(int x, int y);
    void StartLink(int sx, int sy);
    void FollowLinks();
    void FinishEdit();
    void ShowContextMenu(int x, int y);
    void OpenInPlaceEditor(int nHeight, UINT nStyle);
    void CommitInPlaceEditor();
    void CloseInPlaceEditor();
    void Nudge(WPARAM nKey, int nStep);
    void CancelGesture();
    bool RefuseLinkTo(int sx, int sy);

    // Commands.
    void Arm(int nState);
    void Compile();
    void CompileAndStart();
    std::string WhyNotStarted(CModelDoc::Failed failed) const;
    static void SayWhy(const CheckFailure& failure);
    void Copy();
    void Cut();
    void Paste();
    void DeleteSelection();
    void OpenBlockWindow(bool bScope);
    void LoadSubsystem();
    void SaveSubsystem();
    void WaitForSimulation();
};

// The clipboard of every canvas: the block last cut or copied.
extern BlockClipboard g_clipboard;

// The view of a subsystem's inner document, titled with the block's name, in
// the given MDI client; an open one only gets the focus.
void OpenSubsystemView(CBlockUnit* pBlock, HWND hMDIClient);
// Closes the block's subsystem view, if one is open; the inner document stays.
void CloseSubsystemView(CBlockUnit* pBlock);

// The core's WaitServing hook on the UI thread: runs Wait(pContext) on a
// helper thread and serves what the simulation thread sends to the windows
// until it returns, so a send from inside a cycle cannot deadlock the wait.
void WaitServingSends(void (*Wait)(void* pContext), void* pContext);
