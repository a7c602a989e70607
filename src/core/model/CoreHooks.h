// Common header of every part of the program. Holds only what the core needs,
// so the model and the compiler build without any window system.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "script/Assert.h"

// Icon codes of a message box; the window layer maps them to its own.
enum { MB_ICON_ERROR = 0x10, MB_ICON_WARNING = 0x30, MB_ICON_INFORMATION = 0x40 };

class CBlockUnit;

// The few places where the model reaches the user interface. The host sets
// them at start-up: the desktop program window-backed ones, the headless
// simulator console ones, tests recording ones.
struct CoreHooks {
    // One compiler or run-time message of a block.
    void (*AddMessage)(const char* pBlock, unsigned nLine, unsigned nColumn, const char* pText);
    // The same, from the script of that block; the one a process starts with
    // names the block to AddMessage. A host that tells blocks of one name
    // apart sets its own.
    void (*AddBlockMessage)(const CBlockUnit& block, unsigned nLine, unsigned nColumn, const char* pText);
    // An include file a block's script read, by its name in the script and
    // the path it was found at; the console one says nothing.
    void (*IncludeRead)(const CBlockUnit& block, const char* pName, const char* pPath);
    // A modal message box with caption and icon.
    void (*MessageBox)(const char* pText, const char* pCaption, unsigned nIcon);
    // Empties the message list before a compile or start.
    void (*ClearMessages)();
    // The windows open on a block, if any, which the host keeps track of: a
    // block being deleted closes them; a compile first takes an open editor's
    // text; a run feeds an open scope.
    void (*CloseBlockWindows)(CBlockUnit* pBlock);
    void (*SaveEditorText)(CBlockUnit* pBlock);
    void (*ReloadScope)(CBlockUnit* pBlock);
    // dTime: the simulated time of the cycle the sample is taken at.
    void (*UpdateScope)(CBlockUnit* pBlock, double dTime);
    // Calls Wait(pContext), which blocks until the simulation thread lets go,
    // while still serving what that thread sends to the user interface; the
    // console one only waits.
    void (*WaitServing)(void (*Wait)(void* pContext), void* pContext);
};

extern CoreHooks g_hooks;

// Puts back the console hooks (stderr) that a process starts with.
void ResetCoreHooks();
