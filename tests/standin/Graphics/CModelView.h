// Stand-in for the canvas window until it is part of the program: an MDI
// child on a document that compiles, starts and stops it, and on closing
// stops the run and deletes a root document.
#pragma once

#include <string>

#include "CWnd.h"

class CBlockUnit;
class CMainFrame;
class CModelDoc;

class CModelView : public CWnd {
public:
    CModelView(CMainFrame* pFrame, CModelDoc* pDoc);
    HWND Create(const std::string& sTitle, HWND hMDIClient);
    LRESULT MsgProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;
    void OnDestroy(WPARAM wParam, LPARAM lParam);

    CMainFrame* m_pFrame;
    CModelDoc* m_pDocument;

private:
    void OnCommand(WPARAM wParam);
};

void OpenSubsystemView(CBlockUnit* pBlock, HWND hMDIClient);
void CloseSubsystemView(CBlockUnit* pBlock);
