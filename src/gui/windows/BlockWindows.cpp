#include "windows/BlockWindows.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "model/CBlockUnit.h"
#include "model/CModelDoc.h"
#include "model/CoreHooks.h"
#include "model/Geometry.h"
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
    return pFrame ? pFrame->DocumentArea() : nullptr;
}

void CloseBlockWindows(CBlockUnit* pBlock)
{
    if (pBlock->m_pEditor) DestroyWindow(pBlock->m_pEditor->m_hWnd);
    if (pBlock->m_pScope) pBlock->m_pScope->OnDestroy(0, 0);
    CloseSubsystemView(pBlock);
}

void SaveEditorText(CBlockUnit* pBlock)
{
    if (pBlock->m_pEditor) pBlock->m_pEditor->Save();
}

void ReloadScope(CBlockUnit* pBlock)
{
    if (pBlock->m_pScope) pBlock->m_pScope->Reload();
}

// Runs on the simulation thread while the user may close the scope.
void UpdateScope(CBlockUnit* pBlock)
{
    std::lock_guard<std::mutex> lock(CDataScope::s_mtxAttach);
    if (pBlock->m_pScope) pBlock->m_pScope->Update(1);
}

// The editors of the document's blocks and of its nested documents' blocks.
std::vector<CSourceEditor*> OpenEditors(const CModelDoc* pDoc)
{
    std::vector<CSourceEditor*> vEditors;
    for (const CBlockUnit* pBlock : pDoc->m_lBlockLst) {
        if (pBlock->m_pEditor) vEditors.push_back(pBlock->m_pEditor);
        if (!pBlock->m_pSubDoc) continue;
        std::vector<CSourceEditor*> vNested = OpenEditors(pBlock->m_pSubDoc);
        vEditors.insert(vEditors.end(), vNested.begin(), vNested.end());
    }
    return vEditors;
}

}  // namespace

bool HasUnsavedScripts(const CModelDoc* pDoc)
{
    const std::vector<CSourceEditor*> vEditors = OpenEditors(pDoc);
    return std::any_of(vEditors.begin(), vEditors.end(), [](const CSourceEditor* p) { return p->HasUnsavedText(); });
}

void SaveScripts(CModelDoc* pDoc)
{
    for (CSourceEditor* pEditor : OpenEditors(pDoc)) pEditor->Save();
}

void InstallBlockWindowHooks()
{
    g_hooks.CloseBlockWindows = CloseBlockWindows;
    g_hooks.SaveEditorText = SaveEditorText;
    g_hooks.ReloadScope = ReloadScope;
    g_hooks.UpdateScope = UpdateScope;
    g_hooks.WaitServing = WaitServingSends;
}

void CBlockUnit::OpenEditor()
{
    if (m_nType == BLOCK_FUNCTION) {
        if (m_pEditor) {
            SetFocus(m_pEditor->m_hWnd);
            return;
        }
        m_pEditor = new CSourceEditor(this);
        m_pEditor->Create(DocumentArea());
    } else if (m_nType == BLOCK_SUBSYSTEM) {
        OpenSubsystemView(this, DocumentArea());
    }
}

void CBlockUnit::OpenScope()
{
    if (m_pScope) {
        SetFocus(m_pScope->m_hWnd);
        return;
    }
    // Handed to the simulation only once its window exists.
    CDataScope* pScope = new CDataScope(this);
    pScope->Create(DocumentArea());
    std::lock_guard<std::mutex> lock(CDataScope::s_mtxAttach);
    m_pScope = pScope;
}
