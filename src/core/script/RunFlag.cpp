/*
 * Both flags start clear, so outside a run RunStopped is false.
 */
#include "script/RunFlag.h"

std::atomic<bool> g_bRun{false};
std::atomic<bool> g_bWatchRun{false};
