/*
 * Runs the program's main window: an MDI frame with a rebar toolbar, a status bar and an optional
 * message window beneath the document area. It holds one root model view with its document, file
 * name and undo history. New, open and exit all pass AskToSaveChanges before CloseRootView drops
 * or replaces that view. Menu and key commands arrive at OnCommand and go to the active child, the
 * root view, the target menu or the frame's own handlers. A 200 ms timer started by a run keeps
 * the status text current until the run ends, and message rows from any thread arrive through a
 * sent window message.
 */
#include "app/CMainFrame.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "script/IncludeSearch.h"
#include "script/RunFlag.h"
#include "model/CBlockUnit.h"
#include "model/CModelDoc.h"
#include "platform/afx.h"
#include "windows/BlockWindows.h"
#include "windows/CMessageWnd.h"
#include "windows/CModelView.h"
#include "windows/CParameterDlg.h"
#include "windows/CSourceEditor.h"
#include "windows/CodeGeneration.h"
#include "windows/CommandTable.h"
#include "windows/Commands.h"
#include "windows/DiagramOutput.h"
#include "windows/DocumentHistory.h"
#include "windows/FileErrorBox.h"
#include "app/CAboutDlg.h"
#include "app/RunStatus.h"
#include "app/TargetMenu.h"
#include "app/UserGuide.h"
#include "app/WindowPlacement.h"
#include "app/resources/ResourceTables.h"

namespace {

// WINDOW_MENU is the index of the submenu to which the MDI client appends its open windows, and
// FIRST_MDI_CHILD is the id given to the first of them.
enum : UINT {
    ID_MDICLIENT = 50000,
    ID_STATUSBAR = 50001,
    ID_REBAR = 50002,
    FIRST_MDI_CHILD = 3,
    WINDOW_MENU = 5,
    TIMER_RUN = 0,
};


// A message row handed from any thread to the frame's own thread.
constexpr UINT WM_ADDMESSAGE = WM_USER + 1;

struct MessageRow {
    const char* pBlock;
    unsigned nLine;
    unsigned nColumn;
    const char* pText;
    const MessagePlace* pPlace;
};

// Both scroll bars, so that a window moved past the client's edge can be reached.
constexpr UINT kMdiClientStyle = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL;

const char kRootTitle[] = "Root Document";
const char kAppTitle[] = "Corvane R2005";
// Each filter is a pair of description and pattern, each part ending in a null; the array's own
// terminator supplies the second null that ends the list.
const char kFileFilter[] = "Network File(*.crv)\0*.crv\0";
const char kDiagramFilter[] = "SVG(*.svg)\0*.svg\0PDF(*.pdf)\0*.pdf\0PNG(*.png)\0*.png\0";

// The object of a window of this program; null for none.
CWnd* WindowObject(HWND hWnd)
{
    if (!hWnd) return nullptr;
    for (CWnd* pWnd : g_lWndLst)
        if (pWnd->m_hWnd == hWnd) return pWnd;
    return nullptr;
}

int Height(HWND hWnd)
{
    RECT rc;
    // Uses the window rectangle, so borders count toward the height.
    GetWindowRect(hWnd, &rc);
    return rc.bottom - rc.top;
}

// A root view that the file leaves to the system fills the document area,
// sized to it rather than maximized.
void FillWhenDefault(Rect& rcView, HWND hDocumentArea)
{
    // The rect is filled only when both x and y are left to the system; a stored position keeps
    // the whole rect.
    if (rcView.x != kUseDefault || rcView.y != kUseDefault) return;
    RECT rc;
    GetClientRect(hDocumentArea, &rc);
    // A client rect starts at 0,0, so right and bottom are the area's width and height.
    rcView = Rect{0, 0, rc.right, rc.bottom};
}

}  // namespace

void OpenHomePage(HWND hOwner)
{
    // The warning names the address so that the page can still be opened by hand.
    if (ShellExecute(hOwner, "open", CORVANE_HOME_PAGE, nullptr, nullptr, SW_SHOWNORMAL)) return;
    MessageBox(hOwner, "无法打开实验室主页: 没有浏览器响应。\n地址: " CORVANE_HOME_PAGE, "实验室主页",
               MB_OK | MB_ICONWARNING);
}

// Settings are read from the user's file here, before Create places the window from them.
CMainFrame::CMainFrame() : m_settings(ProgramSettings::UserFile()), m_pTarget(std::make_unique<TargetMenu>(*this)) {}

CMainFrame::~CMainFrame() = default;

HWND CMainFrame::Create(const char* pTitle)
{
    m_hMenu = LoadMenu(GetModuleHandle(nullptr), IDR_MAIN_MENU);
    const WindowPlacement placement = WindowPlacement::ForOpening(m_settings);
    const RECT& rc = placement.rcNormal;
    const UINT nStyle = WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS |
                        (placement.bMaximized ? UINT(WS_MAXIMIZE) : 0u);
    HWND hWnd = CWnd::Create(pTitle, nStyle, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, nullptr, m_hMenu);
    // Only a shown frame has laid out the document area a root view may fill.
    const std::vector<std::string>& vArgs = GetCommandLineArgs();
    // Exactly one entry in GetCommandLineArgs is opened as a file; none or several open nothing.
    if (hWnd && vArgs.size() == 1) OpenFile(vArgs.front());
    return hWnd;
}

LRESULT CMainFrame::MsgProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    switch (nMessage) {
    case WM_CREATE:
        OnCreate();
        break;
    case WM_CLOSE:
        // Returning without DefFrameProc keeps the window open; only OnExit destroys it, after the
        // save question.
        OnExit();
        return 0;
    case WM_DESTROY:
        OnDestroy();
        break;
    case WM_SIZE:
        OnSize();
        // Not passed on, because DefFrameProc would size the MDI client over the whole client area
        // and undo OnSize's layout.
        return 1;
    case WM_ERASEBKGND:
        return 0;
    case WM_COMMAND:
        OnCommand(wParam, lParam);
        break;
    case WM_KEYDOWN:
        // The frame and the empty document area hear the keys no child took.
        if (const unsigned nCommand = FrameCommandOfKey(wParam)) OnCommand(MAKEWPARAM(nCommand, 0), 0);
        return 0;
    case WM_INITMENUPOPUP:
        // Greying is refreshed just before a menu opens, so it reflects the active window and the
        // target's state at that moment.
        ShowUndoItems();
        m_pTarget->UpdateItems(m_hMenu);
        return 0;
    case TargetMenu::WM_TARGETEVENTS:
        m_pTarget->OnEvents();
        return 0;
    case WM_TIMER:
        OnTimer();
        return 1;
    case WM_ADDMESSAGE:
        OnAddMessage(lParam);
        return 0;
    default:
        break;
    }
    // Commands also reach DefFrameProc, which activates a child chosen from the Window menu's
    // list.
    return DefFrameProc(m_hWnd, m_hMDIClient, nMessage, wParam, lParam);
}

void CMainFrame::OnCreate()
{
    CLIENTCREATESTRUCT ccs;
    // MDI lists the open children on this submenu and numbers them from FIRST_MDI_CHILD.
    ccs.hWindowMenu = GetSubMenu(GetMenu(m_hWnd), WINDOW_MENU);
    ccs.idFirstChild = FIRST_MDI_CHILD;
    m_hMDIClient = CreateWindowEx(0, "MDICLIENT", nullptr, kMdiClientStyle, 0, 0, 0, 0, m_hWnd,
                                  reinterpret_cast<HMENU>(ID_MDICLIENT), GetModuleHandle(nullptr), &ccs);
    CreateBars();
    ShowUndoItems();
    m_pTarget->UpdateItems(m_hMenu);
    m_hIcon = LoadIcon(GetModuleHandle(nullptr), IDI_APPLICATION_ICON);
    SendMessage(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessage(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
}

void CMainFrame::CreateBars()
{
    m_hStatusBar = CreateStatusWindow(WS_CHILD | WS_VISIBLE, "Stopped", m_hWnd, ID_STATUSBAR);
    m_hReBar = CreateWindowEx(WS_EX_TOOLWINDOW, "ReBarWindow32", nullptr, 0x56802640, 0, 0, 0, 0, m_hWnd,
                              reinterpret_cast<HMENU>(ID_REBAR), GetModuleHandle(nullptr), nullptr);
    // Without a toolbar the rebar stays empty, and the rest of the frame still works.
    m_hToolBar = LoadToolbar(nullptr, WS_CHILD | WS_VISIBLE | 0x0A4C, IDR_TOOLBAR, m_hReBar);
    if (!m_hToolBar) return;
    SIZE size;
    Toolbar_GetMaxSize(m_hToolBar, &size);
    Rebar_InsertBand(m_hReBar, m_hToolBar, size.cx, size.cy, TRUE);
}

void CMainFrame::OnDestroy()
{
    // The placement is read while the window still exists. The target is disconnected before the
    // view closes, and the quit message ends the message loop.
    KeepPlacement();
    m_pTarget->Disconnect();
    CloseRootView();
    DestroyIcon(m_hIcon);
    m_hIcon = nullptr;
    PostQuitMessage(0);
}

HWND CMainFrame::FrameWindow() const
{
    return m_hWnd;
}

HWND CMainFrame::DocumentArea() const
{
    return m_hMDIClient;
}

void CMainFrame::MessageWindowClosed()
{
    m_pMessageWnd = nullptr;
}

void CMainFrame::RootViewClosed()
{
    m_pRootView = nullptr;
    m_pHistory.reset();
    ShowUndoItems();
    ShowModified();
}

void CMainFrame::OnSize()
{
    // The bars lay themselves out on WM_SIZE, and their new heights then decide the rest.
    SendMessage(m_hReBar, WM_SIZE, 0, 0);
    SendMessage(m_hStatusBar, WM_SIZE, 0, 0);
    RECT rc;
    GetClientRect(m_hWnd, &rc);
    int nWidth = rc.right - rc.left;
    int nHeight = rc.bottom - rc.top;
    int nReBar = Height(m_hReBar);
    int nStatus = Height(m_hStatusBar);
    int nMessages = 0;
    if (m_pMessageWnd) {
        HWND hMessages = m_pMessageWnd->m_hWnd;
        // Maximised, it takes the whole document area but no more.
        nMessages = std::max(0, std::min(Height(hMessages), nHeight - nReBar - nStatus));
        // Stacked top to bottom are the rebar, the document area, the messages and the status bar.
        // With a 600-pixel client, a 30-pixel rebar, a 20-pixel status bar and a 200-pixel message
        // window, the messages sit at y 380 and the document area gets 350. A 700-pixel message
        // window is cut to 550, leaving the area 0.
        int y = nReBar + (nHeight - nReBar - nStatus - nMessages);
        RECT rcNow;
        GetWindowRect(hMessages, &rcNow);
        POINT pt{rcNow.left, rcNow.top};
        ScreenToClient(m_hWnd, &pt);
        // Only a real change moves it, or its own layout would call this one again.
        if (pt.x != 0 || pt.y != y || rcNow.right - rcNow.left != nWidth || rcNow.bottom - rcNow.top != nMessages)
            MoveWindow(hMessages, 0, y, nWidth, nMessages, TRUE);
    }
    MoveWindow(m_hMDIClient, 0, nReBar, nWidth, nHeight - nReBar - nStatus - nMessages, TRUE);
}

void CMainFrame::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case ID_NEW_FUNCTION:
    case ID_NEW_SUBSYSTEM:
    case ID_NEW_INPUT:
    case ID_NEW_OUTPUT:
    case ID_NEW_COMMENT:
    case ID_CUT:
    case ID_COPY:
    case ID_PASTE:
    case ID_DELETE:
    case ID_SELECT_ALL:
        // Editing and block commands belong to whichever child is active; with none they are
        // dropped.
        if (HWND hChild = ActiveChild()) SendMessage(hChild, WM_COMMAND, wParam, lParam);
        break;
    case ID_NEXT_WINDOW: SendMessage(m_hMDIClient, WM_MDINEXT, 0, 0); break;
    // WM_MDINEXT's lParam picks the direction: 0 for the next child, nonzero for the previous one.
    case ID_PREVIOUS_WINDOW: SendMessage(m_hMDIClient, WM_MDINEXT, 0, 1); break;
    case ID_COMPILE: OnCompile(wParam, lParam); break;
    case ID_START: OnStart(wParam, lParam); break;
    case ID_STOP: OnStop(wParam, lParam); break;
    case ID_HELP_CONTENTS: OpenUserGuide(m_hWnd, UserGuidePlaces(ExecutableDir())); break;
    case ID_HOME_PAGE: OpenHomePage(m_hWnd); break;
    case ID_ARRANGE_ICONS: SendMessage(m_hMDIClient, WM_MDIICONARRANGE, 0, 0); break;
    case ID_TILE_VERTICAL: SendMessage(m_hMDIClient, WM_MDITILE, MDITILE_VERTICAL, 0); break;
    case ID_TILE_HORIZONTAL: SendMessage(m_hMDIClient, WM_MDITILE, MDITILE_HORIZONTAL, 0); break;
    case ID_CASCADE: SendMessage(m_hMDIClient, WM_MDICASCADE, 0, 0); break;
    case ID_FILE_NEW: OnNew(); break;
    case ID_FILE_OPEN: OnOpen(); break;
    case ID_FILE_SAVE: OnSave(wParam, lParam); break;
    case ID_FILE_SAVE_AS: OnSaveAs(); break;
    case ID_EXIT: OnExit(); break;
    case ID_MESSAGES: OnMessages(); break;
    case ID_ABOUT: OnAbout(); break;
    case ID_PARAMETERS: OnParameters(); break;
    case ID_TARGET_CONNECT:
    case ID_TARGET_DISCONNECT:
    case ID_TARGET_ERASE:
    case ID_TARGET_WRITE:
    case ID_TARGET_VERIFY:
    case ID_TARGET_START:
    case ID_TARGET_STOP:
    case ID_TARGET_MONITOR:
    case ID_TARGET_SETTINGS: m_pTarget->OnCommand(LOWORD(wParam)); break;
    case ID_UNDO: OnUndo(true); break;
    case ID_REDO: OnUndo(false); break;
    case ID_GENERATE: OnGenerate(); break;
    case ID_EXPORT_DIAGRAM: OnExportDiagram(); break;
    case ID_PRINT: OnPrint(); break;
    default: break;
    }
}

void CMainFrame::OnCompile(WPARAM wParam, LPARAM lParam)
{
    if (!m_pRootView) return;
    // The send is synchronous, so "Compiling..." shows only while the root view compiles.
    SetStatus("Compiling...");
    SendMessage(m_pRootView->m_hWnd, WM_COMMAND, wParam, lParam);
    SetStatus("Stopped");
}

void CMainFrame::OnStart(WPARAM wParam, LPARAM lParam)
{
    if (!m_pRootView) return;
    // The scopes show the target's values until the monitor stops.
    if (m_pTarget->IsMonitoring()) return ShowNotStarted("the scopes monitor the target (目标 → 监视)");
    SendMessage(m_pRootView->m_hWnd, WM_COMMAND, wParam, lParam);
    // A run refused keeps the status that says why.
    if (g_bRun) SetTimer(m_hWnd, TIMER_RUN, 200, nullptr);
    ShowUndoItems();
}

void CMainFrame::OnStop(WPARAM wParam, LPARAM lParam)
{
    if (m_pRootView) SendMessage(m_pRootView->m_hWnd, WM_COMMAND, wParam, lParam);
    ShowUndoItems();
}

// The whole network, whichever window is active, compiled and checked as a
// start would; a running network is left as it is.
void CMainFrame::OnGenerate()
{
    if (!m_pRootView) return;
    // The run is checked first, so PrepareToRun is never called on a running network.
    const std::string sWhy = g_bRun ? "stop the simulation first" : m_pRootView->PrepareToRun();
    if (!sWhy.empty()) {
        SetStatus(("Not generated: " + sWhy).c_str());
        return;
    }
    GenerateCode(*this, *m_pRootView->m_pDocument, m_sFileName);
}

void CMainFrame::OnExportDiagram()
{
    const CModelView* pCanvas = ActiveCanvas();
    if (!pCanvas) return;
    std::string sPath;
    // The default path is the document's file with .svg; an unsaved document offers no name.
    if (!m_sFileName.empty()) sPath = std::filesystem::path(m_sFileName).replace_extension(".svg").string();
    if (!AskFilePath(true, m_hWnd, kDiagramFilter, ".svg", OFN_PATHMUSTEXIST, sPath)) return;
    std::string sWhy;
    if (ExportDiagram(*pCanvas->m_pDocument, sPath, sWhy)) {
        SetStatus(("Exported the diagram to " + sPath).c_str());
        return;
    }
    const std::string sText = "Cannot export the diagram to '" + sPath + "': " + sWhy;
    MessageBox(m_hWnd, sText.c_str(), "Error", MB_ICONERROR);
}

void CMainFrame::OnPrint()
{
    const CModelView* pCanvas = ActiveCanvas();
    if (!pCanvas) return;
    std::string sWhy;
    switch (PrintDiagram(m_hWnd, *pCanvas->m_pDocument, CanvasTitle(pCanvas), sWhy)) {
    case PrintResult::kPrinted: SetStatus("Printed the diagram"); break;
    case PrintResult::kFailed: MessageBox(m_hWnd, ("Cannot print: " + sWhy).c_str(), "Error", MB_ICONERROR); break;
    // A cancelled print reports nothing.
    case PrintResult::kCancelled: break;
    }
}

// In a script editor undo acts on its text; anywhere else on the document.
void CMainFrame::OnUndo(bool bUndo)
{
    if (CSourceEditor* pEditor = ActiveEditor()) {
        pEditor->UndoText(bUndo);
        ShowUndoItems();
        return;
    }
    if (!m_pHistory) return;
    const bool bDone = bUndo ? m_pHistory->Undo() : m_pHistory->Redo();
    // Undo can reach or leave the saved state, so the modified mark is refreshed.
    if (bDone) ShowModified();
    ShowUndoItems();
}

void CMainFrame::RecordEdit(bool bGoesOn)
{
    if (!m_pHistory) return;
    m_pHistory->Record(bGoesOn);
    ShowUndoItems();
}

void CMainFrame::EndGesture()
{
    if (!m_pHistory) return;
    m_pHistory->EndGesture();
    // Ending a gesture refreshes the modified mark, which RecordEdit alone leaves as it was.
    ShowModified();
    ShowUndoItems();
}

void CMainFrame::ChangedWithoutEdit()
{
    if (m_pHistory) m_pHistory->ChangedWithoutEdit();
}

// Greyed with nothing to undo or redo, and during a run, which allows no edit.
void CMainFrame::ShowUndoItems()
{
    const CSourceEditor* pEditor = ActiveEditor();
    // The conditional binds first, so an editor decides alone; without one, a history must exist
    // and allow the step.
    const bool bUndo = pEditor ? pEditor->CanUndoText(true) : m_pHistory && m_pHistory->CanUndo();
    const bool bRedo = pEditor ? pEditor->CanUndoText(false) : m_pHistory && m_pHistory->CanRedo();
    EnableMenuItem(m_hMenu, ID_UNDO, MF_BYCOMMAND | (bUndo ? MF_ENABLED : MF_GRAYED));
    EnableMenuItem(m_hMenu, ID_REDO, MF_BYCOMMAND | (bRedo ? MF_ENABLED : MF_GRAYED));
}

void CMainFrame::OnTimer()
{
    // The timer lasts only while both a run and the root view exist; otherwise it kills itself and
    // restores the status.
    if (g_bRun && m_pRootView) {
        SetStatus(RunStatusText(*m_pRootView->m_pDocument).c_str());
        return;
    }
    KillTimer(m_hWnd, TIMER_RUN);
    SetStatus("Stopped");
    ShowUndoItems();
}

void CMainFrame::OnNew()
{
    if (!AskToSaveChanges()) return;
    CloseRootView();
    NewRootView(new CModelDoc);
    m_pRootView->Create(kRootTitle, m_hMDIClient);
    m_sFileName.clear();
    // The history starts only after the view is created, since DocumentHistory is built from
    // m_pRootView.
    StartHistory();
    InvalidateRect(m_pRootView->m_hWnd, nullptr, TRUE);
}

void CMainFrame::OnOpen()
{
    if (!AskToSaveChanges()) return;
    std::string sPath;
    if (!AskPath(false, sPath)) return;
    OpenFile(sPath);
}

// The open document, its windows and its history stay until the file has
// loaded, so a file that cannot be read takes nothing away.
void CMainFrame::OpenFile(const std::string& sPath)
{
    auto pLoaded = std::make_unique<CModelDoc>();
    const FileResult loaded = pLoaded->Load(sPath.c_str());
    if (!loaded.Ok()) {
        ShowFileError(loaded);
        return;
    }
    CloseRootView();
    // Ownership of the document passes to the view, which deletes it on close.
    CModelDoc* pDoc = pLoaded.release();
    NewRootView(pDoc);
    m_sFileName = sPath;
    m_pRootView->Create(kRootTitle, m_hMDIClient);
    pDoc->Prepare();
    StartHistory();
    InvalidateRect(m_pRootView->m_hWnd, nullptr, TRUE);
}

void CMainFrame::OnSave(WPARAM wParam, LPARAM lParam)
{
    if (!m_pRootView) return;
    // An open script editor puts its text into its block first.
    if (HWND hChild = ActiveChild()) SendMessage(hChild, WM_COMMAND, wParam, lParam);
    SaveDocument();
}

void CMainFrame::OnSaveAs()
{
    if (!m_pRootView) return;
    std::string sPath;
    if (!AskPath(true, sPath)) return;
    WriteFile(sPath);
}

void CMainFrame::OnExit()
{
    if (AskToSaveChanges()) DestroyWindow(m_hWnd);
}

// Asks for a path when the document has no file yet.
bool CMainFrame::SaveDocument()
{
    std::string sPath = m_sFileName;
    // A cancelled dialog returns false, which stops the exit, new or open that asked.
    if (sPath.empty() && !AskPath(true, sPath)) return false;
    return WriteFile(sPath);
}

// A failed write says so and leaves the previous file, and the path later
// saves go to, as they were.
bool CMainFrame::WriteFile(const std::string& sPath)
{
    const FileResult saved = m_pRootView->m_pDocument->Save(sPath.c_str());
    ShowFileError(saved);
    const bool bSaved = saved.Ok();
    if (bSaved) {
        m_sFileName = sPath;
        if (m_pHistory) m_pHistory->MarkSaved();
    }
    ShowModified();
    return bSaved;
}

// The text of open script editors counts as a change of the document too.
bool CMainFrame::AskToSaveChanges()
{
    if (!m_pRootView) return true;
    CModelDoc* pDoc = m_pRootView->m_pDocument;
    if (!pDoc->IsModified() && !HasUnsavedScripts(pDoc)) return true;
    const std::string sText = "保存对 " + DocumentName() + " 的修改吗?";
    switch (MessageBox(m_hWnd, sText.c_str(), kAppTitle, MB_YESNOCANCEL | MB_ICONWARNING)) {
    case IDYES:
        // Yes saves the scripts' text into the document and then the file; a failed or cancelled
        // save returns false so the caller stops.
        SaveScripts(pDoc);
        return SaveDocument();
    case IDNO: return true;
    // Cancel, or closing the box, keeps everything as it is.
    default: return false;
    }
}

// The root view's caption and the program's title both show the mark; the
// title names the file.
void CMainFrame::ShowModified()
{
    if (!m_pRootView) {
        SetWindowText(m_hWnd, kAppTitle);
        return;
    }
    const char* pMark = m_pRootView->m_pDocument->IsModified() ? "*" : "";
    SetWindowText(m_pRootView->m_hWnd, (std::string(kRootTitle) + pMark).c_str());
    // A modified plant.crv gives the title "plant.crv* - " followed by kAppTitle; an unsaved
    // document shows kRootTitle in the file's place.
    SetWindowText(m_hWnd, (DocumentName() + pMark + " - " + kAppTitle).c_str());
}

std::string CMainFrame::DocumentName() const
{
    if (m_sFileName.empty()) return kRootTitle;
    // Keeps only the file name without its directory, so C:\nets\plant.crv gives plant.crv.
    return std::filesystem::path(m_sFileName).filename().string();
}

bool CMainFrame::AskPath(bool bSave, std::string& sPath)
{
    return AskFilePath(bSave, m_hWnd, kFileFilter, ".crv", OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST, sPath);
}

// The frame's place at its close is where it opens next time. Nothing is
// left to ask at exit: a place that could not be kept is only reported.
void CMainFrame::KeepPlacement()
{
    WINDOWPLACEMENT wp;
    if (!GetWindowPlacement(m_hWnd, &wp)) return;
    WindowPlacement placement;
    placement.rcNormal = wp.rcNormalPosition;
    // rcNormalPosition is the restored rectangle even for a maximized frame, so the next open
    // restores there; a frame minimized at close is stored as not maximized.
    placement.bMaximized = wp.showCmd == SW_MAXIMIZE;
    placement.Store(m_settings);
    std::string sWhy;
    if (!m_settings.Save(&sWhy))
        std::fprintf(stderr, "corvane: the window's place was not kept in '%s': %s\n", m_settings.Path().c_str(),
                     sWhy.c_str());
}

void CMainFrame::NewRootView(CModelDoc* pDoc)
{
    // The default rect is settled before the view is made from the document.
    FillWhenDefault(pDoc->m_rcView, m_hMDIClient);
    m_pRootView = new CModelView(this, pDoc);
}

// Once the root view shows its document as made new or loaded.
void CMainFrame::StartHistory()
{
    m_pHistory = std::make_unique<DocumentHistory>(m_pRootView);
    ShowUndoItems();
    ShowModified();
}

// The view stops a run and deletes its document; it clears m_pRootView and
// the history itself.
void CMainFrame::CloseRootView()
{
    if (m_pRootView) m_pRootView->OnDestroy(0, 0);
    // Cleared here as well, so the frame holds no pointer to the destroyed view.
    m_pRootView = nullptr;
}

void CMainFrame::OnMessages()
{
    // A second request leaves the open window alone.
    if (m_pMessageWnd) return;
    m_pMessageWnd = new CMessageWnd(this);
    m_pMessageWnd->Create();
    // Laid out again so the new window takes its place above the status bar.
    OnSize();
}

void CMainFrame::OnAbout()
{
    CAboutDlg* pDlg = new CAboutDlg;
    // DialogBoxParam is modal and returns only when the dialog ends; only then is the object
    // deleted.
    DialogBoxParam(GetModuleHandle(nullptr), IDD_ABOUT, m_hWnd, _WndProc, 0);
    delete pDlg;
}

void CMainFrame::OnParameters()
{
    if (!m_pRootView) return;
    CParameterDlg* pDlg = new CParameterDlg(m_pRootView->m_pDocument);
    DialogBoxParam(GetModuleHandle(nullptr), IDD_PARAMETER, m_hWnd, _WndProc, 0);
    delete pDlg;
}

void CMainFrame::AddMessage(const char* pBlock, unsigned nLine, unsigned nColumn, const char* pText,
                            const MessagePlace& place)
{
    MessageRow row{pBlock, nLine, nColumn, pText, &place};
    // SendMessage runs OnAddMessage on the frame's thread and waits for it, so the row and the
    // caller's strings are still alive while they are used.
    SendMessage(m_hWnd, WM_ADDMESSAGE, 0, reinterpret_cast<LPARAM>(&row));
}

void CMainFrame::OnAddMessage(LPARAM lParam)
{
    const MessageRow* pRow = reinterpret_cast<const MessageRow*>(lParam);
    // A closed message window is first opened through the same command as the menu, so
    // m_pMessageWnd is set before the row is added.
    if (!m_pMessageWnd) SendMessage(m_hWnd, WM_COMMAND, ID_MESSAGES, 0);
    m_pMessageWnd->AddMessage(pRow->pBlock, pRow->nLine, pRow->nColumn, pRow->pText, *pRow->pPlace);
}

void CMainFrame::ClrMessage()
{
    if (m_pMessageWnd) m_pMessageWnd->ClrMessage();
}

HWND CMainFrame::ActiveChild() const
{
    // Null when the document area has no child.
    return reinterpret_cast<HWND>(SendMessage(m_hMDIClient, WM_MDIGETACTIVE, 0, 0));
}

CSourceEditor* CMainFrame::ActiveEditor() const
{
    return dynamic_cast<CSourceEditor*>(WindowObject(ActiveChild()));
}

CModelView* CMainFrame::ActiveCanvas() const
{
    CModelView* pCanvas = dynamic_cast<CModelView*>(WindowObject(ActiveChild()));
    // Falls back to the root view when the active child is not a canvas, such as a script editor,
    // or when there is no active child.
    return pCanvas ? pCanvas : m_pRootView;
}

std::string CMainFrame::CanvasTitle(const CModelView* pCanvas) const
{
    const CBlockUnit* pParent = pCanvas->m_pDocument->m_pParentBlock;
    // A subsystem canvas of block Motor in plant.crv is titled "plant.crv / Motor".
    return pParent ? DocumentName() + " / " + pParent->m_sName : DocumentName();
}

void CMainFrame::ShowNotStarted(const std::string& sWhy) { SetStatus(("Not started: " + sWhy).c_str()); }

void CMainFrame::ShowStatus(const std::string& sText) { SetStatus(sText.c_str()); }

// Part 1 holds the editor's place, while every other status text goes to part 0.
void CMainFrame::ShowEditorPlace(const std::string& sPlace) { StatusBar_SetText(m_hStatusBar, 1, sPlace.c_str()); }

void CMainFrame::SetStatus(const char* pText)
{
    StatusBar_SetText(m_hStatusBar, 0, pText);
}
