#include "windows/FrameServices.h"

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
