// The script editor of a function block: a rich-text control with keywords
// in blue and built-in names in red.
#pragma once

#include <string>
#include <vector>

#include "platform/CWnd.h"
#include "windows/MdiOpener.h"

class CBlockUnit;

class CSourceEditor : public CWnd {
public:
    explicit CSourceEditor(CBlockUnit* pBlock);

    HWND Create(HWND hMDIClient);
    LRESULT MsgProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;
    void Render(int nStart, int nEnd);
    void RenderCurrLine();
    // Puts the text into the block's script.
    void Save();
    // Whether the text differs from the block's script.
    bool HasUnsavedText() const;
    // Edits pBlock from now on, which an undo or redo put in place of the
    // block edited; text without unsaved changes becomes pBlock's script.
    void Rebind(CBlockUnit* pBlock);
    // With unsaved text, asks whether to put it into the block first; false
    // when the user goes back to the text.
    bool AskToKeepText();
    // Undoes (or, with bUndo false, redoes) the last edit of the text.
    void UndoText(bool bUndo);
    bool CanUndoText(bool bUndo) const;
    // Puts the caret before the character at nColumn of line nLine (both
    // from 1, columns counted in bytes as the compiler's messages count
    // them), scrolled into view, and gives the editor the focus.
    void ShowPlace(unsigned nLine, unsigned nColumn);
    // "行 3, 列 14": the caret's line and column, counted the same way.
    std::string CaretPlace() const;

    CBlockUnit* m_pBlock;
    HWND m_hEdit = nullptr;
    HMENU m_hMenu = nullptr;
    HFONT m_hFont = nullptr;
    HICON m_hIcon = nullptr;
    MdiOpener m_opener;
    std::vector<std::string> m_vKeywords;
    std::vector<std::string> m_vNames;
    // The block's script as the control holds it, which may differ in bytes
    // the control cannot show, since it was opened or last saved.
    std::string m_sSavedText;

private:
    void OnCreate();
    void OnDestroy();
    void ShowUnsaved();
    std::string Caption() const;
    void OnMove();
    void OnSize(LPARAM lParam);
    void OnSetFocus();
    LRESULT OnNotify(LPARAM lParam);
    void OnMdiActivate(LPARAM lParam);
    void ShowCaretPlace();
    LRESULT OnKeyDown(WPARAM nKey);
    void ShowContextMenu();
    void OnCommand(WPARAM wParam);
    void StorePlacement();
    void Colour(const std::vector<std::string>& vWords, COLORREF crColour, int nStart, int nEnd);
};
