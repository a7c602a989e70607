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

void MarkEdited(CModelDoc* pDoc)
{
    pDoc->MarkModified();
    if (g_pFrameServices) g_pFrameServices->ShowModified();
}
