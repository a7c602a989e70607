// Unsaved changes: what marks a document changed, the root window's caption,
// and the question before Exit, Open or closing the root window loses them.
#include <gtest/gtest.h>

#include <functional>

#include "FrameFixture.h"
#include "model/CBlockUnit.h"
#include "windows/BlockWindowTable.h"
#include "windows/BlockWindows.h"
#include "windows/CSourceEditor.h"
#include "windows/Commands.h"

namespace {

// The Gain block's script as the fixture saves it, trailing newline included; the editor tests
// expect exactly this text, or this text with "// tuned" appended.
const char kScript[] = "module [y] = Gain(u)\n{\n    y = u;\n}\n";

// Every case builds its own saved network, drives the root canvas with synchronous window
// messages, and checks files through a separate CModelDoc, so the checks see what was written to
// disk rather than the open document.
class UnsavedTest : public FrameTest {
protected:
    // A network of a function block "Gain" at (100, 100) and an input port
    // block "u" at (300, 100), saved as unsaved.crv, opened in a new frame.
    void OpenFixture()
    {
        // The file is written before the frame starts, so the frame opens a document that matches
        // the disk, and the last assert makes every case start from an unmarked document.
        m_sPath = TempPath("unsaved.crv");
        CModelDoc doc;
        // These blocks are built directly rather than through AddBlock(type, x, y), so that their
        // name and script are set before the save.
        auto* pGain = new CBlockUnit(BLOCK_FUNCTION, 100, 100);
        pGain->m_sName = "Gain";
        pGain->m_sScript = kScript;
        doc.AddBlock(pGain);
        auto* pPort = new CBlockUnit(BLOCK_INPUT, 300, 100);
        pPort->m_sName = "u";
        doc.AddBlock(pPort);
        // An empty sWhy means the save worked; asserting on it stops the case before StartFrame if
        // the temporary file cannot be written.
        ASSERT_EQ(doc.Save(m_sPath.c_str()).sWhy, "");
        StartFrame({m_sPath});
        ASSERT_NE(RootDoc(), nullptr);
        ASSERT_FALSE(RootDoc()->IsModified());
    }

    // This is a linear search of the root list by exact name, and the first match in list order
    // wins. It returns nullptr when no block has the name, which the delete test uses to see that
    // a block is gone.
    CBlockUnit* Block(const std::string& sName)
    {
        for (CBlockUnit* pBlock : RootDoc()->m_lBlockLst)
            if (pBlock->m_sName == sName) return pBlock;
        return nullptr;
    }

    HWND RootWnd() { return m_pFrame->m_pRootView->m_hWnd; }

    // SendMessage runs the handler before it returns, so the document already shows the effect.
    // The default flags say the left button is held; a release passes 0.
    void Mouse(UINT nMsg, int x, int y, WPARAM flags = MK_LBUTTON)
    {
        SendMessage(RootWnd(), nMsg, flags, MAKELPARAM(x, y));
    }

    // This is the integer centre of the block's rectangle; for example, x 100 and width 60 give
    // 130. The named block must exist.
    Point Middle(const std::string& sName)
    {
        const Rect& rc = Block(sName)->m_rcBlock;
        return Point{rc.x + rc.width / 2, rc.y + rc.height / 2};
    }

    // Selects the block through a click at its middle.
    // A click brings the canvas to the front, as it does on the screen.
    void ClickBlock(const std::string& sName)
    {
        SetFocus(RootWnd());
        const Point pt = Middle(sName);
        Mouse(WM_LBUTTONDOWN, pt.x, pt.y);
        // The release carries no button flags, because the button is no longer down.
        Mouse(WM_LBUTTONUP, pt.x, pt.y, 0);
    }

    // A subsystem block added through the document, as a loaded one would be.
    CBlockUnit* AddSubsystem()
    {
        // The document leaves the block it adds as m_pBlockCurr, which is how the helper gets it
        // back; it sits at (100, 300), below the fixture's two blocks.
        RootDoc()->AddBlock(BLOCK_SUBSYSTEM, 100, 300);
        return RootDoc()->m_pBlockCurr;
    }

    // A new function block drawn on the canvas as the user draws one.
    void DrawBlock()
    {
        // The command arms the canvas for a new function block, and the drag from (400, 300) to
        // (460, 340) draws its rectangle on empty canvas, clear of Gain and u. The root list then
        // holds three blocks, as several cases assert.
        Command(ID_NEW_FUNCTION);
        Mouse(WM_LBUTTONDOWN, 400, 300);
        Mouse(WM_LBUTTONUP, 460, 340, 0);
    }

    // The root window's title is "Root Document", with a trailing "*" while the document is marked
    // changed.
    std::string Caption() { return GetWindowTextString(RootWnd()); }

    // A file that fails to load counts as 0 blocks, so a write that never happened cannot match a
    // count of 2 or 3.
    static size_t BlocksInFile(const std::string& sPath)
    {
        CModelDoc doc;
        return doc.Load(sPath.c_str()).Ok() ? doc.m_lBlockLst.size() : 0;
    }

    // This returns an empty string both when the load fails and when no block has that name.
    static std::string ScriptInFile(const std::string& sPath, const std::string& sBlock)
    {
        CModelDoc doc;
        if (doc.Load(sPath.c_str()).Ok())
            for (const CBlockUnit* pBlock : doc.m_lBlockLst)
                if (pBlock->m_sName == sBlock) return pBlock->m_sScript;
        return "";
    }

    // Ends a case of a table: a frame that destroyed itself is only deleted.
    void EndCase(HWND hFrame)
    {
        // When leaving destroyed the frame window, the C++ object still exists; it is deleted here
        // and the pointer cleared, so the TearDown below does not use it.
        if (!IsWindow(hFrame)) {
            delete m_pFrame;
            m_pFrame = nullptr;
        }
        // TearDown is called here, inside the test, so that each row of a table gets a fresh
        // frame. Clearing m_pFrame afterwards means the TearDown that gtest runs at the end finds
        // no frame left over from this case.
        TearDown();
        m_pFrame = nullptr;
        Modal::Script();
    }

    std::string m_sPath;
};

class LeaveTest : public UnsavedTest {
protected:
    void Exit() { Command(ID_EXIT); }
    void Open()
    {
        // The file dialog's answer is queued after any answer the case has already pushed for the
        // save question, because answers are taken in the order they were pushed, as the untitled
        // test's log order shows.
        Modal::Push({0, ExamplePath("branches.crv"), {}});
        Command(ID_FILE_OPEN);
    }
    // WM_CLOSE goes to the root view, not to the frame.
    void CloseRoot() { SendMessage(RootWnd(), WM_CLOSE, 0, 0); }

    // The ways to leave a document, by name.
    std::vector<std::pair<const char*, std::function<void()>>> Ways()
    {
        // Each table test runs every row once for each of these three ways.
        return {{"Exit", [this] { Exit(); }}, {"Open", [this] { Open(); }}, {"close root", [this] { CloseRoot(); }}};
    }

    // The fixture's document is no longer shown (the program ended, another
    // file is open, or no document is).
    bool Left(HWND hFrame)
    {
        // The order of the tests matters: m_pFrame is only dereferenced once IsWindow has shown
        // that the frame window still exists.
        return !IsWindow(hFrame) || !m_pFrame->m_pRootView || m_pFrame->m_sFileName != m_sPath;
    }

    std::vector<std::string> Questions()
    {
        // The 0xF mask keeps only the button-set bits of the MessageBox type, so icon or
        // default-button flags cannot hide a question. Plain boxes and file dialogs are left out.
        std::vector<std::string> v;
        for (const Modal::Shown& s : Modal::Log())
            if (s.nKind == Modal::Kind::MessageBox && (s.nType & 0xF) == MB_YESNOCANCEL) v.push_back(s.sText);
        return v;
    }
};

// There are nine cases, three ways times three answers. Yes writes the drawn block, so the file
// holds 3 blocks. No and cancel leave the saved 2. Only cancel keeps the document shown, still
// with 3 blocks and the star.
TEST_F(LeaveTest, EveryWayOfLeavingAChangedDocumentAsksAndFollowsTheAnswer)
{
    struct Answer {
        const char* pName;
        int nButton;
        bool bLeaves;
        size_t nBlocksInFile;
    } const answers[] = {{"yes", IDYES, true, 3}, {"no", IDNO, true, 2}, {"cancel", IDCANCEL, false, 2}};
    for (auto& [pWay, fnLeave] : Ways()) {
        for (const Answer& a : answers) {
            const std::string sCase = std::string(pWay) + " / " + a.pName;
            OpenFixture();
            HWND hFrame = m_pFrame->m_hWnd;
            DrawBlock();
            // Asserting on the draw here keeps a failed draw from being mistaken for a wrong
            // answer later on.
            ASSERT_EQ(RootDoc()->m_lBlockLst.size(), 3u) << sCase;
            // The answer is queued before the leaving action, because the question is shown, and
            // answered, during fnLeave.
            Modal::Push({a.nButton, "", {}});
            fnLeave();
            // Comparing the whole vector also catches a second question.
            EXPECT_EQ(Questions(), std::vector<std::string>{"保存对 unsaved.crv 的修改吗?"}) << sCase;
            EXPECT_EQ(Left(hFrame), a.bLeaves) << sCase;
            EXPECT_EQ(BlocksInFile(m_sPath), a.nBlocksInFile) << sCase;
            if (!a.bLeaves) {
                EXPECT_EQ(RootDoc()->m_lBlockLst.size(), 3u) << sCase;
                EXPECT_EQ(Caption(), "Root Document*") << sCase;
            }
            EndCase(hFrame);
        }
    }
}

// Each setup ends with the document unmarked: opened only, changed by actions that are not edits,
// or edited and then saved. No answer is queued, so any question would show up in Questions().
TEST_F(LeaveTest, AnUnchangedDocumentIsLeftWithoutAQuestion)
{
    struct Setup {
        const char* pName;
        std::function<void()> fnBefore;
    } const setups[] = {
        {"just opened", [] {}},
        {"compiled and selected", [this] {
             Command(ID_COMPILE);
             ClickBlock("Gain");
         }},
        {"edited and saved", [this] {
             DrawBlock();
             Command(ID_FILE_SAVE);
         }},
    };
    for (auto& [pWay, fnLeave] : Ways()) {
        for (const Setup& setup : setups) {
            const std::string sCase = std::string(pWay) + " / " + setup.pName;
            OpenFixture();
            HWND hFrame = m_pFrame->m_hWnd;
            setup.fnBefore();
            fnLeave();
            EXPECT_TRUE(Questions().empty()) << sCase;
            EXPECT_TRUE(Left(hFrame)) << sCase;
            EndCase(hFrame);
        }
    }
}

// Without a file, yes goes through Save As; a save that does not happen
// keeps the document.
TEST_F(LeaveTest, YesOnAnUntitledDocumentSavesAsAndANotDoneSaveKeepsIt)
{
    // An old file from an earlier run is removed first, so it cannot satisfy the block count.
    const std::string sGood = TempPath("untitled-saved.crv");
    // The directory does not exist, so writing this path fails.
    const std::string sBad = TempPath("no-such-dir/untitled.crv");
    std::remove(sGood.c_str());
    struct Case {
        const char* pName;
        std::string sPath;
        bool bLeaves;
    } const cases[] = {{"saved", sGood, true}, {"dialog cancelled", "", false}, {"write failed", sBad, false}};
    for (const Case& c : cases) {
        // With no file and a new document, the drawn block is its only block, hence the count of 1
        // below.
        StartFrame();
        HWND hFrame = m_pFrame->m_hWnd;
        Command(ID_FILE_NEW);
        DrawBlock();
        // Two answers are queued, yes for the question and then a path for Save As; the log entry
        // at index 1 being SaveFile shows the dialog came after the question.
        Modal::Push({IDYES, "", {}});
        Modal::Push({0, c.sPath, {}});
        Exit();
        EXPECT_EQ(Questions(), std::vector<std::string>{"保存对 Root Document 的修改吗?"}) << c.pName;
        EXPECT_EQ(Modal::Log().at(1).nKind, Modal::Kind::SaveFile) << c.pName;
        // The frame goes away only when the write happened; a cancelled dialog or a failed write
        // keeps the document and its star.
        EXPECT_EQ(!IsWindow(hFrame), c.bLeaves) << c.pName;
        if (c.bLeaves) {
            EXPECT_EQ(BlocksInFile(sGood), 1u) << c.pName;
        } else {
            EXPECT_EQ(Caption(), "Root Document*") << c.pName;
        }
        EndCase(hFrame);
    }
}

// Each action is paired with one that looks alike but leaves the content as it was. The flag and
// the caption must agree in every case.
TEST_F(UnsavedTest, EachKindOfEditMarksTheDocumentAndNothingElseDoes)
{
    const std::string sSubsystem = ExamplePath("subsystem.crv");
    struct Case {
        const char* pName;
        std::function<void()> fnAct;
        bool bChanges;
    } const cases[] = {
        {"draw a block", [this] { DrawBlock(); }, true},
        {"move a block", [this] {
             const Point pt = Middle("Gain");
             Mouse(WM_LBUTTONDOWN, pt.x, pt.y);
             Mouse(WM_MOUSEMOVE, pt.x + 10, pt.y + 10);
             Mouse(WM_MOUSEMOVE, pt.x + 40, pt.y + 60);
             // The block is pressed at its middle and released 40, 60 away, with moves in between,
             // as a drag on screen would be.
             Mouse(WM_LBUTTONUP, pt.x + 40, pt.y + 60, 0);
         }, true},
        {"rename a port block", [this] {
             ClickBlock("u");
             const Rect& rc = Block("u")->m_rcBlock;
             // A double-click just inside the corner of the already selected port block opens the
             // in-place editor. The press on empty canvas at (600, 400) then ends the editing.
             Mouse(WM_LBUTTONDBLCLK, rc.x + 2, rc.y + 2);
             SetWindowText(m_pFrame->m_pRootView->m_hEdit, "speed");
             Mouse(WM_LBUTTONDOWN, 600, 400);
         }, true},
        {"in-place editor left as it was", [this] {
             ClickBlock("u");
             const Rect& rc = Block("u")->m_rcBlock;
             Mouse(WM_LBUTTONDBLCLK, rc.x + 2, rc.y + 2);
             Mouse(WM_LBUTTONDOWN, 600, 400);
         }, false},
        {"delete the selection", [this] {
             ClickBlock("u");
             Command(ID_DELETE);
         }, true},
        {"delete with nothing selected", [this] {
             // The press on empty canvas clears any selection, so the delete has nothing to act
             // on.
             Mouse(WM_LBUTTONDOWN, 600, 400);
             Command(ID_DELETE);
         }, false},
        {"cut", [this] {
             ClickBlock("Gain");
             Command(ID_CUT);
         }, true},
        {"copy", [this] {
             ClickBlock("Gain");
             Command(ID_COPY);
         }, false},
        {"save a script", [this] {
             OpenBlockEditor(Block("Gain"));
             // Saving from the editor writes its text into the block; the unedited case below
             // saves text equal to the script and must leave the document unmarked.
             SetWindowText(BlockWindowsOpen().Editor(Block("Gain"))->m_hEdit, "module [y] = Gain(u) { y = 2 * u; }");
             SendMessage(BlockWindowsOpen().Editor(Block("Gain"))->m_hWnd, WM_COMMAND, ID_FILE_SAVE, 0);
         }, true},
        {"save an unedited script", [this] {
             OpenBlockEditor(Block("Gain"));
             SendMessage(BlockWindowsOpen().Editor(Block("Gain"))->m_hWnd, WM_COMMAND, ID_FILE_SAVE, 0);
         }, false},
        {"change a run parameter", [this] {
             // The callback runs while the parameters dialog is open; it sets one field and
             // confirms with OK.
             Modal::Push({0, "", [](HWND hDlg) {
                              SetDlgItemText(hDlg, 40038, "25");
                              SendMessage(hDlg, WM_COMMAND, IDOK, 0);
                          }});
             Command(ID_PARAMETERS);
         }, true},
        {"parameters confirmed unchanged", [this] {
             Modal::Push({0, "", [](HWND hDlg) { SendMessage(hDlg, WM_COMMAND, IDOK, 0); }});
             Command(ID_PARAMETERS);
         }, false},
        {"load a subsystem", [this, sSubsystem] {
             AddSubsystem();
             // This path answers the file dialog that ID_LOAD_SUBSYSTEM shows.
             Modal::Push({0, sSubsystem, {}});
             SendMessage(RootWnd(), WM_COMMAND, ID_LOAD_SUBSYSTEM, 0);
         }, true},
        {"draw inside a subsystem view", [this] {
             CBlockUnit* pSub = AddSubsystem();
             OpenBlockEditor(pSub);
             // A failed ASSERT inside the lambda returns only from the lambda, so the case still
             // reaches the checks and EndCase.
             ASSERT_NE(BlockWindowsOpen().View(pSub), nullptr);
             // The comment is drawn in the subsystem's own view, yet the root document is expected
             // to be marked.
             SendMessage(BlockWindowsOpen().View(pSub)->m_hWnd, WM_COMMAND, ID_NEW_COMMENT, 0);
             SendMessage(BlockWindowsOpen().View(pSub)->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 50));
             SendMessage(BlockWindowsOpen().View(pSub)->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(90, 80));
         }, true},
    };
    for (const Case& c : cases) {
        OpenFixture();
        HWND hFrame = m_pFrame->m_hWnd;
        c.fnAct();
        EXPECT_EQ(RootDoc()->IsModified(), c.bChanges) << c.pName;
        EXPECT_EQ(Caption(), c.bChanges ? "Root Document*" : "Root Document") << c.pName;
        EndCase(hFrame);
    }
}

TEST_F(UnsavedTest, TheCaptionStarStaysThroughAFailedSaveAndGoesOnASaveThatHappened)
{
    OpenFixture();
    DrawBlock();
    EXPECT_EQ(Caption(), "Root Document*");
    // Pointing the file name into a missing directory makes the plain Save fail without any
    // dialog.
    m_pFrame->m_sFileName = TempPath("no-such-dir/unsaved.crv");
    Command(ID_FILE_SAVE);
    EXPECT_EQ(Caption(), "Root Document*");
    EXPECT_TRUE(RootDoc()->IsModified());
    // Save As to the original path then works; it clears the star and the mark and writes all 3
    // blocks.
    Modal::Push({0, m_sPath, {}});
    Command(ID_FILE_SAVE_AS);
    EXPECT_EQ(Caption(), "Root Document");
    EXPECT_FALSE(RootDoc()->IsModified());
    EXPECT_EQ(BlocksInFile(m_sPath), 3u);
}

class EditorCloseTest : public UnsavedTest {
protected:
    CSourceEditor* OpenGain()
    {
        OpenFixture();
        OpenBlockEditor(Block("Gain"));
        return BlockWindowsOpen().Editor(Block("Gain"));
    }

    // The editor's whole text is replaced by its old text with pText at the end, so the editor
    // sees its text change.
    static void Append(CSourceEditor* pEditor, const char* pText)
    {
        SetWindowText(pEditor->m_hEdit, (GetWindowTextString(pEditor->m_hEdit) + pText).c_str());
    }
};

// Yes stores the text in the block and marks the document. No drops the text and leaves the
// document unmarked. Cancel keeps the editor open with its text.
TEST_F(EditorCloseTest, ClosingAnEditorWithChangedTextAsksAndFollowsTheAnswer)
{
    struct Case {
        const char* pName;
        int nButton;
        bool bCloses;
        bool bScriptSaved;
    } const cases[] = {{"yes", IDYES, true, true}, {"no", IDNO, true, false}, {"cancel", IDCANCEL, false, false}};
    for (const Case& c : cases) {
        CSourceEditor* pEditor = OpenGain();
        HWND hFrame = m_pFrame->m_hWnd;
        HWND hEditor = pEditor->m_hWnd;
        Append(pEditor, "// tuned");
        // The star in the editor's title shows that its text differs from the block's script.
        EXPECT_EQ(GetWindowTextString(hEditor), "Gain - 脚本*") << c.pName;
        Modal::Push({c.nButton, "", {}});
        SendMessage(hEditor, WM_CLOSE, 0, 0);
        ASSERT_EQ(Boxes().size(), 1u) << c.pName;
        EXPECT_EQ(Modal::Log()[0].sText, "保存对 Gain 脚本的修改吗?") << c.pName;
        EXPECT_EQ(Modal::Log()[0].nType & 0xF, unsigned(MB_YESNOCANCEL)) << c.pName;
        EXPECT_EQ(!IsWindow(hEditor), c.bCloses) << c.pName;
        // Append adds at the end, so a saved script is kScript followed by "// tuned".
        EXPECT_EQ(Block("Gain")->m_sScript, c.bScriptSaved ? std::string(kScript) + "// tuned" : kScript) << c.pName;
        EXPECT_EQ(RootDoc()->IsModified(), c.bScriptSaved) << c.pName;
        if (!c.bCloses) {
            EXPECT_EQ(GetWindowTextString(pEditor->m_hEdit), std::string(kScript) + "// tuned") << c.pName;
        }
        EndCase(hFrame);
    }
}

// Deleting or cutting a block whose editor holds unsaved text asks first:
// yes keeps the text in the block, so an undo brings the block back with it;
// no drops the text; cancel keeps the block.
TEST_F(EditorCloseTest, DeletingABlockAsksAboutItsEditorsText)
{
    struct Case {
        const char* pName;
        UINT nCommand;
        int nButton;
        bool bGone;
        bool bTextKept;
    } const cases[] = {
        {"delete, yes", ID_DELETE, IDYES, true, true},   {"delete, no", ID_DELETE, IDNO, true, false},
        {"delete, cancel", ID_DELETE, IDCANCEL, false, false}, {"cut, yes", ID_CUT, IDYES, true, true},
        {"cut, cancel", ID_CUT, IDCANCEL, false, false},
    };
    for (const Case& c : cases) {
        CSourceEditor* pEditor = OpenGain();
        HWND hFrame = m_pFrame->m_hWnd;
        Append(pEditor, "// tuned");
        ClickBlock("Gain");
        Modal::Push({c.nButton, "", {}});
        SendMessage(RootWnd(), WM_COMMAND, c.nCommand, 0);  // on the canvas, not in the editor
        ASSERT_EQ(Boxes().size(), 1u) << c.pName;
        EXPECT_EQ(Modal::Log()[0].sText, "保存对 Gain 脚本的修改吗?") << c.pName;
        // Block() returns nullptr once the block has left the list.
        EXPECT_EQ(Block("Gain") == nullptr, c.bGone) << c.pName;
        if (c.bGone) {
            // The undo brings the block back; with yes it carries the appended text, with no the
            // saved script.
            Command(ID_UNDO);
            ASSERT_NE(Block("Gain"), nullptr) << c.pName;
            EXPECT_EQ(Block("Gain")->m_sScript, c.bTextKept ? std::string(kScript) + "// tuned" : kScript) << c.pName;
        } else {
            EXPECT_EQ(GetWindowTextString(pEditor->m_hEdit), std::string(kScript) + "// tuned") << c.pName;
        }
        // A no answer is queued before EndCase closes the frame, while an editor may still hold
        // the appended text.
        Modal::Push({IDNO, "", {}});
        EndCase(hFrame);
    }
}

TEST_F(EditorCloseTest, AnEditorClosesWithoutAQuestionOnceItsTextIsTheScript)
{
    CSourceEditor* pEditor = OpenGain();
    HWND hEditor = pEditor->m_hWnd;
    EXPECT_EQ(GetWindowTextString(hEditor), "Gain - 脚本");
    Append(pEditor, "// tuned");
    // Saving makes the text equal to the script, which the title shows by losing its star; the
    // close that follows then shows no modal at all.
    SendMessage(hEditor, WM_COMMAND, ID_FILE_SAVE, 0);
    EXPECT_EQ(GetWindowTextString(hEditor), "Gain - 脚本");
    SendMessage(hEditor, WM_CLOSE, 0, 0);
    EXPECT_TRUE(Modal::Log().empty());
    EXPECT_FALSE(IsWindow(hEditor));
}

// An editor's text is a change of the document: one question for it all,
// and yes writes the text into the file.
TEST_F(EditorCloseTest, EditorTextCountsAsAChangeWhenTheProgramEnds)
{
    const int answers[] = {IDYES, IDNO};
    for (int nButton : answers) {
        CSourceEditor* pEditor = OpenGain();
        HWND hFrame = m_pFrame->m_hWnd;
        Append(pEditor, "// tuned");
        // The document itself is unmarked here, so the single question at exit comes from the
        // editor's text alone. Yes puts "// tuned" into the file, and no leaves the saved script.
        EXPECT_FALSE(RootDoc()->IsModified());
        Modal::Push({nButton, "", {}});
        Command(ID_EXIT);
        EXPECT_EQ(Boxes().size(), 1u) << nButton;
        EXPECT_EQ(Modal::Log().at(0).sText, "保存对 unsaved.crv 的修改吗?") << nButton;
        EXPECT_FALSE(IsWindow(hFrame)) << nButton;
        const std::string sExpected = nButton == IDYES ? std::string(kScript) + "// tuned" : kScript;
        EXPECT_EQ(ScriptInFile(m_sPath, "Gain"), sExpected) << nButton;
        EndCase(hFrame);
    }
}

}  // namespace
