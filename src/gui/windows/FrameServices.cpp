/*
 * Keeps the one frame the windows report to, set and cleared by the application, and passes edit
 * notices on to it. Each notice also works without a frame: the document is still marked, and the
 * rest is skipped.
 */
#include "windows/FrameServices.h"

#include "model/CModelDoc.h"

namespace {

FrameServices* g_pFrameServices = nullptr;

}  // namespace

void SetFrameServices(FrameServices* pFrame)
{
    g_pFrameServices = pFrame;
}

FrameServices* GetFrameServices()
{
    return g_pFrameServices;
}

namespace {

// The document is marked even when there is no frame; with one, the undo step is recorded before
// the caption shows the change.
void Edited(CModelDoc* pDoc, bool bGoesOn)
{
    pDoc->MarkModified();
    if (!g_pFrameServices) return;
    g_pFrameServices->RecordEdit(bGoesOn);
    g_pFrameServices->ShowModified();
}

}  // namespace

void MarkEdited(CModelDoc* pDoc)
{
    Edited(pDoc, false);
}

void MarkEditing(CModelDoc* pDoc)
{
    Edited(pDoc, true);
}

void EndGesture()
{
    if (g_pFrameServices) g_pFrameServices->EndGesture();
}

void NoteChangeWithoutEdit()
{
    if (g_pFrameServices) g_pFrameServices->ChangedWithoutEdit();
}
