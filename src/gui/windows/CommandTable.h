// One table of the program's commands, one row each: its id, its text in
// the menus, its key and its slot on the toolbar. The menus, the keys the
// windows take and the toolbar are built from it.
#pragma once

#include <initializer_list>
#include <vector>

#include "platform/WindowTypes.h"
#include "windows/Commands.h"

enum : unsigned { KEY_CTRL = 1, KEY_SHIFT = 2 };

// The text with its key after a tab, as the menu bar and the windows' own
// menus show it: "剪切(&T)\tCtrl+X".
const char* MenuText(unsigned nId);
// The text without the key, as the canvas's context menus show it.
const char* ContextText(unsigned nId);

// The first of vIds whose key or extra key is nKey and whose modifiers are
// all in nHeld, so Ctrl+Shift+Z must come before Ctrl+Z; 0 when none is.
unsigned CommandOfKey(std::initializer_list<unsigned> vIds, WPARAM nKey, unsigned nHeld);
// The modifiers held as of the last key message.
unsigned HeldModifiers();
// The keys every window passes on to the frame: Ctrl+N, Ctrl+O, Ctrl+S,
// Ctrl+Shift+S, Ctrl+Tab and Ctrl+F6 (Shift: backwards) to go to the next
// window, F1 for the user's guide and F5 to F8 (compile, start, stop,
// generate); 0 for any other key.
unsigned FrameCommandOfKey(WPARAM nKey);

// The toolbar's commands in their slots, 0 for a separator.
std::vector<unsigned> ToolbarCommands();
