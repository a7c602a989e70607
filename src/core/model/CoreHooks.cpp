/*
 * Sets up the console defaults of the core's hooks. Messages and message boxes go to stderr, the
 * window and scope hooks do nothing, and waiting only calls the wait function. g_hooks starts as
 * this set and ResetCoreHooks puts it back. A static initializer sends failed checks to whichever
 * MessageBox hook is set when they fire.
 */
#include "model/CoreHooks.h"

#include <cstring>

#include "model/CBlockUnit.h"

namespace {

void ConsoleAddMessage(const char* pBlock, unsigned nLine, unsigned nColumn, const char* pText)
{
    std::string sText(pText);
    // Drops one trailing newline so each printed message ends with exactly one; text ending in two
    // newlines keeps one.
    if (!sText.empty() && sText.back() == '\n') sText.pop_back();
    std::fprintf(stderr, "%s:%u:%u: %s\n", pBlock, nLine, nColumn, sText.c_str());
}

void NameBlockMessage(const CBlockUnit& block, unsigned nLine, unsigned nColumn, const char* pText)
{
    // Goes through g_hooks.AddMessage, so a host that replaces only AddMessage still gets block
    // messages under the block's name.
    g_hooks.AddMessage(block.m_sName.c_str(), nLine, nColumn, pText);
}

void NoIncludeReport(const CBlockUnit&, const char*, const char*) {}

void ConsoleMessageBox(const char* pText, const char* pCaption, unsigned)
{
    std::fprintf(stderr, "%s: %s\n", pCaption, pText);
}

void ConsoleClearMessages() {}

void NoWindows(CBlockUnit*) {}

void NoScope(CBlockUnit*, double) {}

// Reads g_hooks when the check fails, not when this is registered.
void ShowAssert(const char* pText) { g_hooks.MessageBox(pText, "ASSERT", MB_ICON_ERROR); }

// Failed checks anywhere in the core are shown through whichever hooks the
// host has set by then.
[[maybe_unused]] const bool s_bAssertsShown = (SetAssertSink(ShowAssert), true);

void JustWait(void (*Wait)(void*), void* pContext) { Wait(pContext); }

// The order must follow CoreHooks' fields; NoWindows fills the three window slots, NoScope
// UpdateScope.
const CoreHooks kConsoleHooks = {ConsoleAddMessage,    NameBlockMessage, NoIncludeReport, ConsoleMessageBox,
                                 ConsoleClearMessages, NoWindows,        NoWindows,       NoWindows,
                                 NoScope,              JustWait};

}  // namespace

CoreHooks g_hooks = kConsoleHooks;

void ResetCoreHooks() { g_hooks = kConsoleHooks; }
