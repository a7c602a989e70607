/*
 * Ties blocks to their editor, scope and subsystem-view windows through the shared table. Opening
 * raises an existing window or creates and registers a new one. The hooks let the model core save
 * editor text, reload or update scopes and close windows without knowing these classes. Scopes are
 * also read by the simulation thread, so they are added and removed under CDataScope::s_mtxAttach,
 * and UpdateScope looks them up under that same lock.
 */
#include "windows/BlockWindows.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "model/CBlockUnit.h"
#include "model/CModelDoc.h"
#include "model/CoreHooks.h"
#include "model/Geometry.h"
#include "windows/BlockWindowTable.h"
#include "windows/CDataScope.h"
#include "windows/CModelView.h"
#include "windows/CSourceEditor.h"
#include "windows/FrameServices.h"

// Blocks keep their windows' placements, and pass the document's marker of a
// placement left to the window system on as the window system's own.
static_assert(kUseDefault == CW_USEDEFAULT);

namespace {

HWND DocumentArea()
{
    FrameServices* pFrame = GetFrameServices();
    // Null when no frame services exist, in which case the windows are created with no parent
    // area.
    return pFrame ? pFrame->DocumentArea() : nullptr;
}

void SaveEditorText(CBlockUnit* pBlock)
{
    if (CSourceEditor* pEditor = BlockWindowsOpen().Editor(pBlock)) pEditor->Save();
}

void ReloadScope(CBlockUnit* pBlock)
{
    if (CDataScope* pScope = BlockWindowsOpen().Scope(pBlock)) pScope->Reload();
}

// Runs on the simulation thread while the user may open or close the scope.
void UpdateScope(CBlockUnit* pBlock, double dTime)
{
    const BlockWindowTable& windows = BlockWindowsOpen();
    // This lock-free check lets a run with no scopes skip the mutex; a scope opened just after the
    // check is seen on the next call.
    if (!windows.AnyScope()) return;
    std::lock_guard<std::mutex> lock(CDataScope::s_mtxAttach);
    // The lock stays held through Update, and OnDestroy removes the scope under the same mutex, so
    // the scope cannot be unregistered and deleted mid-update. The 1 asks for a sample to be
    // appended.
    if (CDataScope* pScope = windows.Scope(pBlock)) pScope->Update(1, dTime);
}

// The editors of the document's blocks and of its nested documents' blocks.
std::vector<CSourceEditor*> OpenEditors(const CModelDoc* pDoc)
{
    std::vector<CSourceEditor*> vEditors;
    // Depth-first: each block's own editor comes before the editors found in its nested document.
    for (const CBlockUnit* pBlock : pDoc->m_lBlockLst) {
        if (CSourceEditor* pEditor = BlockWindowsOpen().Editor(pBlock)) vEditors.push_back(pEditor);
        if (!pBlock->m_pSubDoc) continue;
        std::vector<CSourceEditor*> vNested = OpenEditors(pBlock->m_pSubDoc);
        vEditors.insert(vEditors.end(), vNested.begin(), vNested.end());
    }
    return vEditors;
}

}  // namespace

void CloseBlockWindows(CBlockUnit* pBlock)
{
    const BlockWindowTable& windows = BlockWindowsOpen();
    // Destroying the editor's window closes it. The scope's destroy handler is called directly; it
    // unregisters the scope and deletes it.
    if (CSourceEditor* pEditor = windows.Editor(pBlock)) DestroyWindow(pEditor->m_hWnd);
    if (CDataScope* pScope = windows.Scope(pBlock)) pScope->OnDestroy(0, 0);
    CloseSubsystemView(pBlock);
}

bool HasUnsavedScripts(const CModelDoc* pDoc)
{
    const std::vector<CSourceEditor*> vEditors = OpenEditors(pDoc);
    // Stops at the first editor with unsaved text.
    return std::any_of(vEditors.begin(), vEditors.end(), [](const CSourceEditor* p) { return p->HasUnsavedText(); });
}

void SaveScripts(CModelDoc* pDoc)
{
    for (CSourceEditor* pEditor : OpenEditors(pDoc)) pEditor->Save();
}

bool AskToKeepScripts(CBlockUnit* pBlock)
{
    std::vector<CSourceEditor*> vEditors;
    if (CSourceEditor* pEditor = BlockWindowsOpen().Editor(pBlock)) vEditors.push_back(pEditor);
    if (pBlock->m_pSubDoc) {
        std::vector<CSourceEditor*> vNested = OpenEditors(pBlock->m_pSubDoc);
        vEditors.insert(vEditors.end(), vNested.begin(), vNested.end());
    }
    // all_of stops at the first editor whose question comes back false, so the editors after it
    // are never asked.
    return std::all_of(vEditors.begin(), vEditors.end(), [](CSourceEditor* p) { return p->AskToKeepText(); });
}

void InstallBlockWindowHooks()
{
    g_hooks.CloseBlockWindows = CloseBlockWindows;
    g_hooks.SaveEditorText = SaveEditorText;
    g_hooks.ReloadScope = ReloadScope;
    g_hooks.UpdateScope = UpdateScope;
    // The wait hook points at WaitServingSends; InstallBlockWindowHooks must run before the core
    // calls any of these hooks.
    g_hooks.WaitServing = WaitServingSends;
}

void OpenBlockEditor(CBlockUnit* pBlock)
{
    if (pBlock->m_nType == BLOCK_FUNCTION) {
        if (CSourceEditor* pEditor = BlockWindowsOpen().Editor(pBlock)) {
            SetFocus(pEditor->m_hWnd);
            return;
        }
        auto* pEditor = new CSourceEditor(pBlock);
        // The editor is registered before Create, so a second open during creation finds it
        // instead of making another.
        BlockWindowsOpen().SetEditor(pBlock, pEditor);
        pEditor->Create(DocumentArea());
    } else if (pBlock->m_nType == BLOCK_SUBSYSTEM) {
        OpenSubsystemView(pBlock, DocumentArea());
    }
}

void OpenBlockScope(CBlockUnit* pBlock)
{
    if (CDataScope* pScope = BlockWindowsOpen().Scope(pBlock)) {
        SetFocus(pScope->m_hWnd);
        return;
    }
    // Handed to the simulation only once its window exists.
    auto* pScope = new CDataScope(pBlock);
    pScope->Create(DocumentArea());
    // Taken only for registration: the simulation thread reads the table under this lock, and the
    // window was created outside it.
    std::lock_guard<std::mutex> lock(CDataScope::s_mtxAttach);
    BlockWindowsOpen().SetScope(pBlock, pScope);
}
