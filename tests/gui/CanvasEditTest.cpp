// Mouse editing on the canvas: placing, sizing, moving, rubber band, links,
// context menus, double-clicks and the in-place editor.
#include <QKeyEvent>
#include <algorithm>

#include "model/BlockLayout.h"
#include "platform/Modal.h"
#include "ViewTestSupport.h"
#include "windows/BlockWindowTable.h"

namespace {

// Fixture for mouse and keyboard editing on an empty root view. TwoBlocks and LinkAToB build the
// linked pair that most link tests start from.
class CanvasEditTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        OpenEmptyRoot();
    }

    // Two function blocks: A's output feeds nothing yet, B's input is free.
    void TwoBlocks()
    {
        m_pA = AddBlock(BLOCK_FUNCTION, 20, 20);
        m_pB = AddBlock(BLOCK_FUNCTION, 300, 100);
        // A press at 0,0 hits neither block, so no block is current and later clicks begin from
        // idle.
        Doc()->Selected(0, 0, 0);  // nothing current
    }

    // Client point of a port: document point minus the scroll offset.
    int ClientX(const CVariable* pPort) const { return pPort->m_nPortX - Doc()->m_nScrollX; }
    int ClientY(const CVariable* pPort) const { return pPort->m_nPortY - Doc()->m_nScrollY; }

    // Draws A's output to B's input with two corners.
    CLinkUnit* LinkAToB()
    {
        CVariable* pOut = m_pA->m_vOutput[0];
        CVariable* pIn = m_pB->m_vInput[0];
        // An idle click on A's output port starts a link there and enters the drawing state.
        Click(ClientX(pOut), ClientY(pOut));
        EXPECT_EQ(View()->m_nState, VS_DRAW_LINK);
        // The stray 3 pixels down are dropped, so this corner sits at x 200 with the port's y.
        Click(200, ClientY(pOut) + 3);     // more across than down: a horizontal segment
        // Likewise the 3 pixels across are dropped, so this corner stays at x 200.
        Click(203, ClientY(pIn) + 1);      // more down than across: a vertical one
        // A click a couple of pixels off B's input port ends the link on that port and returns the
        // view to idle.
        Click(ClientX(pIn) - 2, ClientY(pIn) + 2);
        // The new link is the last entry in the document's link list.
        return Doc()->m_lLinkLst.back();
    }

    // Sends a key press to the given window, such as the in-place editor, or to the view when none
    // is given.
    void Key(Qt::Key nKey, Qt::KeyboardModifiers mods = Qt::NoModifier, HWND hWnd = nullptr)
    {
        QKeyEvent press(QEvent::KeyPress, nKey, mods);
        QApplication::sendEvent(hWnd ? hWnd : View()->m_hWnd, &press);
    }

    std::string LastShown() const
    {
        // Text of the newest logged modal, or an empty string when nothing was shown.
        return Modal::Log().empty() ? std::string() : Modal::Log().back().sText;
    }

    // Set by TwoBlocks; stays null in tests that do not call it.
    CBlockUnit* m_pA = nullptr;
    CBlockUnit* m_pB = nullptr;
};

// Arming a new subsystem and then pressing creates the block at once, with its corner snapped:
// 53,47 rounds to 50,50.
TEST_F(CanvasEditTest, NewBlockIsPlacedAtThePressAndSizedByTheRelease)
{
    Command(ID_NEW_SUBSYSTEM);
    EXPECT_EQ(View()->m_nState, VS_NEW_SUBSYSTEM);
    Press(53, 47);
    EXPECT_EQ(View()->m_nState, VS_SIZE_NEW_BLOCK);
    CBlockUnit* pBlock = Doc()->m_pBlockCurr;
    ASSERT_NE(pBlock, nullptr);
    EXPECT_EQ(pBlock->m_nType, static_cast<uint32_t>(BLOCK_SUBSYSTEM));
    EXPECT_EQ(pBlock->m_rcBlock.x, 50);
    EXPECT_EQ(pBlock->m_rcBlock.y, 50);
    // Dragging sizes the block from that corner. The release at 184,136 gives 134 by 86, which
    // snaps to 130 by 90.
    Move(160, 120, MK_LBUTTON);
    Move(184, 136, MK_LBUTTON);
    Release(184, 136);
    EXPECT_EQ(View()->m_nState, VS_IDLE);
    EXPECT_EQ(pBlock->m_rcBlock.width, 130);
    EXPECT_EQ(pBlock->m_rcBlock.height, 90);
}

// A plain click places a block laid out at once, before anything repaints it:
// as wide as its title and port labels need, its ports on its edges.
TEST_F(CanvasEditTest, ABlockPlacedWithAClickHasItsFullWidthAtOnce)
{
    // Each kind is placed with a press and release at the same point, then deleted so the next
    // kind starts alone.
    for (unsigned nId : {ID_NEW_FUNCTION, ID_NEW_SUBSYSTEM, ID_NEW_COMMENT, ID_NEW_INPUT, ID_NEW_OUTPUT}) {
        Command(nId);
        Press(103, 97);
        CBlockUnit* pBlock = Doc()->m_pBlockCurr;
        ASSERT_NE(pBlock, nullptr) << nId;
        // Keeps the width checks below from passing on a trivial minimum.
        EXPECT_GT(pBlock->GetMinWidth(), 20) << nId;
        // Already at the press, before any release or repaint, the width is the minimum width
        // rounded to the grid.
        EXPECT_EQ(pBlock->m_rcBlock.width, SnapToGrid(pBlock->GetMinWidth())) << nId;
        Release(103, 97);
        const Rect rc = pBlock->m_rcBlock;
        EXPECT_EQ(rc.x, 100) << nId;
        EXPECT_EQ(rc.width, SnapToGrid(pBlock->GetMinWidth())) << nId;
        EXPECT_EQ(rc.height, SnapToGrid(pBlock->GetMinHeight())) << nId;
        // The layout callback yields each shown port with the x of its edge. Inputs sit on the
        // left edge with their port point 10 further out; outputs sit on the right edge with
        // theirs 10 beyond it.
        ForEachShownPort(*pBlock, [&](const CVariable& port, int x, int) {
            EXPECT_EQ(x, port.m_nKind == VAR_INPUT ? rc.x : rc.x + rc.width) << nId;
            EXPECT_EQ(port.m_nPortX, port.m_nKind == VAR_INPUT ? x - 10 : x + 10) << nId;
        });
        Command(ID_DELETE);
    }
}

TEST_F(CanvasEditTest, LinkWithTwoCornersConnectsOutputToInput)
{
    TwoBlocks();
    CLinkUnit* pLink = LinkAToB();
    EXPECT_EQ(View()->m_nState, VS_IDLE);
    // Four points: the start on A's port, two corners, and the end on B's port.
    ASSERT_EQ(pLink->m_vPoint.size(), 4u);
    CVariable* pOut = m_pA->m_vOutput[0];
    CVariable* pIn = m_pB->m_vInput[0];
    // Every segment is horizontal or vertical.
    EXPECT_EQ(pLink->m_vPoint[1].y, pOut->m_nPortY);
    EXPECT_EQ(pLink->m_vPoint[2].x, pLink->m_vPoint[1].x);
    EXPECT_EQ(pLink->m_vPoint[3].y, pLink->m_vPoint[2].y);
    EXPECT_EQ(pLink->m_pPortStart, pOut);
    EXPECT_EQ(pLink->m_pPortEnd, pIn);
    // The input port records the link that feeds it.
    EXPECT_EQ(pIn->m_pLink, pLink);
    EXPECT_EQ(pLink->m_bError, 0);
}

TEST_F(CanvasEditTest, BranchFromALinkFeedsASecondInput)
{
    TwoBlocks();
    CBlockUnit* pC = AddBlock(BLOCK_FUNCTION, 300, 250);
    CLinkUnit* pTrunk = LinkAToB();
    CVariable* pIn = pC->m_vInput[0];
    // Start on the trunk's vertical segment, below its corner.
    Command(ID_NEW_LINK);
    Click(pTrunk->m_vPoint[1].x, 100);
    EXPECT_EQ(View()->m_nState, VS_DRAW_LINK);
    // The same rule as the trunk applies: the 2 extra pixels across are dropped.
    Click(pTrunk->m_vPoint[1].x + 2, ClientY(pIn));
    Click(ClientX(pIn), ClientY(pIn) + 1);
    EXPECT_EQ(View()->m_nState, VS_IDLE);
    CLinkUnit* pBranch = Doc()->m_lLinkLst.back();
    ASSERT_NE(pBranch, pTrunk);
    // The branch records the trunk it starts from and takes the trunk's source port as its own
    // start.
    EXPECT_EQ(pBranch->m_pLinkStart, pTrunk);
    EXPECT_EQ(pBranch->m_pPortStart, m_pA->m_vOutput[0]);
    EXPECT_EQ(pBranch->m_pPortEnd, pIn);
    EXPECT_EQ(pBranch->m_bError, 0);
}

TEST_F(CanvasEditTest, PressOnALinkedPortIsRefused)
{
    TwoBlocks();
    LinkAToB();
    CVariable* pIn = m_pB->m_vInput[0];
    size_t nLinks = Doc()->m_lLinkLst.size();
    // nArm is the command armed before the press, or zero for a press from idle. nStateAfter is
    // the state the refusal must leave, so an armed view stays armed.
    struct Case {
        const char* pName;
        unsigned nArm;  // 0: idle press
        int nStateAfter;
    } cases[] = {{"idle", 0, VS_IDLE}, {"armed for a link", ID_NEW_LINK, VS_NEW_LINK}};
    for (const Case& c : cases) {
        Modal::Reset();
        Modal::Script();
        if (c.nArm) Command(c.nArm);
        Press(ClientX(pIn), ClientY(pIn));
        // Each refused press shows exactly one message box: the error.
        ASSERT_EQ(Modal::Log().size(), 1u) << c.pName;
        EXPECT_EQ(Modal::Log()[0].sText, "Target is already linked") << c.pName;
        EXPECT_EQ(Modal::Log()[0].sCaption, "Error") << c.pName;
        EXPECT_EQ(Modal::Log()[0].nType & MB_ICONERROR, static_cast<unsigned>(MB_ICONERROR)) << c.pName;
        EXPECT_EQ(Doc()->m_lLinkLst.size(), nLinks) << c.pName;
        EXPECT_EQ(View()->m_nState, c.nStateAfter) << c.pName;
        Release(ClientX(pIn), ClientY(pIn));
        // A right press on empty canvas disarms the view before the next case.
        SendMessage(View()->m_hWnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(600, 400));
    }

    // While drawing, a corner onto the linked port is refused and drawing goes on.
    Modal::Reset();
    Modal::Script();
    CVariable* pOut = m_pB->m_vOutput[0];
    // Starts a link from B's output. The click on the already linked input is then refused without
    // adding a point.
    Click(ClientX(pOut), ClientY(pOut));
    size_t nPoints = Doc()->m_pLinkCurr->m_vPoint.size();
    Click(ClientX(pIn), ClientY(pIn));
    EXPECT_EQ(LastShown(), "Target is already linked");
    EXPECT_EQ(Doc()->m_pLinkCurr->m_vPoint.size(), nPoints);
    EXPECT_EQ(View()->m_nState, VS_DRAW_LINK);
}

TEST_F(CanvasEditTest, RightPressEndsDrawingAndDropsALinkOfOnePoint)
{
    TwoBlocks();
    CVariable* pOut = m_pA->m_vOutput[0];
    struct Case {
        const char* pName;
        int nCorners;
        size_t nLinksLeft;
    } cases[] = {{"start point only", 0, 0}, {"with a corner", 1, 1}};
    for (const Case& c : cases) {
        Click(ClientX(pOut), ClientY(pOut));
        if (c.nCorners) Click(ClientX(pOut) + 60, ClientY(pOut));
        // A right press ends drawing. A link with only its start point is removed, while one with
        // a corner stays. The second case reuses the port that the first case left unlinked.
        SendMessage(View()->m_hWnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(600, 400));
        EXPECT_EQ(View()->m_nState, VS_IDLE) << c.pName;
        EXPECT_EQ(Doc()->m_lLinkLst.size(), c.nLinksLeft) << c.pName;
    }
}

TEST_F(CanvasEditTest, RightPressDisarms)
{
    for (unsigned nId : {ID_NEW_FUNCTION, ID_NEW_COMMENT, ID_NEW_INPUT, ID_NEW_OUTPUT, ID_NEW_LINK}) {
        Command(nId);
        EXPECT_NE(View()->m_nState, VS_IDLE) << nId;
        SendMessage(View()->m_hWnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(100, 100));
        EXPECT_EQ(View()->m_nState, VS_IDLE) << nId;
    }
    // Disarming placed no block.
    EXPECT_TRUE(Doc()->m_lBlockLst.empty());
    EXPECT_TRUE(Modal::Log().empty());  // no menu while armed
}

TEST_F(CanvasEditTest, DraggedSelectionMovesByRawDeltasAndSnapsOnRelease)
{
    CBlockUnit* pBlock = AddBlock(BLOCK_TEXT, 50, 50, 80, 40);
    Move(60, 60);
    Press(60, 60);
    // This first 1-pixel held move starts the move state without shifting the block. Later moves
    // shift it by raw pixels: from 61,61 to 74,77 is 13 by 16, putting the block at 63,66.
    Move(61, 61, MK_LBUTTON);
    EXPECT_EQ(View()->m_nState, VS_MOVE_BLOCKS);
    Move(74, 77, MK_LBUTTON);
    EXPECT_EQ(pBlock->m_rcBlock.x, 63);
    EXPECT_EQ(pBlock->m_rcBlock.y, 66);
    // Release snaps to the grid: 63 goes to 60 and 66 goes to 70.
    Release(74, 77);
    EXPECT_EQ(View()->m_nState, VS_IDLE);
    EXPECT_EQ(pBlock->m_rcBlock.x, 60);
    EXPECT_EQ(pBlock->m_rcBlock.y, 70);
}

TEST_F(CanvasEditTest, ADraggedBlockTakesItsLinkAlong)
{
    TwoBlocks();
    CLinkUnit* pLink = LinkAToB();
    // A client point 20 right of and 10 below B's top-left corner.
    const int x = m_pB->m_rcBlock.x + 20 - Doc()->m_nScrollX, y = m_pB->m_rcBlock.y + 10 - Doc()->m_nScrollY;
    Move(x, y);
    Press(x, y);
    Move(x + 1, y, MK_LBUTTON);
    ASSERT_EQ(View()->m_nState, VS_MOVE_BLOCKS);
    // Measured from x+1, the drag totals 36 across and 52 down. B moves from 300,100 to 336,152
    // and snaps to 340,150.
    Move(x + 23, y + 31, MK_LBUTTON);
    Move(x + 37, y + 52, MK_LBUTTON);
    Release(x + 37, y + 52);
    ASSERT_EQ(m_pB->m_rcBlock.x, 340);
    ASSERT_EQ(m_pB->m_rcBlock.y, 150);
    // Compiling after the move shows the dragged link still joins A to B without error, with every
    // segment horizontal or vertical.
    Command(ID_COMPILE);
    EXPECT_EQ(pLink->m_pPortStart, m_pA->m_vOutput[0]);
    EXPECT_EQ(pLink->m_pPortEnd, m_pB->m_vInput[0]);
    EXPECT_EQ(pLink->m_bError, 0);
    const std::vector<Point>& v = pLink->m_vPoint;
    for (size_t i = 0; i + 1 < v.size(); i++) EXPECT_TRUE(v[i].x == v[i + 1].x || v[i].y == v[i + 1].y) << i;
}

TEST_F(CanvasEditTest, SizeBoxDragResizesTheCurrentBlock)
{
    CBlockUnit* pBlock = AddBlock(BLOCK_TEXT, 50, 50, 80, 40);
    // Five pixels in from the block's bottom-right corner, inside the size box of the current
    // block.
    const int x2 = 50 + 80 - 5, y2 = 50 + 40 - 5;  // inside the size box
    Move(x2, y2);
    Press(x2, y2);
    Move(x2 + 1, y2, MK_LBUTTON);
    EXPECT_EQ(View()->m_nState, VS_SIZE_BLOCK);
    // The drag adds about 40 across and 33 down, so 80 by 40 becomes 120 by 73, and the height
    // snaps to 70.
    Move(x2 + 41, y2 + 33, MK_LBUTTON);
    Release(x2 + 41, y2 + 33);
    EXPECT_EQ(pBlock->m_rcBlock.width, 120);
    EXPECT_EQ(pBlock->m_rcBlock.height, 70);
}

TEST_F(CanvasEditTest, RubberBandPassesItsExtentAsDragged)
{
    // The near block covers 50..110 by 50..90; the far block covers 200..260 by 200..240.
    CBlockUnit* pNear = AddBlock(BLOCK_TEXT, 50, 50, 60, 40);
    CBlockUnit* pFar = AddBlock(BLOCK_TEXT, 200, 200, 60, 40);
    struct Case {
        const char* pName;
        int x0, y0, x1, y1;
        bool bNear, bFar;
    } cases[] = {
        // Down and right over the far block.
        {"down-right", 180, 180, 300, 300, false, true},
        // Up and left over the same block: the extent is negative, which the
        // document's overlap rule selects nothing with.
        {"up-left", 300, 300, 180, 180, false, false},
    };
    for (const Case& c : cases) {
        Move(c.x0, c.y0);
        Press(c.x0, c.y0);
        // A held move at the press point already starts the rubber band.
        Move(c.x0, c.y0, MK_LBUTTON);
        EXPECT_EQ(View()->m_nState, VS_BOX_SELECT) << c.pName;
        Move(c.x1, c.y1, MK_LBUTTON);
        // Selection follows the band during the drag, not only on release.
        EXPECT_EQ(pNear->m_bSelected != 0, c.bNear) << c.pName;
        EXPECT_EQ(pFar->m_bSelected != 0, c.bFar) << c.pName;
        Release(c.x1, c.y1);
        EXPECT_EQ(View()->m_nState, VS_IDLE) << c.pName;
    }
    // The band follows every move: widening it takes in the near block.
    Move(20, 20);
    Press(20, 20);
    Move(20, 20, MK_LBUTTON);
    // At 130,100 the band covers only the near block. At 280,280 it also takes in the far one, and
    // the near block stays selected.
    Move(130, 100, MK_LBUTTON);
    EXPECT_TRUE(pNear->m_bSelected);
    EXPECT_FALSE(pFar->m_bSelected);
    Move(280, 280, MK_LBUTTON);
    EXPECT_TRUE(pFar->m_bSelected);
    Release(280, 280);
}

TEST_F(CanvasEditTest, HoverCursorShowsWhatAPressWouldDo)
{
    TwoBlocks();
    CVariable* pOut = m_pA->m_vOutput[0];
    // A press inside B makes it current, so B's size box is there to hover over.
    Doc()->Selected(m_pB->m_rcBlock.x + 5, m_pB->m_rcBlock.y + 5, 0);
    const Rect& rc = m_pB->m_rcBlock;
    struct Case {
        const char* pName;
        int x, y;
        int nCursor;
    } cases[] = {
        {"port", ClientX(pOut) + 2, ClientY(pOut) - 2, IDC_CROSS},
        {"size box", rc.x + rc.width - 4, rc.y + rc.height - 4, IDC_SIZENWSE},
        {"empty canvas", 600, 400, IDC_ARROW},
    };
    for (const Case& c : cases) {
        Move(c.x, c.y);
        // The view's cursor is compared with the system cursor loaded for each case.
        EXPECT_EQ(View()->m_hCursor, LoadCursor(nullptr, c.nCursor)) << c.pName;
    }
}

TEST_F(CanvasEditTest, HitTestsLineUpWhenScrolled)
{
    // The far block makes the document large enough to scroll by 300 and 200.
    AddBlock(BLOCK_TEXT, 1000, 1000, 20, 20);  // room to scroll
    CBlockUnit* pBlock = AddBlock(BLOCK_TEXT, 500, 400, 80, 40);
    Doc()->Selected(0, 0, 0);
    Grab();
    // Thumb tracking sets the scroll offsets directly, as the asserts below confirm.
    SendMessage(View()->m_hWnd, WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 300), 0);
    SendMessage(View()->m_hWnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 200), 0);
    ASSERT_EQ(Doc()->m_nScrollX, 300);
    ASSERT_EQ(Doc()->m_nScrollY, 200);
    // Client 210,210 plus the scroll is document 510,410, inside the block at 500,400.
    Move(210, 210);
    Press(210, 210);
    EXPECT_EQ(Doc()->m_pBlockCurr, pBlock);
    Move(211, 211, MK_LBUTTON);
    // The drag from 211,211 to 226,231 is 15 by 20, so 500,400 becomes 515,420 and snaps to
    // 520,420.
    Move(226, 231, MK_LBUTTON);
    Release(226, 231);
    EXPECT_EQ(pBlock->m_rcBlock.x, 520);
    EXPECT_EQ(pBlock->m_rcBlock.y, 420);

    // The in-place editor sits over the block as drawn.
    Click(225, 225);
    SendMessage(View()->m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(225, 225));
    ASSERT_NE(View()->m_hEdit, nullptr);
    RECT rcEdit, rcView;
    GetWindowRect(View()->m_hEdit, &rcEdit);
    GetWindowRect(View()->m_hWnd, &rcView);
    POINT origin{0, 0};
    ClientToScreen(View()->m_hWnd, &origin);
    // The editor's client position is the block's document position minus the scroll, which is
    // 220,220.
    EXPECT_EQ(rcEdit.left - origin.x, 520 - 300);
    EXPECT_EQ(rcEdit.top - origin.y, 420 - 200);
    EXPECT_EQ(rcEdit.right - rcEdit.left, pBlock->m_rcBlock.width);
}

TEST_F(CanvasEditTest, RenamingAPortBlockRenamesBothItsVariables)
{
    CBlockUnit* pPort = AddBlock(BLOCK_INPUT, 50, 50, 80, 20);
    Click(60, 60);
    // A double-click on a port block opens the in-place editor holding the block's name.
    SendMessage(View()->m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(60, 60));
    Release(60, 60);
    ASSERT_NE(View()->m_hEdit, nullptr);
    EXPECT_EQ(GetWindowTextString(View()->m_hEdit), "Input");
    SetWindowText(View()->m_hEdit, "Speed");
    Click(400, 300);  // the next idle press commits
    EXPECT_EQ(View()->m_hEdit, nullptr);
    // Committing renames the block and both its input and output variables.
    EXPECT_EQ(pPort->m_sName, "Speed");
    EXPECT_EQ(pPort->m_vInput[0]->m_sName, "Speed");
    EXPECT_EQ(pPort->m_vOutput[0]->m_sName, "Speed");
}

TEST_F(CanvasEditTest, ArrowKeysMoveTheSelectionByAGridStepTakingLinksAlongAndStopAtTheEdge)
{
    TwoBlocks();
    CLinkUnit* pLink = LinkAToB();
    // Ctrl+A selects both blocks and the link. The click on empty canvas then clears that, and the
    // click on B selects B alone.
    Key(Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(m_pA->m_bSelected && m_pB->m_bSelected && pLink->m_bSelected);
    Click(600, 450);  // nothing
    Click(m_pB->m_rcBlock.x + 20, m_pB->m_rcBlock.y + 10);  // B alone
    ASSERT_FALSE(m_pA->m_bSelected);
    struct Case {
        const char* pName;
        Qt::Key nKey;
        Qt::KeyboardModifiers mods;
        int dx, dy;
    } const cases[] = {
        {"right", Qt::Key_Right, Qt::NoModifier, 10, 0},    {"down", Qt::Key_Down, Qt::NoModifier, 0, 10},
        {"left", Qt::Key_Left, Qt::NoModifier, -10, 0},     {"up", Qt::Key_Up, Qt::NoModifier, 0, -10},
        {"Shift+down", Qt::Key_Down, Qt::ShiftModifier, 0, 100},
    };
    for (const Case& c : cases) {
        const Rect before = m_pB->m_rcBlock;
        // Arrow keys move the selection by one grid step of 10, and Shift moves it by 100. The
        // link's last point stays on B's moved input port, and every segment stays horizontal or
        // vertical.
        Key(c.nKey, c.mods);
        EXPECT_EQ(m_pB->m_rcBlock.x, before.x + c.dx) << c.pName;
        EXPECT_EQ(m_pB->m_rcBlock.y, before.y + c.dy) << c.pName;
        EXPECT_EQ(pLink->m_pPortEnd, m_pB->m_vInput[0]) << c.pName;
        EXPECT_EQ(pLink->m_vPoint.back().x, m_pB->m_vInput[0]->m_nPortX) << c.pName;
        EXPECT_EQ(pLink->m_vPoint.back().y, m_pB->m_vInput[0]->m_nPortY) << c.pName;
        const std::vector<Point>& v = pLink->m_vPoint;
        for (size_t i = 0; i + 1 < v.size(); i++)
            EXPECT_TRUE(v[i].x == v[i + 1].x || v[i].y == v[i + 1].y) << c.pName << " " << i;
    }
    // A at the top edge: Shift+up takes it only as far as the edge.
    Key(Qt::Key_A, Qt::ControlModifier);
    // A sits at y 20, so a Shift+Up of 100 would put it at -80; instead it stops at 0, and the
    // link keeps both its ends.
    Key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(m_pA->m_rcBlock.y, 0);
    EXPECT_EQ(pLink->m_pPortStart, m_pA->m_vOutput[0]);
    EXPECT_EQ(pLink->m_pPortEnd, m_pB->m_vInput[0]);
}

TEST_F(CanvasEditTest, EscapeLeavesPlacingAndDrawingAsIfNeverBegun)
{
    TwoBlocks();
    for (unsigned nId : {ID_NEW_FUNCTION, ID_NEW_SUBSYSTEM, ID_NEW_COMMENT, ID_NEW_INPUT, ID_NEW_OUTPUT, ID_NEW_LINK}) {
        Command(nId);
        // Escape right after arming returns to idle. The click at 500,400 that follows then places
        // nothing.
        Key(Qt::Key_Escape);
        EXPECT_EQ(View()->m_nState, VS_IDLE) << nId;
        Click(500, 400);
        EXPECT_EQ(Doc()->m_lBlockLst.size(), 2u) << nId;
    }
    // A new link goes whole, however many points it had.
    CVariable* pOut = m_pA->m_vOutput[0];
    // A link with a start and one corner, still being drawn.
    Click(ClientX(pOut), ClientY(pOut));
    Click(ClientX(pOut) + 60, ClientY(pOut));
    ASSERT_EQ(View()->m_nState, VS_DRAW_LINK);
    Key(Qt::Key_Escape);
    EXPECT_EQ(View()->m_nState, VS_IDLE);
    EXPECT_TRUE(Doc()->m_lLinkLst.empty());
    // The output port no longer refers to the dropped link.
    EXPECT_EQ(pOut->m_pLink, nullptr);
    // A link being extended keeps what it had.
    CLinkUnit* pLink = LinkAToB();
    // Copies the link's points as pairs so the before and after lists compare by value.
    auto points = [pLink] {
        std::vector<std::pair<int, int>> v;
        for (const Point& pt : pLink->m_vPoint) v.emplace_back(pt.x, pt.y);
        return v;
    };
    const auto vBefore = points();
    Click(200, pLink->m_vPoint[1].y + 20);
    Doc()->m_pLinkCurr = pLink;
    Command(ID_EXTEND_LINK);
    // Adds a point while extending. Escape then takes it away, leaving the earlier points and the
    // end port as they were.
    Click(260, 300);
    Key(Qt::Key_Escape);
    ASSERT_EQ(Doc()->m_lLinkLst.size(), 1u);
    EXPECT_EQ(points(), vBefore);
    EXPECT_EQ(pLink->m_pPortEnd, m_pB->m_vInput[0]);
}

TEST_F(CanvasEditTest, ReturnEndsARenameAndEscapeLeavesTheNameAsItWas)
{
    // bEnded says whether the key closes the editor; pNameAfter is the name the block has
    // afterwards.
    struct Case {
        const char* pName;
        unsigned nType;
        Qt::Key nKey;
        Qt::KeyboardModifiers mods;
        bool bEnded;
        const char* pNameAfter;
    } const cases[] = {
        {"Return on a port", BLOCK_INPUT, Qt::Key_Return, Qt::NoModifier, true, "After"},
        {"Enter on a port", BLOCK_OUTPUT, Qt::Key_Enter, Qt::NoModifier, true, "After"},
        {"Escape on a port", BLOCK_INPUT, Qt::Key_Escape, Qt::NoModifier, true, "Before"},
        {"Return in a comment breaks the line", BLOCK_TEXT, Qt::Key_Return, Qt::NoModifier, false, "Before"},
        {"Ctrl+Return in a comment", BLOCK_TEXT, Qt::Key_Return, Qt::ControlModifier, true, "After"},
        {"Escape in a comment", BLOCK_TEXT, Qt::Key_Escape, Qt::NoModifier, true, "Before"},
    };
    int x = 20;
    for (const Case& c : cases) {
        // Each 80-wide block goes 110 further right, so the presses hit only the new block.
        CBlockUnit* pBlock = AddBlock(c.nType, x, 50, 80, 40);
        View()->ShowDocument(Doc());
        // Gives the block a known starting name, which port blocks also pass to their variables.
        Doc()->RenameBlock(pBlock, "Before");
        Click(x + 10, 60);
        SendMessage(View()->m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(x + 10, 60));
        Release(x + 10, 60);
        HWND hEdit = View()->m_hEdit;
        ASSERT_NE(hEdit, nullptr) << c.pName;
        SetWindowText(hEdit, "After");
        Key(c.nKey, c.mods, hEdit);
        EXPECT_EQ(View()->m_hEdit == nullptr, c.bEnded) << c.pName;
        EXPECT_EQ(pBlock->m_sName, c.pNameAfter) << c.pName;
        // When the key did not end the edit, it went into the text as a line break.
        if (!c.bEnded) {
            EXPECT_NE(GetWindowTextString(hEdit).find('\n'), std::string::npos) << c.pName;
        }
        if (pBlock->IsPortBlock()) {
            EXPECT_EQ(pBlock->m_vInput[0]->m_sName, c.pNameAfter) << c.pName;
        }
        Click(600, 450);  // ends what is still open
        x += 110;
    }
}

TEST_F(CanvasEditTest, DoubleClickOpensWhatTheBlockEdits)
{
    CBlockUnit* pFunction = AddBlock(BLOCK_FUNCTION, 20, 20);
    CBlockUnit* pComment = AddBlock(BLOCK_TEXT, 20, 200, 100, 60);
    CBlockUnit* pSub = AddBlock(BLOCK_SUBSYSTEM, 300, 20, 120, 80);
    // Press, double-click message and release at one point, the order in which a real double-click
    // arrives.
    auto dblClick = [this](int x, int y) {
        Click(x, y);
        SendMessage(View()->m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(x, y));
        Release(x, y);
    };

    // A double-click on a function block opens its script editor, and the block stays in the root
    // document.
    dblClick(25, 35);
    EXPECT_NE(BlockWindowsOpen().Editor(pFunction), nullptr);
    EXPECT_EQ(pFunction->m_pParentDoc, Doc());

    // A comment is edited in place over its whole 60-pixel height. Multi-line text is kept as its
    // name when the next press commits.
    dblClick(30, 210);
    ASSERT_NE(View()->m_hEdit, nullptr);
    RECT rc;
    GetWindowRect(View()->m_hEdit, &rc);
    EXPECT_EQ(rc.bottom - rc.top, 60);  // the whole comment
    SetWindowText(View()->m_hEdit, "first line\nsecond line");
    Click(600, 400);
    EXPECT_EQ(pComment->m_sName, "first line\nsecond line");

    dblClick(310, 25);  // the title band edits the name
    ASSERT_NE(View()->m_hEdit, nullptr);
    GetWindowRect(View()->m_hEdit, &rc);
    // The editor covers only the 20-pixel title band.
    EXPECT_EQ(rc.bottom - rc.top, 20);
    SetWindowText(View()->m_hEdit, "Plant");
    Click(600, 400);
    EXPECT_EQ(pSub->m_sName, "Plant");

    dblClick(310, 70);  // below the title it opens the inner view
    ASSERT_NE(BlockWindowsOpen().View(pSub), nullptr);
    // The inner view shows the subsystem's own inner document.
    EXPECT_EQ(BlockWindowsOpen().View(pSub)->m_pDocument, pSub->m_pSubDoc);
    EXPECT_EQ(pSub->m_pParentDoc, Doc());
}

TEST_F(CanvasEditTest, EditingAnInnerViewUpdatesTheSubsystemsPorts)
{
    CBlockUnit* pSub = AddBlock(BLOCK_SUBSYSTEM, 300, 20, 120, 80);
    OpenSubsystemView(pSub, m_hClient);
    CModelView* pInner = BlockWindowsOpen().View(pSub);
    // Placing an input and an output port block in the inner view gives the subsystem one input
    // and one output.
    Command(ID_NEW_INPUT, pInner);
    Click(40, 40, pInner);
    Command(ID_NEW_OUTPUT, pInner);
    Click(200, 40, pInner);
    ASSERT_EQ(pSub->m_vInput.size(), 1u);
    ASSERT_EQ(pSub->m_vOutput.size(), 1u);
    EXPECT_EQ(pSub->m_vInput[0]->m_sName, "Input");
    // The delete removes the current block, which is the output port just placed, and with it the
    // subsystem's output.
    Command(ID_DELETE, pInner);
    EXPECT_TRUE(pSub->m_vOutput.empty());
}

TEST_F(CanvasEditTest, ContextMenuFollowsWhatWasHitAndTheRunState)
{
    TwoBlocks();
    CBlockUnit* pSub = AddBlock(BLOCK_SUBSYSTEM, 20, 250, 100, 60);
    CLinkUnit* pLink = LinkAToB();
    // The link's first corner. A hit on it gives the point menu; a hit 30 to its left lies on the
    // horizontal segment.
    const Point corner = pLink->m_vPoint[1];
    struct Case {
        const char* pName;
        int x, y;
        bool bRunning;
        const char* pPopup;  // null: no menu
    } cases[] = {
        {"empty canvas", 600, 450, false, "OnBoard"},
        {"function block", 25, 45, false, "OnBlock"},
        {"subsystem block", 25, 270, false, "OnSysBlock"},
        {"link segment", corner.x - 30, corner.y, false, "OnLink"},
        {"link point", corner.x, corner.y, false, "OnNode"},
        {"empty canvas while running", 600, 450, true, nullptr},
        {"link while running", corner.x - 30, corner.y, true, nullptr},
        {"block while running", 25, 45, true, "OnBlock"},
    };
    for (const Case& c : cases) {
        Modal::Reset();
        Modal::Script();
        g_bRun = c.bRunning;
        // g_bRun is set only around the press, so the menu depends on the run state at the moment
        // of the press.
        SendMessage(View()->m_hWnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(c.x, c.y));
        g_bRun = false;
        if (!c.pPopup) {
            EXPECT_TRUE(Modal::Log().empty()) << c.pName;
            continue;
        }
        ASSERT_EQ(Modal::Log().size(), 1u) << c.pName;
        EXPECT_EQ(Modal::Log()[0].nKind, Modal::Kind::PopupMenu) << c.pName;
        // The logged caption holds the name of the popup that was shown.
        EXPECT_EQ(Modal::Log()[0].sCaption, c.pPopup) << c.pName;
    }
    // The subsystem's menu has load and save and no copy.
    Modal::Reset();
    Modal::Script();
    // Item labels are compared exactly as the menu stores them.
    SendMessage(View()->m_hWnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(25, 270));
    const std::vector<std::string>& vItems = Modal::Log()[0].vItems;
    EXPECT_NE(std::find(vItems.begin(), vItems.end(), "从文件加载(&L)"), vItems.end());
    EXPECT_EQ(std::find(vItems.begin(), vItems.end(), "复制(&C)"), vItems.end());

    // The chosen item arrives as a command.
    Modal::Push({ID_DELETE, "", nullptr});
    SendMessage(View()->m_hWnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(25, 270));
    EXPECT_EQ(std::find(Doc()->m_lBlockLst.begin(), Doc()->m_lBlockLst.end(), pSub), Doc()->m_lBlockLst.end());
}

TEST_F(CanvasEditTest, WhileRunningNoDragStartsAndDoubleClickOpensTheScope)
{
    CBlockUnit* pBlock = AddBlock(BLOCK_TEXT, 50, 50, 80, 40);
    g_bRun = true;
    Move(60, 60);
    Press(60, 60);
    EXPECT_EQ(Doc()->m_pBlockCurr, pBlock);  // a press still selects
    Move(61, 61, MK_LBUTTON);
    Move(90, 90, MK_LBUTTON);
    // While running, no drag starts: the state stays idle and the block stays at x 50.
    EXPECT_EQ(View()->m_nState, VS_IDLE);
    EXPECT_EQ(pBlock->m_rcBlock.x, 50);
    Release(90, 90);
    // While running, a double-click opens the block's scope instead of the in-place editor.
    SendMessage(View()->m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(60, 60));
    EXPECT_EQ(View()->m_hEdit, nullptr);
    EXPECT_NE(BlockWindowsOpen().Scope(pBlock), nullptr);
    // A press on empty canvas followed by a held move, which would start a rubber band when not
    // running.
    Press(400, 400);
    Move(401, 401, MK_LBUTTON);
    EXPECT_EQ(View()->m_nState, VS_IDLE);  // no rubber band either
    g_bRun = false;
}

}  // namespace
