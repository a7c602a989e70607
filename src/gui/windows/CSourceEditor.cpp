/*
 * Hosts one block's script in a rich edit control inside an MDI child, colouring keywords blue and
 * the built-in names red: the whole text on creation, rebinding and undo or redo, and only the
 * caret's line after each change. m_sSavedText is the snapshot taken at creation, save and
 * rebinding; comparing the control's text with it drives the asterisk in the caption and the
 * question asked on close. Save copies the text into the block and marks the parent document
 * edited. TextWalk converts between the control's positions and the compiler's line and byte
 * column, in both directions. The destroy handler unregisters the editor from the block window
 * table and deletes the object.
 */
#include "windows/CSourceEditor.h"

#include <string>
#include <utility>

#include "script/BuiltIns.h"
#include "model/CBlockUnit.h"
#include "model/CModelDoc.h"
#include "model/CoreHooks.h"
#include "windows/BlockWindowTable.h"
#include "windows/CommandTable.h"
#include "windows/FrameServices.h"
#include "windows/ResourceIds.h"

namespace {

constexpr unsigned GB2312_CHARSET = 134;
constexpr UINT kEditStyle =
    WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL;
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);

// The control counts positions in UTF-16 units, the compiler columns in bytes
// of UTF-8: a character of four bytes is two units, any other one.
size_t SequenceBytes(unsigned char cLead)
{
    // Step always passes a lead byte, since it skips whole sequences; a lead byte of 0xE4, for
    // example, gives 3 bytes and 0xF0 gives 4.
    return cLead >= 0xF0 ? 4 : cLead >= 0xE0 ? 3 : cLead >= 0xC0 ? 2 : 1;
}

// Walks the text a character at a time, counting both ways and the lines.
struct TextWalk {
    const std::string& sText;
    size_t i = 0;
    size_t nLineStart = 0;
    unsigned nLine = 1;
    // Position in the control's UTF-16 units, from 0.
    int nPos = 0;

    bool AtEnd() const { return i >= sText.size(); }
    unsigned Column() const { return static_cast<unsigned>(i - nLineStart + 1); }
    void Step()
    {
        // The line count rises on the newline itself, so the character after it has Column 1; in
        // "ab\ncd" the walk at i=3 has nLine 2, nLineStart 3.
        if (sText[i] == '\n') {
            ++nLine;
            nLineStart = i + 1;
        }
        const size_t nBytes = SequenceBytes(static_cast<unsigned char>(sText[i]));
        i += nBytes;
        // A four-byte character is a surrogate pair, so it counts as two units.
        nPos += nBytes == 4 ? 2 : 1;
    }
};

// The position before the character at byte nColumn of line nLine, both from
// 1; the end of a line or of the text where they lie beyond it.
int PositionOfPlace(const std::string& sText, unsigned nLine, unsigned nColumn)
{
    TextWalk walk{sText};
    while (!walk.AtEnd() && !(walk.nLine == nLine && (sText[walk.i] == '\n' || walk.Column() >= nColumn))) walk.Step();
    return walk.nPos;
}

// Line and byte column, from 1, of the character after position nPos.
std::pair<unsigned, unsigned> PlaceOfPosition(const std::string& sText, int nPos)
{
    TextWalk walk{sText};
    while (!walk.AtEnd() && walk.nPos < nPos) walk.Step();
    return {walk.nLine, walk.Column()};
}

}  // namespace

CSourceEditor::CSourceEditor(CBlockUnit* pBlock)
    : m_pBlock(pBlock),
      m_vKeywords{"include", "module", "function", "var", "if", "else", "for", "while"},
      m_vNames{"TIME", "DTIME"}
{
    // The names start with TIME and DTIME, followed by every built-in name, all coloured red.
    m_vNames.insert(m_vNames.end(), std::begin(kBuiltInNames), std::end(kBuiltInNames));
    FATAL_IF(pBlock == NULL);
}

HWND CSourceEditor::Create(HWND hMDIClient)
{
    m_opener = MdiOpener(hMDIClient);
    // The window reopens at the block's stored rectangle, which StorePlacement keeps up to date on
    // every move and resize.
    UINT nStyle = WS_VISIBLE | WS_CLIPCHILDREN | WS_OVERLAPPEDWINDOW | m_opener.MaximizedStyle();
    const Rect& rc = m_pBlock->m_rcEditor;
    return CreateMDIWindow("WINDOW", Caption().c_str(), nStyle, rc.x, rc.y, rc.width, rc.height, hMDIClient,
                           GetModuleHandle(nullptr), 0);
}

LRESULT CSourceEditor::MsgProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    HWND hWnd = m_hWnd;  // the destroy handler deletes this object
    switch (nMessage) {
    case WM_CREATE: OnCreate(); break;
    case WM_CLOSE:
        // Returning without DefMDIChildProc keeps the window open when the question is cancelled.
        if (!AskToKeepText()) return 0;
        break;
    case WM_DESTROY: OnDestroy(); break;
    case WM_MOVE: OnMove(); break;
    case WM_SIZE: OnSize(lParam); break;
    case WM_SETFOCUS: OnSetFocus(); break;
    case WM_NOTIFY: return OnNotify(lParam);
    case WM_MDIACTIVATE: OnMdiActivate(lParam); break;
    case WM_COMMAND: OnCommand(wParam); break;
    default: break;
    }
    // Handled messages still reach the default procedure; after WM_DESTROY only the local handle
    // is valid.
    return DefMDIChildProc(hWnd, nMessage, wParam, lParam);
}

void CSourceEditor::OnCreate()
{
    // The control starts with the block's script and a token size, and WM_SIZE then makes it fill
    // the client area.
    m_hEdit = CreateWindowEx(0, "RICHEDIT", m_pBlock->m_sScript.c_str(), kEditStyle, 0, 0, 10, 10, m_hWnd, nullptr,
                             GetModuleHandle(nullptr), nullptr);
    m_hMenu = LoadMenu(GetModuleHandle(nullptr), IDR_EDITOR_MENU);
    m_hFont = CreateFont(12, 400, GB2312_CHARSET, "FixedSys");
    SetWindowFont(m_hEdit, m_hFont);
    m_hIcon = LoadIcon(GetModuleHandle(nullptr), IDI_EDITOR_ICON);
    SendMessage(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
    RichEdit_SetTabStops(m_hEdit, 8);
    RichEdit_SetMargins(m_hEdit, 3, 3);
    RichEdit_ShowLineNumbers(m_hEdit, TRUE);
    // The whole text is coloured before the snapshot, and the event mask is set last, so neither
    // step raises change or selection notifications.
    Render(0, -1);
    m_sSavedText = GetWindowTextString(m_hEdit);
    Edit_SetEventMask(m_hEdit, ENM_CHANGE | ENM_KEYEVENTS | ENM_MOUSEEVENTS | ENM_SELCHANGE);
}

void CSourceEditor::Render(int nStart, int nEnd)
{
    // Colouring moves the selection, so it is saved here and restored at the end.
    int nSelStart = 0, nSelEnd = 0;
    RichEdit_GetSel(m_hEdit, &nSelStart, &nSelEnd);
    // With nEnd of -1 the reset to black starts at 0, whatever nStart is.
    RichEdit_SetColor(m_hEdit, nEnd == -1 ? 0 : nStart, nEnd, kBlack);
    Colour(m_vKeywords, kBlue, nStart, nEnd);
    Colour(m_vNames, kRed, nStart, nEnd);
    RichEdit_SetSel(m_hEdit, nSelStart, nSelEnd);
}

void CSourceEditor::Colour(const std::vector<std::string>& vWords, COLORREF crColour, int nStart, int nEnd)
{
    for (const std::string& sWord : vWords) {
        int nLength = static_cast<int>(sWord.size());
        // Each search resumes one past the end of the last hit: in "var var" the hit at 0 makes
        // the next search start at 4.
        for (int nHit = RichEdit_FindWord(m_hEdit, nStart, nEnd, sWord.c_str()); nHit >= 0;
             nHit = RichEdit_FindWord(m_hEdit, nHit + nLength + 1, nEnd, sWord.c_str()))
            RichEdit_SetColor(m_hEdit, nHit, nHit + nLength, crColour);
    }
}

void CSourceEditor::RenderCurrLine()
{
    int nSelStart = 0, nSelEnd = 0;
    RichEdit_GetSel(m_hEdit, &nSelStart, &nSelEnd);
    // Picks the line holding the selection start and covers it from its first character over its
    // length.
    int nFirst = RichEdit_LineIndex(m_hEdit, RichEdit_LineFromChar(m_hEdit, nSelStart));
    Render(nFirst, nFirst + RichEdit_LineLength(m_hEdit, nFirst));
}

void CSourceEditor::Save()
{
    m_sSavedText = GetWindowTextString(m_hEdit);
    // The block and its document change only when the text differs, so saving unchanged text
    // leaves the document unedited; a block without a parent document only gets its script.
    if (m_sSavedText != m_pBlock->m_sScript) {
        m_pBlock->m_sScript = m_sSavedText;
        if (m_pBlock->m_pParentDoc) MarkEdited(m_pBlock->m_pParentDoc);
    }
    ShowUnsaved();
}

bool CSourceEditor::HasUnsavedText() const
{
    return GetWindowTextString(m_hEdit) != m_sSavedText;
}

void CSourceEditor::Rebind(CBlockUnit* pBlock)
{
    // The new block's script replaces the shown text only when nothing is unsaved and the two
    // scripts differ; unsaved edits stay and are compared against the old snapshot.
    const bool bFollowScript = !HasUnsavedText() && pBlock->m_sScript != m_pBlock->m_sScript;
    // Registration in the table moves from the old block to the new one, before m_pBlock changes.
    BlockWindowsOpen().SetEditor(m_pBlock, nullptr);
    m_pBlock = pBlock;
    BlockWindowsOpen().SetEditor(pBlock, this);
    if (bFollowScript) {
        SetWindowText(m_hEdit, pBlock->m_sScript.c_str());
        Render(0, -1);
        m_sSavedText = GetWindowTextString(m_hEdit);
    }
    ShowUnsaved();
}

void CSourceEditor::ShowUnsaved() { SetWindowText(m_hWnd, Caption().c_str()); }

// Told apart from the block's scope in the window menu.
std::string CSourceEditor::Caption() const { return m_pBlock->m_sName + " - 脚本" + (HasUnsavedText() ? "*" : ""); }

bool CSourceEditor::AskToKeepText()
{
    // True means the close may go on: nothing is unsaved, the user saved, or the user chose not to
    // save.
    if (!HasUnsavedText()) return true;
    FrameServices* pFrame = GetFrameServices();
    // The message box takes the frame's caption as its title, or an empty one when there is no
    // frame.
    const std::string sCaption = pFrame ? GetWindowTextString(pFrame->FrameWindow()) : std::string();
    const std::string sText = "保存对 " + m_pBlock->m_sName + " 脚本的修改吗?";
    switch (MessageBox(m_hWnd, sText.c_str(), sCaption.c_str(), MB_YESNOCANCEL | MB_ICONWARNING)) {
    case IDYES: Save(); return true;
    case IDNO: return true;
    default: return false;
    }
}

void CSourceEditor::OnCommand(WPARAM wParam)
{
    switch (LOWORD(wParam)) {
    case ID_FILE_SAVE: Save(); break;
    case ID_CUT: SendMessage(m_hEdit, WM_CUT, 0, 0); break;
    case ID_COPY: SendMessage(m_hEdit, WM_COPY, 0, 0); break;
    case ID_PASTE: SendMessage(m_hEdit, WM_PASTE, 0, 0); break;
    case ID_DELETE: SendMessage(m_hEdit, WM_CLEAR, 0, 0); break;
    case ID_UNDO: UndoText(true); break;
    case ID_REDO: UndoText(false); break;
    case ID_SELECT_ALL: SendMessage(m_hEdit, EM_SETSEL, 0, -1); break;
    default: break;
    }
    // Menu commands arrive with another notification code and stop here; an edit change recolours
    // only the caret's line and refreshes the caption.
    if (HIWORD(wParam) != EN_CHANGE) return;
    RenderCurrLine();
    ShowUnsaved();
}

LRESULT CSourceEditor::OnNotify(LPARAM lParam)
{
    const NMHDR* pHeader = reinterpret_cast<const NMHDR*>(lParam);
    // Colouring moves the caret of editors in the background too.
    const bool bActive = reinterpret_cast<HWND>(SendMessage(GetParent(m_hWnd), WM_MDIGETACTIVE, 0, 0)) == m_hWnd;
    if (pHeader->code == EN_SELCHANGE && bActive) ShowCaretPlace();
    // The same lParam is read as a MSGFILTER, and used only once its code is known to be
    // EN_MSGFILTER.
    const MSGFILTER* pFilter = reinterpret_cast<const MSGFILTER*>(lParam);
    if (pFilter->nmhdr.code != EN_MSGFILTER) return 0;
    if (pFilter->msg == WM_KEYDOWN) return OnKeyDown(pFilter->wParam);
    if (pFilter->msg == WM_RBUTTONDOWN) ShowContextMenu();
    return 0;
}

// Undo and redo are the text's own, the control's keys for them are not
// trusted to be these; the frame's keys go to the frame. Non-zero swallows
// the key.
LRESULT CSourceEditor::OnKeyDown(WPARAM nKey)
{
    if (const unsigned nOwn = CommandOfKey({ID_REDO, ID_UNDO}, nKey, HeldModifiers())) {
        UndoText(nOwn == ID_UNDO);
        return 1;
    }
    FrameServices* pFrame = GetFrameServices();
    const unsigned nCommand = FrameCommandOfKey(nKey);
    if (!nCommand || !pFrame) return 0;
    // Keys mapped to frame commands are forwarded to the frame and swallowed; any other key goes
    // on to the control.
    SendMessage(pFrame->FrameWindow(), WM_COMMAND, nCommand, 0);
    return 1;
}

void CSourceEditor::ShowContextMenu()
{
    HMENU hPopup = GetSubMenu(m_hMenu, 0);
    // Undo and Redo are enabled according to what the control reports it can do.
    EnableMenuItem(hPopup, ID_UNDO, MF_BYCOMMAND | (CanUndoText(true) ? MF_ENABLED : MF_GRAYED));
    EnableMenuItem(hPopup, ID_REDO, MF_BYCOMMAND | (CanUndoText(false) ? MF_ENABLED : MF_GRAYED));
    POINT pt;
    GetCursorPos(&pt);
    // The chosen item comes back to this window as WM_COMMAND and is handled by OnCommand.
    TrackPopupMenu(hPopup, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, pt.x, pt.y, 0, m_hWnd, nullptr);
}

void CSourceEditor::UndoText(bool bUndo)
{
    SendMessage(m_hEdit, bUndo ? EM_UNDO : EM_REDO, 0, 0);
    // An undone paste or deletion may span lines the caret is not on.
    Render(0, -1);
    ShowUnsaved();
}

bool CSourceEditor::CanUndoText(bool bUndo) const
{
    return SendMessage(m_hEdit, bUndo ? EM_CANUNDO : EM_CANREDO, 0, 0) != 0;
}

void CSourceEditor::ShowPlace(unsigned nLine, unsigned nColumn)
{
    // A compiler place becomes a control position; focusing the window passes the focus on to the
    // control through OnSetFocus.
    const int nPos = PositionOfPlace(GetWindowTextString(m_hEdit), nLine, nColumn);
    RichEdit_SetSel(m_hEdit, nPos, nPos);
    SendMessage(m_hEdit, EM_SCROLLCARET, 0, 0);
    SetFocus(m_hWnd);
}

std::string CSourceEditor::CaretPlace() const
{
    int nStart = 0, nEnd = 0;
    RichEdit_GetSel(m_hEdit, &nStart, &nEnd);
    // The selection end is used because that is where the caret sits after a selection.
    const auto [nLine, nColumn] = PlaceOfPosition(GetWindowTextString(m_hEdit), nEnd);
    return "行 " + std::to_string(nLine) + ", 列 " + std::to_string(nColumn);
}

// Only the active editor's caret is shown; another child taking over clears it.
void CSourceEditor::OnMdiActivate(LPARAM lParam)
{
    FrameServices* pFrame = GetFrameServices();
    if (!pFrame) return;
    if (reinterpret_cast<HWND>(lParam) == m_hWnd) ShowCaretPlace();
    else pFrame->ShowEditorPlace("");
}

void CSourceEditor::ShowCaretPlace()
{
    if (FrameServices* pFrame = GetFrameServices()) pFrame->ShowEditorPlace(CaretPlace());
}

void CSourceEditor::StorePlacement()
{
    RECT rc, rcParent;
    GetWindowRect(m_hWnd, &rc);
    GetWindowRect(GetParent(m_hWnd), &rcParent);
    // Stored relative to the MDI client's window, with width and height, in the form Create reads
    // back.
    m_pBlock->m_rcEditor = Rect{rc.left - rcParent.left, rc.top - rcParent.top, rc.right - rc.left, rc.bottom - rc.top};
}

void CSourceEditor::OnMove()
{
    StorePlacement();
}

void CSourceEditor::OnSize(LPARAM lParam)
{
    // The control fills the new client area exactly.
    MoveWindow(m_hEdit, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
    StorePlacement();
}

void CSourceEditor::OnSetFocus()
{
    SetFocus(m_hEdit);
}

void CSourceEditor::OnDestroy()
{
    // The frame's place display is cleared and the block's registration removed before the handles
    // are freed; nothing may touch a member after delete this.
    if (FrameServices* pFrame = GetFrameServices()) pFrame->ShowEditorPlace("");
    m_opener.ReturnFocus(m_hWnd);
    BlockWindowsOpen().SetEditor(m_pBlock, nullptr);
    DestroyIcon(m_hIcon);
    DestroyMenu(m_hMenu);
    DeleteObject(m_hFont);
    DestroyWindow(m_hEdit);
    delete this;
}
