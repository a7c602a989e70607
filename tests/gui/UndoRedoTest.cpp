// Undo and redo of canvas edits: each kind of edit is one step that brings
// back the exact bytes, windows of surviving blocks stay, the items and keys.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "FrameFixture.h"
#include "model/BlockLayout.h"
#include "model/CBlockUnit.h"
#include "model/CLinkUnit.h"
#include "model/CVariable.h"
#include "platform/Menus.h"
#include "windows/BlockWindowTable.h"
#include "windows/BlockWindows.h"
#include "windows/CDataScope.h"
#include "windows/CSourceEditor.h"
#include "windows/Commands.h"

namespace {

// Positions in the Edit menu.
constexpr int kEditMenuUndo = 0;
constexpr int kEditMenuRedo = 1;

class UndoTest : public FrameTest {
protected:
    // Function blocks A, B and C, an input port block u and a subsystem Sub
    // holding function blocks Inner and Other and an input port block x,
    // saved as undo.crv and opened in a new frame.
    void OpenFixture()
    {
        m_sPath = TempPath("undo.crv");
        CModelDoc doc;
        doc.m_rcView = Rect{0, 0, 700, 500};
        Add(doc, BLOCK_FUNCTION, 20, 20, "A");
        Add(doc, BLOCK_FUNCTION, 300, 100, "B");
        Add(doc, BLOCK_FUNCTION, 300, 250, "C");
        Add(doc, BLOCK_INPUT, 40, 300, "u");
        CModelDoc& sub = *Add(doc, BLOCK_SUBSYSTEM, 480, 320, "Sub")->m_pSubDoc;
        sub.m_rcView = Rect{100, 100, 500, 400};
        Add(sub, BLOCK_FUNCTION, 20, 20, "Inner");
        Add(sub, BLOCK_FUNCTION, 250, 100, "Other");
        Add(sub, BLOCK_INPUT, 40, 250, "x");
        // Sized as the canvas sizes blocks, as the program writes them.
        doc.Compile();
        PlacePorts(&doc);
        PlacePorts(&sub);
        ASSERT_EQ(doc.Save(m_sPath.c_str()).sWhy, "");
        StartFrame({m_sPath});
        ASSERT_NE(RootDoc(), nullptr);
        PlacePorts(RootDoc());
    }

    // A function block's name is its module's.
    static CBlockUnit* Add(CModelDoc& doc, unsigned nType, int x, int y, const std::string& sName)
    {
        doc.AddBlock(nType, x, y);
        CBlockUnit* pBlock = doc.m_pBlockCurr;
        pBlock->m_sName = sName;
        if (nType == BLOCK_FUNCTION) pBlock->m_sScript = "module [y] = " + sName + "(u)\n{\n    y = u;\n}\n";
        return pBlock;
    }

    // Laid out again after the names were set, so that ports sit where the
    // canvas shows them.
    static void PlacePorts(CModelDoc* pDoc)
    {
        for (CBlockUnit* pBlock : pDoc->m_lBlockLst) LayOutBlock(*pBlock);
    }

    static CBlockUnit* Find(CModelDoc* pDoc, const std::string& sName)
    {
        for (CBlockUnit* pBlock : pDoc->m_lBlockLst)
            if (pBlock->m_sName == sName) return pBlock;
        return nullptr;
    }
    CBlockUnit* Block(const std::string& sName) { return Find(RootDoc(), sName); }
    CBlockUnit* Sub() { return Block("Sub"); }
    CModelView* RootView() { return m_pFrame->m_pRootView; }

    std::string Bytes()
    {
        std::ostringstream bytes;
        RootDoc()->Save(&bytes);
        return bytes.str();
    }

    void Mouse(UINT nMsg, int x, int y, WPARAM flags = MK_LBUTTON, CModelView* pView = nullptr)
    {
        SendMessage((pView ? pView : RootView())->m_hWnd, nMsg, flags, MAKELPARAM(x, y));
    }
    void Click(int x, int y, CModelView* pView = nullptr)
    {
        Mouse(WM_LBUTTONDOWN, x, y, MK_LBUTTON, pView);
        Mouse(WM_LBUTTONUP, x, y, 0, pView);
    }
    void Drag(Point from, Point to, CModelView* pView = nullptr)
    {
        Mouse(WM_LBUTTONDOWN, from.x, from.y, MK_LBUTTON, pView);
        Mouse(WM_MOUSEMOVE, from.x + 3, from.y + 3, MK_LBUTTON, pView);
        Mouse(WM_MOUSEMOVE, to.x, to.y, MK_LBUTTON, pView);
        Mouse(WM_LBUTTONUP, to.x, to.y, 0, pView);
    }
    // From the view's own menu or keys, so the view is the active window.
    void ViewCommand(unsigned nId, CModelView* pView = nullptr)
    {
        HWND hView = (pView ? pView : RootView())->m_hWnd;
        SetFocus(hView);
        SendMessage(hView, WM_COMMAND, MAKEWPARAM(nId, 0), 0);
    }
    static Point Middle(const CBlockUnit* pBlock)
    {
        return Point{pBlock->m_rcBlock.x + pBlock->m_rcBlock.width / 2, pBlock->m_rcBlock.y + pBlock->m_rcBlock.height / 2};
    }
    static Point Port(const CVariable* pPort) { return Point{pPort->m_nPortX, pPort->m_nPortY}; }
    // A click raises a block to the top of the drawing order, which Save
    // writes but which no undo takes back: the edits below begin after it.
    void Select(const CBlockUnit* pBlock, CModelView* pView = nullptr)
    {
        Click(Middle(pBlock).x, Middle(pBlock).y, pView);
    }

    // A's output to the input of pTo, with two corners, in the view of
    // their document (scrolled to the origin).
    void Link(CBlockUnit* pFrom, CBlockUnit* pTo, CModelView* pView = nullptr)
    {
        const Point out = Port(pFrom->m_vOutput[0]);
        const Point in = Port(pTo->m_vInput[0]);
        Click(out.x, out.y, pView);
        Click(200, out.y + 3, pView);
        Click(203, in.y + 1, pView);
        Click(in.x - 2, in.y + 2, pView);
    }

    // A link from A's output ending in mid-air at its first corner.
    void LooseLink()
    {
        const Point out = Port(Block("A")->m_vOutput[0]);
        Click(out.x, out.y);
        Click(200, out.y + 3);
        Mouse(WM_RBUTTONDOWN, 600, 450, MK_RBUTTON);
    }

    // The middle point of the root document's last link.
    Point Corner() { return RootDoc()->m_lLinkLst.back()->m_vPoint[1]; }

    void Rename(CBlockUnit* pBlock, const char* pName, CModelView* pView = nullptr)
    {
        CModelView* pIn = pView ? pView : RootView();
        Click(pBlock->m_rcBlock.x + 2, pBlock->m_rcBlock.y + 2, pIn);
        Mouse(WM_LBUTTONDBLCLK, pBlock->m_rcBlock.x + 2, pBlock->m_rcBlock.y + 2, MK_LBUTTON, pIn);
        SetWindowText(pIn->m_hEdit, pName);
        Click(690, 480, pIn);
    }

    // Then back to the canvas, where undo acts on the document.
    void SaveScript(CBlockUnit* pBlock, const char* pScript)
    {
        SetWindowText(BlockWindowsOpen().Editor(pBlock)->m_hEdit, pScript);
        SendMessage(BlockWindowsOpen().Editor(pBlock)->m_hWnd, WM_COMMAND, ID_FILE_SAVE, 0);
        SetFocus(RootView()->m_hWnd);
    }

    // The pause of a real-time run set to 25 ms in the parameter dialog.
    void ChangeParameters()
    {
        Modal::Push({0, "", [](HWND hDlg) {
                         SetDlgItemText(hDlg, 40038, "25");
                         SendMessage(hDlg, WM_COMMAND, IDOK, 0);
                     }});
        Command(ID_PARAMETERS);
    }

    // As the edit menu shows it when opened.
    bool ItemEnabled(int nPos)
    {
        SendMessage(m_pFrame->m_hWnd, WM_INITMENUPOPUP, 0, MAKELPARAM(1, 0));
        return IsMenuItemEnabled(GetSubMenu(m_pFrame->m_hMenu, 1), nPos);
    }

    // Typed in hWnd, which has the focus as it would on the screen.
    void Key(HWND hWnd, Qt::Key nKey, Qt::KeyboardModifiers mods)
    {
        SetFocus(hWnd);
        QKeyEvent press(QEvent::KeyPress, nKey, mods);
        QApplication::sendEvent(hWnd, &press);
    }

    void EndCase()
    {
        TearDown();
        m_pFrame = nullptr;
        Modal::Script();
    }

    std::string m_sPath;
};

struct EditCase {
    const char* pName;
    std::function<void()> fnSetUp;  // not part of the edit
    std::function<void()> fnEdit;
};

TEST_F(UndoTest, EachKindOfEditIsOneStepBackToTheBytesBeforeAndForwardToTheBytesAfter)
{
    const std::string sSubsystem = ExamplePath("subsystem.crv");
    const auto none = [] {};
    const EditCase cases[] = {
        {"create", none, [this] {
             Command(ID_NEW_FUNCTION);
             Mouse(WM_LBUTTONDOWN, 400, 420);
             Mouse(WM_MOUSEMOVE, 470, 450);
             Mouse(WM_LBUTTONUP, 500, 470, 0);
         }},
        {"delete", [this] { Select(Block("B")); }, [this] { ViewCommand(ID_DELETE); }},
        {"cut", [this] { Select(Block("Sub")); }, [this] { ViewCommand(ID_CUT); }},
        {"paste", [this] {
             Select(Block("B"));
             ViewCommand(ID_COPY);
         }, [this] {
             ViewCommand(ID_PASTE);
             Mouse(WM_MOUSEMOVE, 420, 200, 0);
             Mouse(WM_MOUSEMOVE, 430, 210, 0);
             Mouse(WM_LBUTTONUP, 430, 210, 0);
         }},
        {"move", [this] { Select(Block("A")); },
         [this] { Drag(Middle(Block("A")), Point{Middle(Block("A")).x + 40, 140}); }},
        {"resize", [this] { Select(Block("B")); }, [this] {
             const Rect rc = Block("B")->m_rcBlock;
             Drag(Point{rc.x + rc.width - 5, rc.y + rc.height - 5}, Point{rc.x + rc.width + 60, rc.y + rc.height + 40});
         }},
        {"rename", [this] { Select(Block("u")); }, [this] { Rename(Block("u"), "speed"); }},
        {"arrow key", [this] { Link(Block("A"), Block("B")); Select(Block("A")); },
         [this] { Key(RootView()->m_hWnd, Qt::Key_Down, Qt::NoModifier); }},
        {"Shift+arrow key", [this] { Select(Block("B")); },
         [this] { Key(RootView()->m_hWnd, Qt::Key_Right, Qt::ShiftModifier); }},
        {"link drawn", none, [this] { Link(Block("A"), Block("B")); }},
        {"link extended", [this] { LooseLink(); }, [this] {
             const Point in = Port(Block("B")->m_vInput[0]);
             Click(110, Corner().y);
             ViewCommand(ID_EXTEND_LINK);
             Click(203, in.y + 1);
             Click(in.x - 2, in.y + 2);
         }},
        {"link point moved", [this] { Link(Block("A"), Block("B")); },
         [this] { Drag(Corner(), Point{Corner().x + 30, Corner().y}); }},
        {"link point deleted", [this] { Link(Block("A"), Block("B")); }, [this] {
             Click(Corner().x, Corner().y);
             ViewCommand(ID_DELETE_LINK_POINT);
         }},
        {"branch", [this] { Link(Block("A"), Block("B")); }, [this] {
             const Point in = Port(Block("C")->m_vInput[0]);
             const int x = RootDoc()->m_lLinkLst.back()->m_vPoint[1].x;
             ViewCommand(ID_NEW_LINK);
             Click(x, 100);
             Click(x + 2, in.y);
             Click(in.x, in.y + 1);
         }},
        {"subsystem loaded", [this] { Select(Sub()); }, [this, sSubsystem] {
             Modal::Push({0, sSubsystem, {}});
             ViewCommand(ID_LOAD_SUBSYSTEM);
         }},
        {"script saved", [this] { OpenBlockEditor(Block("A")); },
         [this] { SaveScript(Block("A"), "module [y] = Twice(u) { y = 2 * u; }"); }},
        {"run parameters", none, [this] { ChangeParameters(); }},
        {"run parameters after a compile renamed a block", [this] {
             OpenBlockEditor(Block("A"));
             SaveScript(Block("A"), "module [y] = Twice(u) { y = 2 * u; }");
             Command(ID_COMPILE);
             ASSERT_NE(Block("Twice"), nullptr);
         }, [this] { ChangeParameters(); }},
    };
    for (const EditCase& c : cases) {
        OpenFixture();
        c.fnSetUp();
        const std::string sBefore = Bytes();
        c.fnEdit();
        const std::string sAfter = Bytes();
        ASSERT_NE(sAfter, sBefore) << c.pName;
        EXPECT_EQ(RootView()->m_nState, VS_IDLE) << c.pName;
        EXPECT_TRUE(ItemEnabled(kEditMenuUndo)) << c.pName;
        EXPECT_FALSE(ItemEnabled(kEditMenuRedo)) << c.pName;
        Command(ID_UNDO);
        EXPECT_EQ(Bytes(), sBefore) << c.pName;
        EXPECT_TRUE(ItemEnabled(kEditMenuRedo)) << c.pName;
        Command(ID_REDO);
        EXPECT_EQ(Bytes(), sAfter) << c.pName;
        EXPECT_FALSE(ItemEnabled(kEditMenuRedo)) << c.pName;
        EndCase();
    }
}

// The subsystem's view, its inner block's editor and scope stay open on the
// rebuilt blocks through every undo and redo, and keep working.
TEST_F(UndoTest, InsideASubsystemViewItsWindowsFollowTheirBlocks)
{
    struct SubCase {
        const char* pName;
        const char* pSelect;  // a block clicked before the edit, or null
        std::function<void(CModelView*)> fnEdit;
    };
    const SubCase cases[] = {
        {"create", nullptr, [this](CModelView* pView) {
             ViewCommand(ID_NEW_COMMENT, pView);
             Mouse(WM_LBUTTONDOWN, 200, 250, MK_LBUTTON, pView);
             Mouse(WM_LBUTTONUP, 260, 290, 0, pView);
         }},
        {"move", "Other", [this](CModelView* pView) {
             Drag(Middle(Find(pView->m_pDocument, "Other")), Point{330, 200}, pView);
         }},
        {"delete", "Other", [this](CModelView* pView) { ViewCommand(ID_DELETE, pView); }},
        {"rename", "x", [this](CModelView* pView) { Rename(Find(pView->m_pDocument, "x"), "speed", pView); }},
        {"link drawn", nullptr, [this](CModelView* pView) {
             Link(Find(pView->m_pDocument, "Inner"), Find(pView->m_pDocument, "Other"), pView);
         }},
        {"script saved", nullptr, [this](CModelView* pView) {
             SaveScript(Find(pView->m_pDocument, "Inner"), "module [y] = Half(u) { y = u / 2; }");
         }},
    };
    for (const SubCase& c : cases) {
        OpenFixture();
        OpenBlockEditor(Sub());
        CModelView* pView = BlockWindowsOpen().View(Sub());
        ASSERT_NE(pView, nullptr) << c.pName;
        PlacePorts(pView->m_pDocument);
        OpenBlockEditor(Find(pView->m_pDocument, "Inner"));
        OpenBlockScope(Find(pView->m_pDocument, "Inner"));
        CSourceEditor* pEditor = BlockWindowsOpen().Editor(Find(pView->m_pDocument, "Inner"));
        CDataScope* pScope = BlockWindowsOpen().Scope(Find(pView->m_pDocument, "Inner"));
        ASSERT_TRUE(pEditor && pScope) << c.pName;
        // Placements Save writes, moved since the last edit: they stay as the
        // windows are.
        MoveWindow(pView->m_hWnd, 30, 40, 450, 350, TRUE);
        MoveWindow(pEditor->m_hWnd, 60, 70, 300, 200, TRUE);
        MoveWindow(pScope->m_hWnd, 90, 100, 320, 240, TRUE);
        if (c.pSelect) Select(Find(pView->m_pDocument, c.pSelect), pView);
        const std::string sBefore = Bytes();
        c.fnEdit(pView);
        const std::string sAfter = Bytes();
        ASSERT_NE(sAfter, sBefore) << c.pName;
        for (const auto& [nCommand, sExpected] : {std::pair{ID_UNDO, sBefore}, std::pair{ID_REDO, sAfter}}) {
            Command(nCommand);
            EXPECT_EQ(Bytes(), sExpected) << c.pName << " " << nCommand;
            ASSERT_EQ(BlockWindowsOpen().View(Sub()), pView) << c.pName;
            EXPECT_EQ(pView->m_pDocument, Sub()->m_pSubDoc) << c.pName;
            CBlockUnit* pInner = Find(Sub()->m_pSubDoc, "Inner");
            ASSERT_NE(pInner, nullptr) << c.pName;
            EXPECT_EQ(BlockWindowsOpen().Editor(pInner), pEditor) << c.pName;
            EXPECT_EQ(pEditor->m_pBlock, pInner) << c.pName;
            EXPECT_EQ(GetWindowTextString(pEditor->m_hEdit), pInner->m_sScript) << c.pName;
            EXPECT_EQ(BlockWindowsOpen().Scope(pInner), pScope) << c.pName;
            EXPECT_EQ(pScope->m_pBlock, pInner) << c.pName;
        }
        // Still working: the view draws, the editor saves into the rebuilt
        // block, a new edit is a step of its own.
        QApplication::processEvents();
        Mouse(WM_MOUSEMOVE, 10, 10, 0, pView);
        SaveScript(Find(Sub()->m_pSubDoc, "Inner"), "module [y] = Neg(u) { y = -u; }");
        EXPECT_EQ(Find(Sub()->m_pSubDoc, "Inner")->m_sScript, "module [y] = Neg(u) { y = -u; }") << c.pName;
        Command(ID_UNDO);
        EXPECT_EQ(Bytes(), sAfter) << c.pName;
        EndCase();
    }
}

TEST_F(UndoTest, WindowsOfABlockThatIsGoneClose)
{
    OpenFixture();
    Command(ID_NEW_FUNCTION);
    Mouse(WM_LBUTTONDOWN, 400, 420);
    Mouse(WM_LBUTTONUP, 480, 470, 0);
    CBlockUnit* pNew = RootDoc()->m_pBlockCurr;
    ASSERT_NE(pNew, nullptr);
    OpenBlockEditor(pNew);
    OpenBlockScope(pNew);
    HWND hEditor = BlockWindowsOpen().Editor(pNew)->m_hWnd;
    HWND hScope = BlockWindowsOpen().Scope(pNew)->m_hWnd;
    OpenBlockEditor(Sub());
    HWND hSubView = BlockWindowsOpen().View(Sub())->m_hWnd;
    Command(ID_UNDO);
    EXPECT_FALSE(IsWindow(hEditor));
    EXPECT_FALSE(IsWindow(hScope));
    EXPECT_TRUE(IsWindow(hSubView));
    // Deleting Sub closes its view; undone, Sub comes back without it.
    Select(Sub());
    ViewCommand(ID_DELETE);
    EXPECT_FALSE(IsWindow(hSubView));
    Command(ID_UNDO);
    ASSERT_NE(Sub(), nullptr);
    EXPECT_EQ(BlockWindowsOpen().View(Sub()), nullptr);
}

// A cut closes the block's editor as a delete does. After the cut is undone
// the network has the block again, and a paste of the cut one is a block of
// its own: undoing the paste leaves the editor on the block brought back.
TEST_F(UndoTest, APastedBlockIsNotTheOneAnUndoneCutBroughtBack)
{
    OpenFixture();
    Select(Block("B"));
    OpenBlockEditor(Block("B"));
    HWND hEditor = BlockWindowsOpen().Editor(Block("B"))->m_hWnd;
    ViewCommand(ID_CUT);
    EXPECT_FALSE(IsWindow(hEditor));
    Command(ID_UNDO);
    ASSERT_NE(Block("B"), nullptr);
    OpenBlockEditor(Block("B"));
    hEditor = BlockWindowsOpen().Editor(Block("B"))->m_hWnd;
    ViewCommand(ID_PASTE);
    Mouse(WM_LBUTTONUP, 420, 200, 0);
    ASSERT_EQ(RootDoc()->m_lBlockLst.back()->m_sName, "B");
    Command(ID_UNDO);
    ASSERT_TRUE(IsWindow(hEditor));
    ASSERT_NE(BlockWindowsOpen().Editor(Block("B")), nullptr);
    EXPECT_EQ(BlockWindowsOpen().Editor(Block("B"))->m_hWnd, hEditor);
}

// The clipboard outlives the document it was filled from.
TEST_F(UndoTest, ACutSubsystemPastesWholeIntoANewDocument)
{
    OpenFixture();
    Select(Sub());
    ViewCommand(ID_CUT);
    Modal::Push({IDNO, "", {}});
    Command(ID_FILE_NEW);
    ASSERT_TRUE(RootDoc()->m_lBlockLst.empty());
    ViewCommand(ID_PASTE);
    Mouse(WM_LBUTTONUP, 0, 0, 0);
    ASSERT_EQ(RootDoc()->m_lBlockLst.size(), 1u);
    const CBlockUnit* pSub = RootDoc()->m_lBlockLst.front();
    EXPECT_EQ(pSub->m_sName, "Sub");
    ASSERT_NE(pSub->m_pSubDoc, nullptr);
    EXPECT_EQ(pSub->m_pSubDoc->m_lBlockLst.size(), 3u);
    EXPECT_EQ(pSub->m_vInput.size(), 1u);
    Command(ID_UNDO);
    EXPECT_TRUE(RootDoc()->m_lBlockLst.empty());
}

// Every paste is a step of its own, one made while the copy before it was
// still being placed too, and every copy lands apart from the others.
TEST_F(UndoTest, RepeatedPastesAreOneStepEach)
{
    OpenFixture();
    Select(Block("B"));
    ViewCommand(ID_COPY);
    std::vector<std::string> vStates{Bytes()};
    ViewCommand(ID_PASTE);
    vStates.push_back(Bytes());
    ViewCommand(ID_PASTE);
    Mouse(WM_LBUTTONUP, 0, 0, 0);
    vStates.push_back(Bytes());
    ViewCommand(ID_PASTE);
    Mouse(WM_LBUTTONUP, 0, 0, 0);
    vStates.push_back(Bytes());
    std::vector<int> vPlaces;
    for (const CBlockUnit* pBlock : RootDoc()->m_lBlockLst)
        if (pBlock->m_sName == "Copy of B") vPlaces.push_back(pBlock->m_rcBlock.x);
    EXPECT_EQ(vPlaces, (std::vector<int>{310, 320, 330}));

    for (size_t i = vStates.size() - 1; i > 0; i--) {
        Command(ID_UNDO);
        EXPECT_EQ(Bytes(), vStates[i - 1]) << i;
    }
    EXPECT_FALSE(ItemEnabled(kEditMenuUndo));
    for (size_t i = 1; i < vStates.size(); i++) {
        Command(ID_REDO);
        EXPECT_EQ(Bytes(), vStates[i]) << i;
    }
}

TEST_F(UndoTest, AnAbandonedLinkMakesNoStepAndADragMakesOne)
{
    OpenFixture();
    EXPECT_FALSE(ItemEnabled(kEditMenuUndo));
    EXPECT_FALSE(ItemEnabled(kEditMenuRedo));
    Select(Block("A"));
    const std::string sOpened = Bytes();
    const Point out = Port(Block("A")->m_vOutput[0]);
    Click(out.x, out.y);
    ASSERT_EQ(RootView()->m_nState, VS_DRAW_LINK);
    Mouse(WM_RBUTTONDOWN, 600, 450, MK_RBUTTON);
    EXPECT_EQ(Bytes(), sOpened);
    EXPECT_FALSE(ItemEnabled(kEditMenuUndo));
    EXPECT_FALSE(RootDoc()->IsModified());
    EXPECT_EQ(GetWindowTextString(RootView()->m_hWnd), "Root Document");

    const Point from = Middle(Block("A"));
    Mouse(WM_LBUTTONDOWN, from.x, from.y);
    for (int i = 1; i <= 20; i++) Mouse(WM_MOUSEMOVE, from.x + 5 * i, from.y + 3 * i);
    Mouse(WM_LBUTTONUP, from.x + 100, from.y + 60, 0);
    ASSERT_NE(Bytes(), sOpened);
    Command(ID_UNDO);
    EXPECT_EQ(Bytes(), sOpened);
    EXPECT_FALSE(ItemEnabled(kEditMenuUndo));
}

// A drag becomes an edit only when the button is let go: an undo before
// that does nothing.
TEST_F(UndoTest, NoUndoInTheMiddleOfADrag)
{
    OpenFixture();
    ChangeParameters();
    Select(Block("A"));
    const std::string sBefore = Bytes();
    const Point from = Middle(Block("A"));
    Mouse(WM_LBUTTONDOWN, from.x, from.y);
    Mouse(WM_MOUSEMOVE, from.x + 3, from.y + 3);
    Mouse(WM_MOUSEMOVE, from.x + 40, from.y + 40);
    const std::string sDragged = Bytes();
    ASSERT_NE(sDragged, sBefore);
    Key(RootView()->m_hWnd, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(RootView()->m_nState, VS_MOVE_BLOCKS);
    EXPECT_EQ(Bytes(), sDragged);
    Mouse(WM_LBUTTONUP, from.x + 40, from.y + 40, 0);
    Command(ID_UNDO);
    EXPECT_EQ(Bytes(), sBefore);
}

TEST_F(UndoTest, UndoingToTheSavedStateLeavesTheDocumentUnchanged)
{
    OpenFixture();
    const auto caption = [this] { return GetWindowTextString(RootView()->m_hWnd); };
    Rename(Block("u"), "speed");
    EXPECT_EQ(caption(), "Root Document*");
    Command(ID_UNDO);
    EXPECT_EQ(caption(), "Root Document");
    EXPECT_FALSE(RootDoc()->IsModified());
    Command(ID_REDO);
    EXPECT_EQ(caption(), "Root Document*");
    Command(ID_FILE_SAVE);
    EXPECT_EQ(caption(), "Root Document");
    Command(ID_UNDO);
    EXPECT_EQ(caption(), "Root Document*");
    EXPECT_TRUE(RootDoc()->IsModified());
    Command(ID_REDO);
    EXPECT_EQ(caption(), "Root Document");
    EXPECT_FALSE(RootDoc()->IsModified());
    // Leaving asks only while the state differs from the file.
    Command(ID_UNDO);
    Modal::Push({IDCANCEL, "", {}});
    Command(ID_EXIT);
    ASSERT_EQ(Modal::Log().size(), 1u);
    EXPECT_EQ(Modal::Log()[0].sText, "保存对 undo.crv 的修改吗?");
}

TEST_F(UndoTest, KeysUndoAndRedoInEveryCanvasViewButNotInTheScriptEditor)
{
    OpenFixture();
    OpenBlockEditor(Sub());
    HWND hSubView = BlockWindowsOpen().View(Sub())->m_hWnd;
    OpenBlockEditor(Block("A"));
    HWND hText = BlockWindowsOpen().Editor(Block("A"))->m_hEdit;
    Select(Block("u"));
    const std::string sOpened = Bytes();
    Rename(Block("u"), "speed");
    const std::string sRenamed = Bytes();
    Key(hText, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Bytes(), sRenamed);
    struct KeyCase {
        const char* pName;
        HWND hWnd;
        Qt::Key nKey;
        Qt::KeyboardModifiers mods;
        std::string sAfter;
    } const keys[] = {
        {"Ctrl+Z in the root view", RootView()->m_hWnd, Qt::Key_Z, Qt::ControlModifier, sOpened},
        {"Ctrl+Y in the subsystem view", hSubView, Qt::Key_Y, Qt::ControlModifier, sRenamed},
        {"Ctrl+Z in the subsystem view", hSubView, Qt::Key_Z, Qt::ControlModifier, sOpened},
        {"Ctrl+Shift+Z in the root view", RootView()->m_hWnd, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier,
         sRenamed},
    };
    for (const KeyCase& k : keys) {
        Key(k.hWnd, k.nKey, k.mods);
        EXPECT_EQ(Bytes(), k.sAfter) << k.pName;
    }
}

TEST_F(UndoTest, NoUndoDuringARunAndTheHistoryOutlivesIt)
{
    StartFrame({ExamplePath("pid-loop.crv")});
    const std::string sOpened = Bytes();
    ChangeParameters();
    ASSERT_NE(Bytes(), sOpened);
    RootDoc()->m_nSimMode = 0;  // real time: runs until stopped; no edit
    const std::string sChanged = Bytes();
    Command(ID_START);
    ASSERT_TRUE(g_bRun);
    EXPECT_FALSE(ItemEnabled(kEditMenuUndo));
    Command(ID_UNDO);
    Key(RootView()->m_hWnd, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Bytes(), sChanged);
    Command(ID_STOP);
    EXPECT_TRUE(ItemEnabled(kEditMenuUndo));
    Command(ID_UNDO);
    EXPECT_EQ(Bytes(), sOpened);
}

TEST_F(UndoTest, NewAndOpenClearTheHistory)
{
    struct Way {
        const char* pName;
        std::function<void()> fnLeave;
    } const ways[] = {
        {"new", [this] {
             Modal::Push({IDNO, "", {}});
             Command(ID_FILE_NEW);
         }},
        {"open", [this] {
             Modal::Push({IDNO, "", {}});
             Modal::Push({0, m_sPath, {}});
             Command(ID_FILE_OPEN);
         }},
    };
    for (const Way& w : ways) {
        OpenFixture();
        Rename(Block("u"), "speed");
        Command(ID_UNDO);
        ASSERT_TRUE(ItemEnabled(kEditMenuRedo)) << w.pName;
        Rename(Block("u"), "speed");
        w.fnLeave();
        ASSERT_NE(RootDoc(), nullptr) << w.pName;
        const std::string sShown = Bytes();
        EXPECT_FALSE(ItemEnabled(kEditMenuUndo)) << w.pName;
        EXPECT_FALSE(ItemEnabled(kEditMenuRedo)) << w.pName;
        Command(ID_UNDO);
        EXPECT_EQ(Bytes(), sShown) << w.pName;
        // A history of its own from there on.
        ChangeParameters();
        EXPECT_TRUE(ItemEnabled(kEditMenuUndo)) << w.pName;
        Command(ID_UNDO);
        EXPECT_EQ(Bytes(), sShown) << w.pName;
        EndCase();
    }
}

}  // namespace
