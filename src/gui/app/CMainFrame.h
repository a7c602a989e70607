// The main window: MDI frame with menu, toolbar, status bar, the root
// document's view and the compiler message window.
#pragma once

#include <memory>
#include <string>

#include "platform/CWnd.h"
#include "windows/FrameServices.h"
#include "app/ProgramSettings.h"

class CModelDoc;
class CModelView;
class CMessageWnd;
class CSourceEditor;
class DocumentHistory;
class TargetMenu;

class CMainFrame : public CWnd, public FrameServices {
public:
    CMainFrame();
    ~CMainFrame();

    using CWnd::Create;  // a bare frame window, without the menu and title
    HWND Create(const char* pTitle);
    LRESULT MsgProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;

    // Callable from the simulation thread: the row is added on the UI thread
    // before the call returns.
    void AddMessage(const char* pBlock, unsigned nLine, unsigned nColumn, const char* pText,
                    const MessagePlace& place = MessagePlace()) override;
    void ClrMessage();

    HWND FrameWindow() const override;
    HWND DocumentArea() const override;
    void OnSize() override;
    void MessageWindowClosed() override;
    void RootViewClosed() override;
    void ShowModified() override;
    bool AskToSaveChanges() override;
    void RecordEdit(bool bGoesOn) override;
    void EndGesture() override;
    void ChangedWithoutEdit() override;
    void ShowNotStarted(const std::string& sWhy) override;
    void ShowStatus(const std::string& sText) override;
    void ShowEditorPlace(const std::string& sPlace) override;
    CModelView* RootView() const override { return m_pRootView; }

    HICON m_hIcon = nullptr;
    HMENU m_hMenu = nullptr;
    HWND m_hMDIClient = nullptr;
    HWND m_hStatusBar = nullptr;
    HWND m_hToolBar = nullptr;
    HWND m_hReBar = nullptr;
    std::string m_sFileName;
    CModelView* m_pRootView = nullptr;
    CMessageWnd* m_pMessageWnd = nullptr;
    // The undo and redo history of the root view's document, from the time
    // it was made new or opened.
    std::unique_ptr<DocumentHistory> m_pHistory;
    // Read when the frame is made, written when it closes.
    ProgramSettings m_settings;
    std::unique_ptr<TargetMenu> m_pTarget;

private:
    void OnCreate();
    void OnDestroy();
    void OnCommand(WPARAM wParam, LPARAM lParam);
    void OnTimer();
    void OnAddMessage(LPARAM lParam);

    void OnNew();
    void OnOpen();
    void OnSave(WPARAM wParam, LPARAM lParam);
    void OnSaveAs();
    void OnExit();
    void OnMessages();
    void OnAbout();
    void OnParameters();
    void OnCompile(WPARAM wParam, LPARAM lParam);
    void OnStart(WPARAM wParam, LPARAM lParam);
    void OnStop(WPARAM wParam, LPARAM lParam);
    void OnGenerate();
    void OnExportDiagram();
    void OnPrint();
    void OnUndo(bool bUndo);

    void CreateBars();
    void KeepPlacement();
    void OpenFile(const std::string& sPath);
    bool SaveDocument();
    bool WriteFile(const std::string& sPath);
    std::string DocumentName() const;
    bool AskPath(bool bSave, std::string& sPath);
    void NewRootView(CModelDoc* pDoc);
    void StartHistory();
    void ShowUndoItems();
    void CloseRootView();
    HWND ActiveChild() const;
    // The script editor that is the active child; null when another window is.
    CSourceEditor* ActiveEditor() const;
    // The canvas that is the active child, or else the root view; null when
    // there is none.
    CModelView* ActiveCanvas() const;
    // The file name, and for a subsystem's canvas its block's name.
    std::string CanvasTitle(const CModelView* pCanvas) const;
    void SetStatus(const char* pText);
};

// Opens the home page in the system's browser; says the address when no
// browser takes it.
void OpenHomePage(HWND hOwner);
