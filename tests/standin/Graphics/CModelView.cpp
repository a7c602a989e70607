/*
 * An MDI child window on a model document. Its size comes from the document's view rectangle, its
 * commands compile, check, start or stop the document, and closing it either unlinks it from its
 * block or stops the run, waits for the worker and deletes the root document. Each block gets at
 * most one subsystem view.
 */
#include "Graphics/CModelView.h"

#include "CMainFrame.h"
#include "Graphics/CBlockUnit.h"
#include "Graphics/CModelDoc.h"
#include "Graphics/RunFlag.h"
#include "StdAfx.h"

CModelView::CModelView(CMainFrame* pFrame, CModelDoc* pDoc) : m_pFrame(pFrame), m_pDocument(pDoc)
{
    FATAL_IF(pDoc == NULL);
}

HWND CModelView::Create(const std::string& sTitle, HWND hMDIClient)
{
    const Rect& rc = m_pDocument->m_rcView;
    return CreateMDIWindow("WINDOW", sTitle.c_str(), WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_OVERLAPPEDWINDOW,
                           rc.x, rc.y, rc.width, rc.height, hMDIClient, GetModuleHandle(nullptr), 0);
}

LRESULT CModelView::MsgProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_DESTROY) {
        // OnDestroy deletes this object, so the handle is copied before it and the member is never
        // read after.
        HWND hWnd = m_hWnd;
        OnDestroy(wParam, lParam);
        return DefMDIChildProc(hWnd, nMessage, wParam, lParam);
    }
    if (nMessage == WM_COMMAND) OnCommand(wParam);
    return DefMDIChildProc(m_hWnd, nMessage, wParam, lParam);
}

void CModelView::OnCommand(WPARAM wParam)
{
    switch (LOWORD(wParam)) {
    case 40004:
    case 40006:
        if (g_bRun) return;
        g_hooks.ClearMessages();
        {
            // Update and Check run even when Compile fails, and Check sits left of the && so it
            // always runs; only command 40006 then starts, and only if both passed.
            int bOk = m_pDocument->Compile();
            m_pDocument->Update();
            bOk = m_pDocument->Check() && bOk;
            if (bOk && LOWORD(wParam) == 40006) m_pDocument->Start();
        }
        break;
    case 40018: m_pDocument->Stop(); break;
    default: break;
    }
}

void CModelView::OnDestroy(WPARAM, LPARAM)
{
    // A subsystem's document belongs to its block, so only the block's link to this view is
    // cleared.
    if (m_pDocument->m_pParentBlock) {
        m_pDocument->m_pParentBlock->m_pView = nullptr;
    } else {
        g_bRun = false;
        if (m_pFrame) m_pFrame->m_pRootView = nullptr;
        // Waiting before the delete keeps the worker from outliving the document it runs.
        m_pDocument->WaitForWorker();
        delete m_pDocument;
    }
    m_pDocument = nullptr;
    // The view frees itself, so nothing may touch it after this call.
    delete this;
}

void OpenSubsystemView(CBlockUnit* pBlock, HWND hMDIClient)
{
    // A block already showing a view only gets focus.
    if (pBlock->m_pView) {
        SetFocus(pBlock->m_pView->m_hWnd);
        return;
    }
    pBlock->m_pView = new CModelView(nullptr, pBlock->m_pSubDoc);
    pBlock->m_pView->Create(pBlock->m_sName, hMDIClient);
}

void CloseSubsystemView(CBlockUnit* pBlock)
{
    if (pBlock->m_pView) pBlock->m_pView->OnDestroy(0, 0);
}
