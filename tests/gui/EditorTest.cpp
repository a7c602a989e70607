// The script editor: colouring as the user types, Save, function keys,
// placement and closing.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QTimer>
#include <functional>

#include "FrameFixture.h"
#include "model/CBlockUnit.h"
#include "model/CVariable.h"
#include "windows/BlockWindowTable.h"
#include "windows/BlockWindows.h"
#include "windows/CSourceEditor.h"

namespace {

// These are the colours the tests expect: keywords blue, names such as log10 and TIME red, and
// everything else black.
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);

class EditorTest : public FrameTest {
protected:
    // Opens a new document with command 40020, which FrameTest labels "new document", adds a
    // function block named Gain with the given script, and opens the block's editor. m_pBlock
    // keeps the block for Type, Key and ColoursOf, so Open must be called before them.
    CSourceEditor* Open(const std::string& sScript)
    {
        StartFrame();
        Command(40020);
        m_pBlock = new CBlockUnit(BLOCK_FUNCTION, 10, 10);
        m_pBlock->m_sName = "Gain";
        m_pBlock->m_sScript = sScript;
        RootDoc()->AddBlock(m_pBlock);
        OpenBlockEditor(m_pBlock);
        return BlockWindowsOpen().Editor(m_pBlock);
    }

    // Types at the end of the text, one key at a time, as the user would.
    void Type(const std::string& sText)
    {
        // Type first moves the caret to the end of the text, so every key appends.
        HWND hEdit = BlockWindowsOpen().Editor(m_pBlock)->m_hEdit;
        int nEnd = static_cast<int>(GetWindowTextString(hEdit).size());
        RichEdit_SetSel(hEdit, nEnd, nEnd);
        for (char ch : sText) {
            // Each key event carries only text, with key code 0, so the control inserts the
            // character as typed input.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(ch)));
            QApplication::sendEvent(hEdit, &press);
        }
    }

    void Key(WPARAM nKey)
    {
        // Only F5 to F8 are mapped. Any other virtual key finds no entry and sends nothing.
        static const std::pair<WPARAM, int> kKeys[] = {
            {VK_F5, Qt::Key_F5}, {VK_F6, Qt::Key_F6}, {VK_F7, Qt::Key_F7}, {VK_F8, Qt::Key_F8}};
        for (auto [nVk, nQt] : kKeys) {
            if (nVk != nKey) continue;
            QKeyEvent press(QEvent::KeyPress, nQt, Qt::NoModifier);
            QApplication::sendEvent(BlockWindowsOpen().Editor(m_pBlock)->m_hEdit, &press);
        }
    }

    // Colour of each character of the word found at its first place in the text.
    std::vector<COLORREF> ColoursOf(const std::string& sWord, size_t nFrom = 0)
    {
        // ColoursOf returns an empty vector when the word is absent. nFrom lets a caller skip
        // earlier occurrences.
        HWND hEdit = BlockWindowsOpen().Editor(m_pBlock)->m_hEdit;
        std::string sText = GetWindowTextString(hEdit);
        size_t nPos = sText.find(sWord, nFrom);
        std::vector<COLORREF> v;
        for (size_t i = 0; nPos != std::string::npos && i < sWord.size(); ++i)
            v.push_back(RichEdit_GetColor(hEdit, static_cast<int>(nPos + i)));
        return v;
    }

    // Builds n copies of one colour, to compare against ColoursOf for a word coloured throughout.
    static std::vector<COLORREF> All(COLORREF cr, size_t n) { return std::vector<COLORREF>(n, cr); }

    CBlockUnit* m_pBlock = nullptr;
};

TEST_F(EditorTest, OpeningColoursKeywordsAndNamesAsWholeWords)
{
    // The script holds words that only contain a keyword or name ("dlog", "diff"), differ from one
    // in case ("If", "time"), and a keyword inside a line comment ("// if").
    Open("module [y] = Gain(u)\n{\n    y = log10(u) + dlog + TIME; // if\n    diff = If + time;\n}\n");
    struct Case {
        const char* pWord;
        COLORREF crColour;
    } cases[] = {
        {"module", kBlue}, {"log10", kRed}, {"dlog", kBlack}, {"TIME", kRed}, {"if", kBlue},
        {"diff", kBlack},  {"If", kBlack},  {"time", kBlack}, {"Gain", kBlack},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColoursOf(std::string(c.pWord) + (c.pWord == std::string("if") ? "\n" : "")).front(), c.crColour)
            << c.pWord;
    EXPECT_EQ(ColoursOf("log10"), All(kRed, 5));
    // The editor's caption is the block's name followed by the editor suffix.
    EXPECT_EQ(GetWindowTextString(BlockWindowsOpen().Editor(m_pBlock)->m_hWnd), "Gain - 脚本");
}

// Colouring follows each keystroke as whole words: "whil" is black, "while" turns blue, and
// "whiles" falls back to black.
TEST_F(EditorTest, TypingRecoloursTheCaretLine)
{
    Open("module [y] = Gain(u)\n{\n");
    Type("whil");
    EXPECT_EQ(ColoursOf("whil"), All(kBlack, 4));
    Type("e");
    EXPECT_EQ(ColoursOf("while"), All(kBlue, 5));
    Type("s");
    EXPECT_EQ(ColoursOf("whiles"), All(kBlack, 6));
    Type(" sqrt");
    EXPECT_EQ(ColoursOf("sqrt"), All(kRed, 4));
}

TEST_F(EditorTest, SaveCopiesTheTextAndClosingWithoutSaveKeepsTheScript)
{
    const std::string sScript = "module [y] = Gain(u)\n{\n    y = u;\n}\n";
    CSourceEditor* pEditor = Open(sScript);
    Type("// more");
    HWND hEditor = pEditor->m_hWnd;
    // The scripted answer IDNO declines the save question that closing an edited editor asks.
    Modal::Push({IDNO, "", {}});
    SendMessage(hEditor, WM_CLOSE, 0, 0);
    EXPECT_EQ(BlockWindowsOpen().Editor(m_pBlock), nullptr);
    EXPECT_EQ(m_pBlock->m_sScript, sScript);

    OpenBlockEditor(m_pBlock);
    Type("// more");
    // After reopening, the editor shows the stored script without the discarded typing, so one "//
    // more" appended here gives exactly sScript + "// more".
    SendMessage(BlockWindowsOpen().Editor(m_pBlock)->m_hWnd, WM_COMMAND, 40022, 0);
    EXPECT_EQ(m_pBlock->m_sScript, sScript + "// more");
}

TEST_F(EditorTest, FrameSaveTakesTheActiveEditorsText)
{
    const std::string sPath = TempPath("editor-save.crv");
    Open("module [y] = Gain(u)\n{\n    y = u;\n}\n");
    Type("// saved");
    // The document has no file yet, so the frame's Save asks for a path, and this scripted answer
    // gives it.
    Modal::Push({0, sPath, {}});
    Command(40022);
    // "// saved" is 8 characters, so the script's last 8 characters must be exactly the typed
    // text.
    EXPECT_EQ(m_pBlock->m_sScript.substr(m_pBlock->m_sScript.size() - 8), "// saved");
}

TEST_F(EditorTest, F5CompilesTheDocumentWithTheUnsavedText)
{
    Open("module [y] = Gain(u)\n{\n    y = u;\n}\n");
    // The first compile gives the block one input, from "Gain(u)".
    Command(40004);
    ASSERT_EQ(m_pBlock->m_vInput.size(), 1u);
    HWND hEdit = BlockWindowsOpen().Editor(m_pBlock)->m_hEdit;
    // SetWindowText changes the editor without saving, so only F5 can carry the new text into the
    // block.
    SetWindowText(hEdit, "module [y, z] = Gain(u, v, w)\n{\n    y = u;\n}\n");
    Key(VK_F5);
    // Three inputs (u, v, w) and two outputs (y, z) show that F5 compiled the unsaved text and
    // stored it in the block.
    EXPECT_EQ(m_pBlock->m_vInput.size(), 3u);
    EXPECT_EQ(m_pBlock->m_vOutput.size(), 2u);
    EXPECT_EQ(m_pBlock->m_sScript, GetWindowTextString(hEdit));
}

// Ctrl+S in the editor does what 保存 does there: the text goes into the
// block, then the network into its file.
TEST_F(EditorTest, CtrlSInTheEditorSavesTheTextAndTheNetwork)
{
    const std::string sPath = TempPath("editor-ctrl-s.crv");
    // Removing the file first ensures the load below reads this test's save and not a file left by
    // an earlier run.
    std::remove(sPath.c_str());
    Open("module [y] = Gain(u)\n{\n    y = u;\n}\n");
    Type("// tuned");
    Modal::Push({0, sPath, {}});
    QKeyEvent press(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier);
    QApplication::sendEvent(BlockWindowsOpen().Editor(m_pBlock)->m_hEdit, &press);
    EXPECT_EQ(m_pBlock->m_sScript, "module [y] = Gain(u)\n{\n    y = u;\n}\n// tuned");
    EXPECT_EQ(m_pFrame->m_sFileName, sPath);
    // Loading into a separate CModelDoc checks the bytes on disk, not the block in memory.
    CModelDoc saved;
    ASSERT_TRUE(saved.Load(sPath.c_str()).Ok());
    ASSERT_EQ(saved.m_lBlockLst.size(), 1u);
    EXPECT_EQ(saved.m_lBlockLst.front()->m_sScript, m_pBlock->m_sScript);
}

TEST_F(EditorTest, PlacementIsRestoredOnReopen)
{
    CSourceEditor* pEditor = Open("module [y] = Gain(u) { y = u; }");
    // The window is moved relative to the document area, which is also what the offsets below are
    // measured against.
    MoveWindow(pEditor->m_hWnd, 21, 32, 345, 256, TRUE);
    SendMessage(pEditor->m_hWnd, WM_CLOSE, 0, 0);
    OpenBlockEditor(m_pBlock);
    RECT rc, rcParent;
    GetWindowRect(BlockWindowsOpen().Editor(m_pBlock)->m_hWnd, &rc);
    GetWindowRect(m_pFrame->m_hMDIClient, &rcParent);
    EXPECT_EQ(rc.left - rcParent.left, 21);
    EXPECT_EQ(rc.top - rcParent.top, 32);
    EXPECT_EQ(rc.right - rc.left, 345);
    EXPECT_EQ(rc.bottom - rc.top, 256);
}

// A right-click arrives as a press at the control's viewport, then as a
// context-menu event. Only the editor's own menu may open, once: a second one,
// or the toolkit's English menu after it, swallowed the next clicks.
TEST_F(EditorTest, RightClickOpensTheEditorsMenuOnceAndItsCommandReachesTheControl)
{
    CSourceEditor* pEditor = Open("module [y] = Gain(u) { y = u; }");
    auto* pEdit = static_cast<QAbstractScrollArea*>(pEditor->m_hEdit);
    // Characters 0 to 7 are "module " with its space, so the scripted cut leaves the text starting
    // at "[y]".
    RichEdit_SetSel(pEditor->m_hEdit, 0, 7);
    Modal::Push({40025, "", {}});  // cut, chosen from the menu
    const QPointF pt(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, pt, pEdit->viewport()->mapToGlobal(pt), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(pEdit->viewport(), &press);
    // A single popup in the log shows that the mouse press alone opened the editor's menu and ran
    // its cut.
    ASSERT_EQ(Modal::Log().size(), 1u);
    EXPECT_EQ(Modal::Log()[0].nKind, Modal::Kind::PopupMenu);
    EXPECT_EQ(GetWindowTextString(pEditor->m_hEdit), "[y] = Gain(u) { y = u; }");

    QWidget* pBuiltInMenu = nullptr;
    // The zero-delay timer runs during processEvents. If any popup is open by then, it records and
    // closes it so the test cannot hang in the toolkit's own menu.
    QTimer::singleShot(0, [&pBuiltInMenu] {
        pBuiltInMenu = QApplication::activePopupWidget();
        if (pBuiltInMenu) pBuiltInMenu->close();
    });
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, pt.toPoint(), pEdit->viewport()->mapToGlobal(pt.toPoint()));
    QApplication::sendEvent(pEdit->viewport(), &menuEvent);
    QCoreApplication::processEvents();
    EXPECT_EQ(pBuiltInMenu, nullptr);
    // The context-menu event must not open the editor's menu a second time.
    EXPECT_EQ(Modal::Log().size(), 1u);
}

// Colouring is no step of the text's history: one undo takes back what was
// typed, whichever of the editor's ways asks for it, and never the canvas's
// edit behind it.
TEST_F(EditorTest, UndoAndRedoActOnTheTextFromKeysMenusAndTheFrame)
{
    const std::string sScript = "module [y] = Gain(u) { y = u; }";
    CSourceEditor* pEditor = Open(sScript);
    HWND hEdit = pEditor->m_hEdit;
    SetFocus(hEdit);
    EXPECT_FALSE(pEditor->CanUndoText(true));
    // Adding a block changes the canvas. Each text undo below must leave this block in place.
    RootDoc()->AddBlock(BLOCK_TEXT, 200, 200);  // an edit of the canvas the text's undo must leave
    const size_t nBlocks = RootDoc()->m_lBlockLst.size();
    auto ctrlKey = [hEdit](Qt::Key nKey, Qt::KeyboardModifiers mods) {
        QKeyEvent press(QEvent::KeyPress, nKey, Qt::ControlModifier | mods);
        QApplication::sendEvent(hEdit, &press);
    };
    struct Way {
        const char* pName;
        std::function<void()> fnUndo;
        std::function<void()> fnRedo;
    } const ways[] = {
        {"keys", [&] { ctrlKey(Qt::Key_Z, Qt::NoModifier); }, [&] { ctrlKey(Qt::Key_Y, Qt::NoModifier); }},
        {"Ctrl+Shift+Z", [&] { ctrlKey(Qt::Key_Z, Qt::NoModifier); },
         [&] { ctrlKey(Qt::Key_Z, Qt::ShiftModifier); }},
        {"edit menu", [&] { Command(ID_UNDO); }, [&] { Command(ID_REDO); }},
        {"editor menu", [&] { SendMessage(pEditor->m_hWnd, WM_COMMAND, ID_UNDO, 0); },
         [&] { SendMessage(pEditor->m_hWnd, WM_COMMAND, ID_REDO, 0); }},
    };
    // Each way ends with an undo back to sScript, so every loop starts from the same text and undo
    // state.
    for (const Way& way : ways) {
        Type(" while");
        EXPECT_EQ(ColoursOf("while"), All(kBlue, 5)) << way.pName;
        way.fnUndo();
        EXPECT_EQ(GetWindowTextString(hEdit), sScript) << way.pName;
        // A single undo leaves nothing to undo, which shows the colouring added no steps of its
        // own to the history.
        EXPECT_FALSE(pEditor->CanUndoText(true)) << way.pName;
        way.fnRedo();
        EXPECT_EQ(GetWindowTextString(hEdit), sScript + " while") << way.pName;
        EXPECT_EQ(ColoursOf("while"), All(kBlue, 5)) << way.pName;
        way.fnUndo();
        EXPECT_EQ(RootDoc()->m_lBlockLst.size(), nBlocks) << way.pName;
    }
}

TEST_F(EditorTest, TheEditorsMenuOffersUndoOnlyWhenThereIsSomethingToUndoAndSelectsAll)
{
    CSourceEditor* pEditor = Open("module [y] = Gain(u) { y = u; }");
    auto* pEdit = static_cast<QAbstractScrollArea*>(pEditor->m_hEdit);
    auto rightClick = [pEdit] {
        const QPointF pt(5, 5);
        QMouseEvent press(QEvent::MouseButtonPress, pt, pEdit->viewport()->mapToGlobal(pt), Qt::RightButton,
                          Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(pEdit->viewport(), &press);
    };
    // The menu positions 2 and 3 are the undo and redo items named in the comments below.
    HMENU hPopup = GetSubMenu(pEditor->m_hMenu, 0);
    // The answer 0 chooses nothing, so this click only makes the menu update its items.
    Modal::Push({0, "", {}});
    rightClick();
    EXPECT_FALSE(IsMenuItemEnabled(hPopup, 2));  // 撤销
    Type(";");
    // Choosing select-all must select from 0 to the end of the text.
    Modal::Push({ID_SELECT_ALL, "", {}});
    rightClick();
    EXPECT_TRUE(IsMenuItemEnabled(hPopup, 2));
    EXPECT_FALSE(IsMenuItemEnabled(hPopup, 3));  // 重做
    int nStart = -1, nEnd = -1;
    RichEdit_GetSel(pEditor->m_hEdit, &nStart, &nEnd);
    EXPECT_EQ(nStart, 0);
    EXPECT_EQ(nEnd, static_cast<int>(GetWindowTextString(pEditor->m_hEdit).size()));
}

TEST_F(EditorTest, OpeningAgainKeepsOneEditorAndDeletingTheBlockClosesIt)
{
    CSourceEditor* pEditor = Open("module [y] = Gain(u) { y = u; }");
    // Opening the same block again must return the editor already open, not a second one.
    OpenBlockEditor(m_pBlock);
    EXPECT_EQ(BlockWindowsOpen().Editor(m_pBlock), pEditor);
    HWND hEditor = pEditor->m_hWnd;
    Command(40020);
    Modal::Push({IDOK, "", {}});
    Command(40020);  // the old document and its blocks go
    // Replacing the document destroys the window of the editor that belonged to its block.
    EXPECT_FALSE(IsWindow(hEditor));
}

}  // namespace

namespace {

// For a subsystem block, OpenBlockEditor opens a view of the block's sub-document, captioned with
// the block's name, and never a script editor.
TEST_F(FrameTest, SubsystemOpensItsViewOnceAndItsDeletionClosesIt)
{
    StartFrame();
    Command(40020);
    RootDoc()->AddBlock(BLOCK_SUBSYSTEM, 10, 10);
    CBlockUnit* pBlock = RootDoc()->m_pBlockCurr;
    ASSERT_NE(pBlock->m_pSubDoc, nullptr);
    pBlock->m_sName = "Inner";
    OpenBlockEditor(pBlock);
    ASSERT_NE(BlockWindowsOpen().View(pBlock), nullptr);
    CModelView* pView = BlockWindowsOpen().View(pBlock);
    EXPECT_EQ(pView->m_pDocument, pBlock->m_pSubDoc);
    EXPECT_EQ(GetWindowTextString(pView->m_hWnd), "Inner");
    OpenBlockEditor(pBlock);
    EXPECT_EQ(BlockWindowsOpen().View(pBlock), pView);
    EXPECT_EQ(BlockWindowsOpen().Editor(pBlock), nullptr);

    HWND hView = pView->m_hWnd;
    // Only selected blocks are deleted, so the block is marked first. Its deletion must close its
    // view.
    pBlock->m_bSelected = 1;
    RootDoc()->DelSelection();
    EXPECT_FALSE(IsWindow(hView));
}

}  // namespace

namespace {

// A new function block's default script colours only the word "module" blue, and every other
// character is black.
TEST_F(FrameTest, DefaultScriptColoursOnlyModule)
{
    StartFrame();
    Command(40020);
    RootDoc()->AddBlock(BLOCK_FUNCTION, 10, 10);
    CBlockUnit* pBlock = RootDoc()->m_pBlockCurr;
    OpenBlockEditor(pBlock);
    HWND hEdit = BlockWindowsOpen().Editor(pBlock)->m_hEdit;
    std::string sText = GetWindowTextString(hEdit);
    size_t nModule = sText.find("module");
    ASSERT_NE(nModule, std::string::npos);
    for (size_t i = 0; i < sText.size(); ++i) {
        // 6 is the length of "module".
        bool bInModule = i >= nModule && i < nModule + 6;
        EXPECT_EQ(RichEdit_GetColor(hEdit, static_cast<int>(i)), bInModule ? kBlue : kBlack) << i << " in " << sText;
    }
}

}  // namespace
