// Menus, dialog templates, the toolbar loader, MDI and controls.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "WindowTestSupport.h"
#include "platform/afx.h"
#include "app/resources/ResourceTables.h"

namespace {

// Resource tests need nothing beyond the window fixture.
class ResourcesTest : public WindowTest {};

// Walks a path of positions down a menu.
HMENU SubMenuAt(HMENU hMenu, std::vector<int> vPath)
{
    // An empty path returns the menu itself, and each position opens the popup at that index.
    for (int nPos : vPath) hMenu = GetSubMenu(hMenu, nPos);
    return hMenu;
}

TEST_F(ResourcesTest, MenusLoadWithTheirTextsAndCommandIds)
{
    // Each case names a menu, the popups to open from its top, an item position, and the item's
    // text and command id. Tab-separated accelerator texts are part of the string.
    struct Case {
        unsigned nMenu;
        std::vector<int> vPath;  // popups to open
        int nPos;
        const char* pText;
        int nId;  // -1 for a popup
    } cases[] = {
        {IDR_MAIN_MENU, {}, 0, "文件(&F)", -1},
        {IDR_MAIN_MENU, {0}, 0, "新建(&N)\tCtrl+N", 40020},
        {IDR_MAIN_MENU, {0}, 5, "导出图(&X)...", 40070},
        {IDR_MAIN_MENU, {0}, 6, "打印(&P)...", 40043},
        {IDR_MAIN_MENU, {0}, 8, "退出(&E)", 40024},
        {IDR_MAIN_MENU, {1}, 0, "撤销(&U)\tCtrl+Z", 40040},
        {IDR_MAIN_MENU, {1}, 1, "重做(&R)\tCtrl+Y", 40041},
        {IDR_MAIN_MENU, {1}, 6, "删除(&D)\tDel", 40028},
        {IDR_MAIN_MENU, {1}, 8, "全选(&A)\tCtrl+A", 40044},
        {IDR_MAIN_MENU, {2}, 6, "生成代码(&G)\tF8", 40005},
        {IDR_MAIN_MENU, {3}, 4, "仿真参数配置(&P)", 40035},
        {IDR_MAIN_MENU, {4}, 0, "连接(&C)", 40080},
        {IDR_MAIN_MENU, {4}, 7, "启动目标(&R)", 40085},
        {IDR_MAIN_MENU, {4}, 11, "目标配置(&F)", 40088},
        {IDR_MAIN_MENU, {}, 5, "窗口(&W)", -1},
        {IDR_MAIN_MENU, {5}, 2, "纵向平铺(&V)", 40030},
        {IDR_MAIN_MENU, {6}, 0, "帮助内容(&C)\tF1", 40047},
        {IDR_MAIN_MENU, {6}, 1, "实验室主页(&H)", 40008},
        {IDR_MAIN_MENU, {6}, 3, "关于(&A)", 40034},
        {IDR_CANVAS_MENU, {0}, 0, "创建", -1},
        {IDR_CANVAS_MENU, {0, 0}, 6, "子系统模块", 40001},
        {IDR_CANVAS_MENU, {0}, 6, "生成代码", 40005},
        {IDR_CANVAS_MENU, {2}, 3, "从文件加载(&L)", 40010},
        {IDR_CANVAS_MENU, {3}, 0, "延伸(&E)", 40017},
        {IDR_CANVAS_MENU, {4}, 0, "删除(&D)", 40014},
        {IDR_EDITOR_MENU, {0}, 0, "保存(&S)\tCtrl+S", 40022},
        {IDR_EDITOR_MENU, {0}, 2, "撤销(&U)\tCtrl+Z", 40040},
        {IDR_EDITOR_MENU, {0}, 8, "删除(&D)\tDel", 40028},
        {IDR_EDITOR_MENU, {0}, 10, "全选(&A)\tCtrl+A", 40044},
    };
    for (const Case& c : cases) {
        // Each case loads its own copy of the menu and destroys that root after checking.
        HMENU hRoot = LoadMenu(nullptr, c.nMenu);
        HMENU hMenu = SubMenuAt(hRoot, c.vPath);
        std::string sName = std::to_string(c.nMenu) + " item " + std::to_string(c.nPos);
        ASSERT_NE(hMenu, nullptr) << sName;
        EXPECT_EQ(GetMenuString(hMenu, c.nPos), c.pText) << sName;
        // Popups report -1 as their id, so the same check covers popups and commands.
        EXPECT_EQ(GetMenuItemID(hMenu, c.nPos), c.nId) << sName;
        DestroyMenu(hRoot);
    }
    HMENU hMain = LoadMenu(nullptr, IDR_MAIN_MENU);
    // Seven top-level popups in the main menu and five in the canvas menu.
    EXPECT_EQ(GetMenuItemCount(hMain), 7);
    DestroyMenu(hMain);
    HMENU hCanvas = LoadMenu(nullptr, IDR_CANVAS_MENU);
    EXPECT_EQ(GetMenuItemCount(hCanvas), 5);
    for (int i = 0; i < GetMenuItemCount(GetSubMenu(hCanvas, 2)); ++i)  // a subsystem cannot be copied
        EXPECT_NE(GetMenuItemID(GetSubMenu(hCanvas, 2), i), 40026);
    DestroyMenu(hCanvas);
    // An id with no menu table gives nullptr, not an empty menu.
    EXPECT_EQ(LoadMenu(nullptr, 999), nullptr);
}

struct ControlExpectation {
    int nId;
    const char* pText;
    int x, y;  // dialog units
};

TEST_F(ResourcesTest, DialogTemplatesPlaceTheirControls)
{
    struct Case {
        unsigned nDialog;
        const char* pCaption;
        std::vector<ControlExpectation> vControls;
    } cases[] = {
        {IDD_PARAMETER,
         "仿真器参数配置",
         {{40037, "", 80, 20}, {40036, "", 80, 35}, {40041, "", 80, 75}, {40040, "", 80, 115},
          {40038, "", 80, 135}, {40042, "", 80, 175}, {40039, "", 80, 195}, {IDOK, "确认", 125, 225},
          {IDCANCEL, "取消", 180, 225}}},
        {IDD_ABOUT, "关于 Corvane R2005", {{40008, "实验室主页", 10, 58}, {IDOK, "确认", 120, 58}}},
    };
    for (const Case& c : cases) {
        Modal::Answer answer;
        // Runs inside DialogBoxParam while the dialog exists, so capturing c by reference holds
        // for this iteration. EndDialog with 0 makes the call return 0.
        answer.fnAct = [&](HWND hDlg) {
            EXPECT_EQ(GetWindowTextString(hDlg), c.pCaption);
            for (const ControlExpectation& e : c.vControls) {
                HWND hItem = GetDlgItem(hDlg, e.nId);
                ASSERT_NE(hItem, nullptr) << c.nDialog << " control " << e.nId;
                EXPECT_EQ(GetWindowTextString(hItem), e.pText) << c.nDialog << " control " << e.nId;
                // Positions are compared in pixels after converting the template's dialog units.
                EXPECT_EQ(hItem->pos(), QPoint(DialogUnitsToPixelsX(e.x), DialogUnitsToPixelsY(e.y)))
                    << c.nDialog << " control " << e.nId;
            }
            EndDialog(hDlg, 0);
        };
        Modal::Push(answer);
        // DefWindowProc as the dialog procedure means no program handler runs, so only the
        // template is under test.
        EXPECT_EQ(DialogBoxParam(nullptr, c.nDialog, nullptr, DefWindowProc, 0), 0);
    }
    // Labels of the parameter dialog, by text.
    std::vector<std::string> vLabels;
    Modal::Answer answer;
    answer.fnAct = [&](HWND hDlg) {
        // Labels carry no ids, so they are collected by text and checked for presence in any
        // order.
        for (QLabel* pLabel : hDlg->findChildren<QLabel*>()) vLabels.push_back(pLabel->text().toStdString());
        EndDialog(hDlg, 0);
    };
    Modal::Push(answer);
    DialogBoxParam(nullptr, IDD_PARAMETER, nullptr, DefWindowProc, 0);
    for (const char* pLabel : {"ODE 算法：", "CPU 负荷限制：", "单循环时长：", "当前运行时长：", "周期修眠时间：",
                               "仿真时长：", "步进时长：", "ms", "s"})
        EXPECT_NE(std::find(vLabels.begin(), vLabels.end(), pLabel), vLabels.end()) << pLabel;
}

// A strip of solid images, image i in colour i of the list.
QImage Strip(int nWidth, int nHeight, std::vector<QColor> vColors)
{
    // Image i fills columns i × nWidth through (i + 1) × nWidth − 1 over the full height.
    QImage strip(nWidth * static_cast<int>(vColors.size()), nHeight, QImage::Format_RGB32);
    for (size_t i = 0; i < vColors.size(); ++i)
        for (int x = 0; x < nWidth; ++x)
            for (int y = 0; y < nHeight; ++y) strip.setPixelColor(static_cast<int>(i) * nWidth + x, y, vColors[i]);
    return strip;
}

std::vector<uint8_t> Words(std::vector<uint32_t> vWords)
{
    std::vector<uint8_t> vBytes;
    // Each word becomes four bytes, lowest first: 18 becomes 18, 0, 0, 0.
    for (uint32_t w : vWords)
        for (int s = 0; s < 32; s += 8) vBytes.push_back(static_cast<uint8_t>(w >> s));
    return vBytes;
}

class ToolbarTest : public WindowTest {
protected:
    void TearDown() override
    {
        // Clears the test's raw toolbar resource and both image overrides so that none leaks into
        // later tests, then runs the base teardown.
        SetRawResource(RT_TOOLBAR, kId, nullptr);
        SetResourceImage(RT_BITMAP, kId, nullptr);
        SetResourceImage(RT_BITMAP, IDR_TOOLBAR, nullptr);
        WindowTest::TearDown();
    }
    // Id of the test's own toolbar resource, paired with its bitmap override.
    static constexpr unsigned kId = 900;
};

TEST_F(ToolbarTest, SeparatorTakesNoImageAndButtonsSendTheirCommands)
{
    // Width and height of 18, a count of 3, then the three command ids, with 0 standing for a
    // separator.
    std::vector<uint8_t> vRes = Words({18, 18, 3, 40020, 0, 40025});
    SetRawResource(RT_TOOLBAR, kId, &vRes);
    // Two 18-pixel images, red and then green.
    QImage strip = Strip(18, 18, {Qt::red, Qt::green});
    SetResourceImage(RT_BITMAP, kId, &strip);
    CRecorder frame;
    HWND hFrame = frame.Create("Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr);
    HWND hToolbar = LoadToolbar(nullptr, WS_CHILD | WS_VISIBLE, kId, hFrame);
    ASSERT_NE(hToolbar, nullptr);
    EXPECT_EQ(Toolbar_ButtonCount(hToolbar), 3);
    // Three buttons but two images: the separator takes no image, so the button at index 2 uses
    // image 1.
    EXPECT_EQ(Toolbar_GetImageCount(hToolbar), 2);
    struct Case {
        int nIndex;
        int nImage;
        int nCommand;
        bool bSeparator;
    } cases[] = {{0, 0, 40020, false}, {1, 0, 0, true}, {2, 1, 40025, false}};
    for (const Case& c : cases) {
        TBBUTTON button;
        ASSERT_TRUE(Toolbar_GetButton(hToolbar, c.nIndex, &button)) << c.nIndex;
        EXPECT_EQ(button.iBitmap, c.nImage) << c.nIndex;
        EXPECT_EQ(button.idCommand, c.nCommand) << c.nIndex;
        EXPECT_EQ((button.fsStyle & TBSTYLE_SEP) != 0, c.bSeparator) << c.nIndex;
    }
    // Clicking button 2 sends its command, 40025, to the frame given as parent.
    Toolbar_Click(hToolbar, 2);
    ASSERT_NE(frame.Last(WM_COMMAND), nullptr);
    EXPECT_EQ(LOWORD(frame.Last(WM_COMMAND)->wParam), 40025u);
}

TEST_F(ToolbarTest, ProgramToolbarSlicesItsStripAtTheResourceWidth)
{
    // Images drawn at a pitch of 20 while the resource slices at 18.
    std::vector<QColor> vColors;
    for (int i = 0; i < 17; ++i) vColors.push_back(QColor::fromHsv(i * 20, 255, 255));
    // Seventeen images at a 20-pixel pitch make a 340-pixel strip, while the program toolbar
    // resource slices at 18.
    QImage strip = Strip(20, 18, vColors);
    SetResourceImage(RT_BITMAP, IDR_TOOLBAR, &strip);
    CRecorder frame;
    HWND hFrame = frame.Create("Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 200, nullptr, nullptr);
    HWND hToolbar = LoadToolbar(nullptr, WS_CHILD | WS_VISIBLE, IDR_TOOLBAR, hFrame);
    ASSERT_NE(hToolbar, nullptr);
    EXPECT_EQ(Toolbar_ButtonCount(hToolbar), 20);
    EXPECT_EQ(Toolbar_GetImageCount(hToolbar), 17);
    TBBUTTON last;
    Toolbar_GetButton(hToolbar, 19, &last);
    // The program toolbar's last button, at index 19, carries command 40005 and image 16.
    EXPECT_EQ(last.idCommand, 40005);
    EXPECT_EQ(last.iBitmap, 16);
}

TEST_F(ToolbarTest, MissingResourceOrBitmapGivesNoToolbar)
{
    CRecorder frame;
    HWND hFrame = frame.Create("Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr);
    EXPECT_EQ(LoadToolbar(nullptr, WS_CHILD, kId, hFrame), nullptr);  // no resource
    // One button with id 40020, but kId has no bitmap set, so loading still fails.
    std::vector<uint8_t> vRes = Words({18, 18, 1, 40020});
    SetRawResource(RT_TOOLBAR, kId, &vRes);
    EXPECT_EQ(LoadToolbar(nullptr, WS_CHILD, kId, hFrame), nullptr);  // no bitmap
}

class MdiTest : public WindowTest {
protected:
    // Builds a frame holding the main menu and an MDI client whose window menu is popup 5 and
    // whose first child id is 3. The window-menu checks depend on both.
    void SetUp() override
    {
        WindowTest::SetUp();
        m_hMenu = LoadMenu(nullptr, IDR_MAIN_MENU);
        m_hFrame = m_frame.Create("Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600, nullptr, m_hMenu);
        CLIENTCREATESTRUCT ccs{GetSubMenu(m_hMenu, 5), 3};
        m_hClient = CreateWindowEx(0, "MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 600, 400,
                                   m_hFrame, reinterpret_cast<HMENU>(50000), nullptr, &ccs);
    }

    // The recorder, constructed last, binds to the new child.
    HWND NewChild(const char* pTitle, UINT nStyle = 0)
    {
        // Every child starts at (10, 10) with size 200 by 150. nStyle adds flags such as
        // WS_MAXIMIZE.
        return CreateMDIWindow("WINDOW", pTitle, WS_VISIBLE | WS_OVERLAPPEDWINDOW | nStyle, 10, 10, 200, 150,
                               m_hClient, nullptr, 0);
    }

    HWND Active(BOOL* pMaximized)
    {
        // Returns the active child. When pMaximized is non-null, it is filled with whether that
        // child is maximised.
        return reinterpret_cast<HWND>(SendMessage(m_hClient, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(pMaximized)));
    }

    static QMdiSubWindow* SubWindow(HWND hChild)
    {
        // Walks up from the child widget to the QMdiSubWindow that frames it, or returns nullptr
        // if none does.
        for (QWidget* p = hChild; p; p = p->parentWidget())
            if (auto* pSub = qobject_cast<QMdiSubWindow*>(p)) return pSub;
        return nullptr;
    }

    // The subwindow's geometry, frame and caption included, in the MDI area's coordinates.
    static QRect Outer(HWND hChild) { return SubWindow(hChild)->geometry(); }

    CRecorder m_frame;
    HMENU m_hMenu = nullptr;
    HWND m_hFrame = nullptr;
    HWND m_hClient = nullptr;
};

TEST_F(MdiTest, ChildrenAtTheDefaultPositionStepDownAndRight)
{
    HWND vChildren[3];
    // CW_USEDEFAULT lets the client place each child, one step lower and further right than the
    // last, by the same step each time.
    for (HWND& hChild : vChildren)
        hChild = CreateMDIWindow("WINDOW", "Child", WS_VISIBLE | WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                 200, 150, m_hClient, nullptr, 0);
    RECT rcFirst, rcSecond, rcThird;
    GetWindowRect(vChildren[0], &rcFirst);
    GetWindowRect(vChildren[1], &rcSecond);
    GetWindowRect(vChildren[2], &rcThird);
    EXPECT_GT(rcSecond.left, rcFirst.left);
    EXPECT_GT(rcSecond.top, rcFirst.top);
    EXPECT_EQ(rcThird.left - rcSecond.left, rcSecond.left - rcFirst.left);
}

TEST_F(MdiTest, ActiveChildMaximizedStateAndWindowMenu)
{
    CRecorder a;
    HWND hA = NewChild("Root Document");
    CRecorder b;
    HWND hB = NewChild("Scope");
    ASSERT_EQ(a.m_hWnd, hA);
    ASSERT_EQ(b.m_hWnd, hB);
    // WM_CREATE is the recorder's first message, so it was bound before creation finished.
    EXPECT_EQ(a.m_vReceived.front().nMsg, WM_CREATE);
    // Starts as TRUE, so the check below shows that the call wrote FALSE.
    BOOL bMaximized = TRUE;
    EXPECT_EQ(Active(&bMaximized), hB);
    EXPECT_FALSE(bMaximized);

    HMENU hWindowMenu = GetSubMenu(m_hMenu, 5);
    int nCount = GetMenuItemCount(hWindowMenu);
    // Children are listed after the separator as "&n title", with ids counting from 3, the
    // first-child id given in SetUp.
    ASSERT_EQ(nCount, 4 + 1 + 2);  // arrangement items, separator, two children
    EXPECT_EQ(GetMenuString(hWindowMenu, 5), "&1 Root Document");
    EXPECT_EQ(GetMenuItemID(hWindowMenu, 5), 3);
    EXPECT_EQ(GetMenuItemID(hWindowMenu, 6), 4);

    // Choosing a child from the window menu activates it.
    DefFrameProc(m_hFrame, m_hClient, WM_COMMAND, 3, 0);
    EXPECT_EQ(Active(nullptr), hA);

    CRecorder c;
    // A child created with WS_MAXIMIZE becomes active and maximised.
    HWND hC = NewChild("Editor", WS_MAXIMIZE);
    EXPECT_EQ(Active(&bMaximized), hC);
    EXPECT_TRUE(bMaximized);

    DestroyWindow(hC);
    DestroyWindow(hA);
    // With two of the three children destroyed, one entry remains, renumbered "&1 Scope" and given
    // id 3 again.
    EXPECT_EQ(GetMenuItemCount(hWindowMenu), 4 + 1 + 1);
    EXPECT_EQ(GetMenuString(hWindowMenu, 5), "&1 Scope");
    EXPECT_EQ(GetMenuItemID(hWindowMenu, 5), 3);
}

TEST_F(MdiTest, TilingPutsChildrenSideBySideOrStacked)
{
    CRecorder a;
    HWND hA = NewChild("A");
    CRecorder b;
    HWND hB = NewChild("B");
    // Vertical tiling puts A left of B on the same top; horizontal tiling stacks A above B on the
    // same left edge.
    SendMessage(m_hClient, WM_MDITILE, MDITILE_VERTICAL, 0);
    EXPECT_EQ(Outer(hA).top(), Outer(hB).top());
    EXPECT_LT(Outer(hA).right(), Outer(hB).left());
    SendMessage(m_hClient, WM_MDITILE, MDITILE_HORIZONTAL, 0);
    EXPECT_EQ(Outer(hA).left(), Outer(hB).left());
    EXPECT_LT(Outer(hA).bottom(), Outer(hB).top());
}

TEST_F(MdiTest, CascadeStepsChildrenByTheirCaptionAndKeepsThemLarge)
{
    CRecorder a;
    HWND hA = NewChild("A");
    CRecorder b;
    HWND hB = NewChild("B");
    CRecorder c;
    HWND hC = NewChild("C");
    SubWindow(hB)->showMaximized();  // a maximised child takes part restored
    SubWindow(hC)->mdiArea()->setActiveSubWindow(SubWindow(hC));
    const HWND vChildren[] = {hA, hB, hC};
    RECT rcClient;
    GetClientRect(m_hClient, &rcClient);
    // The area in client coordinates, starting at (0, 0).
    const QRect area(0, 0, rcClient.right, rcClient.bottom);
    // Cascading again must not shrink anything.
    for (int nTimes = 0; nTimes < 2; ++nTimes) {
        SendMessage(m_hClient, WM_MDICASCADE, 0, 0);
        for (int i = 0; i < 3; ++i) {
            const QRect rc = Outer(vChildren[i]);
            // The caption height is the y of the inner widget within its subwindow. Child i's
            // top-left must sit at i times it on both axes, so child 2 is at (2 × caption, 2 ×
            // caption).
            const int nCaption = SubWindow(vChildren[i])->widget()->y();
            EXPECT_FALSE(SubWindow(vChildren[i])->isMaximized()) << i;
            EXPECT_EQ(rc.topLeft(), QPoint(i * nCaption, i * nCaption)) << i;
            // Each child keeps at least two thirds of the area's width and height and stays wholly
            // inside it.
            EXPECT_GE(rc.width(), area.width() * 2 / 3) << i;
            EXPECT_GE(rc.height(), area.height() * 2 / 3) << i;
            EXPECT_TRUE(area.contains(rc)) << i;
        }
    }
    // Cascading leaves C, made active before, still active.
    EXPECT_EQ(Active(nullptr), hC);
}

class ControlsTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The parent recorder receives the controls' WM_COMMAND and WM_NOTIFY.
        m_hParent = m_parent.Create("Parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr);
    }
    CRecorder m_parent;
    HWND m_hParent = nullptr;
};

TEST_F(ControlsTest, ReportListShowsRowsVerbatimAndClears)
{
    HWND hList = CreateWindowEx(0, "SysListView32", "", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, m_hParent, nullptr,
                                nullptr, nullptr);
    ListView_SetExtendedListViewStyle(hList, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    const char* vTitles[] = {"Block Name", "Line", "Column", "Message"};
    // Column i is 40 + i wide, so column 3 reads back as 43.
    for (int i = 0; i < 4; ++i) ListView_InsertColumn(hList, i, vTitles[i], 40 + i, LVCFMT_LEFT);
    int nRow = ListView_InsertItem(hList, 0, "Block1");
    // The trailing newline is kept as given, not trimmed.
    ListView_SetItemText(hList, nRow, 3, "Error: syntax error\n");
    EXPECT_EQ(ListView_GetItemText(hList, 0, 0), "Block1");
    EXPECT_EQ(ListView_GetItemText(hList, 0, 3), "Error: syntax error\n");
    EXPECT_EQ(ListView_GetColumnWidth(hList, 3), 43);
    ListView_InsertItem(hList, 1, "Block2");
    EXPECT_EQ(ListView_GetItemCount(hList), 2);
    ListView_DeleteAllItems(hList);
    EXPECT_EQ(ListView_GetItemCount(hList), 0);
}

TEST_F(ControlsTest, RichTextFindsWholeCaseSensitiveWords)
{
    // In this text "Log" starts at 14 and the lone "log" spans 18 to 21. log10, dlog and logs do
    // not count as the word.
    HWND hEdit = CreateWindowEx(0, "RICHEDIT", "log10(x) dlog Log log logs", WS_CHILD | WS_VISIBLE | ES_MULTILINE,
                                0, 0, 300, 200, m_hParent, reinterpret_cast<HMENU>(1), nullptr, nullptr);
    struct Case {
        const char* pWord;
        int nStart, nEnd;
        int nExpected;
    } cases[] = {
        {"log", 0, -1, 18},     // not in log10, dlog, Log or logs
        {"log10", 0, -1, 0},
        {"log", 0, 21, 18},     // ends exactly at the limit
        {"log", 0, 20, -1},     // would end past the limit
        {"log", 19, -1, -1},
        {"Log", 0, -1, 14},
    };
    // nEnd -1 searches to the end. A match must end at or before nEnd, so a limit of 21 finds 18
    // and 20 does not. Starting at 19 leaves only "logs", which is not the word.
    for (const Case& c : cases)
        EXPECT_EQ(RichEdit_FindWord(hEdit, c.nStart, c.nEnd, c.pWord), c.nExpected) << c.pWord << " from " << c.nStart;
}

TEST_F(ControlsTest, RichTextReportsEditsKeysAndMouseButNotColouring)
{
    HWND hEdit = CreateWindowEx(0, "RICHEDIT", "if x\nwhile", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0, 300, 200,
                                m_hParent, reinterpret_cast<HMENU>(5), nullptr, nullptr);
    // Asks for change, key and mouse notifications to the parent.
    Edit_SetEventMask(hEdit, ENM_CHANGE | ENM_KEYEVENTS | ENM_MOUSEEVENTS);
    // Colouring characters 0 and 1 changes format only: character 3 stays uncoloured, and no
    // EN_CHANGE reaches the parent.
    RichEdit_SetColor(hEdit, 0, 2, RGB(0, 0, 255));
    EXPECT_EQ(RichEdit_GetColor(hEdit, 0), RGB(0, 0, 255));
    EXPECT_NE(RichEdit_GetColor(hEdit, 3), RGB(0, 0, 255));
    EXPECT_EQ(m_parent.Last(WM_COMMAND), nullptr);

    RichEdit_SetSel(hEdit, 4, 4);
    // Typing "y" after "if x" is a key event, reported by WM_NOTIFY with control id 5. It is also
    // an edit, reported by WM_COMMAND with EN_CHANGE.
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_Y, Qt::NoModifier, "y");
    QApplication::sendEvent(hEdit, &typed);
    const Received* pNotify = m_parent.Last(WM_NOTIFY);
    ASSERT_NE(pNotify, nullptr);
    EXPECT_EQ(pNotify->wParam, 5u);
    const Received* pChange = m_parent.Last(WM_COMMAND);
    ASSERT_NE(pChange, nullptr);
    EXPECT_EQ(HIWORD(pChange->wParam), EN_CHANGE);
    EXPECT_EQ(LOWORD(pChange->wParam), 5u);
    EXPECT_EQ(GetWindowTextString(hEdit), "if xy\nwhile");
    EXPECT_EQ(RichEdit_LineFromChar(hEdit, 7), 1);
    EXPECT_EQ(RichEdit_LineIndex(hEdit, 1), 6);
    EXPECT_EQ(RichEdit_LineLength(hEdit, 7), 5);
}

TEST_F(ControlsTest, EditControlsGiveBackTheirWholeText)
{
    struct Case {
        const char* pName;
        UINT nStyle;
        const char* pText;
    } cases[] = {
        {"one line", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, "Block 1"},
        {"multi-line", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL, "first\nsecond"},
    };
    for (const Case& c : cases) {
        HWND hEdit = CreateWindowEx(0, "EDIT", c.pText, c.nStyle, 0, 0, 100, 40, m_hParent, nullptr, nullptr, nullptr);
        ASSERT_NE(hEdit, nullptr) << c.pName;
        // Length and text must match the whole creation text, including the newline of the
        // multi-line edit; the 64-byte buffer holds either.
        EXPECT_EQ(GetWindowTextLength(hEdit), static_cast<int>(strlen(c.pText))) << c.pName;
        char szText[64];
        GetWindowText(hEdit, szText, sizeof szText);
        EXPECT_STREQ(szText, c.pText) << c.pName;
        DestroyWindow(hEdit);
        // After DestroyWindow the handle no longer counts as a window.
        EXPECT_FALSE(IsWindow(hEdit)) << c.pName;
    }
}

TEST_F(ControlsTest, StatusBarHoldsOneTextPart)
{
    // The bar starts with the given text in part 0 and has id 50001.
    HWND hStatus = CreateStatusWindow(WS_CHILD | WS_VISIBLE, "Stopped", m_hParent, 50001);
    EXPECT_EQ(StatusBar_GetText(hStatus, 0), "Stopped");
    StatusBar_SetText(hStatus, 0, "Running ...");
    EXPECT_EQ(StatusBar_GetText(hStatus, 0), "Running ...");
    SendMessage(hStatus, WM_SIZE, 0, 0);
    RECT rcParent;
    GetClientRect(m_hParent, &rcParent);
    // After WM_SIZE the bar sits at the parent's bottom. Qt's bottom() is the last pixel row, so
    // adding 1 meets the client height.
    EXPECT_EQ(hStatus->geometry().bottom() + 1, rcParent.bottom);
}

}  // namespace
