// Toolbar from the program's toolbar resource (type 241) and its bitmap.
#pragma once

#include "platform/WindowSystem.h"

// A toolbar with one button per non-separator entry of resource nId, its
// images sliced from bitmap nId at the resource's image width; null when the
// resource or the bitmap is missing.
HWND LoadToolbar(HINSTANCE hInstance, UINT nStyle, UINT nId, HWND hParent);
