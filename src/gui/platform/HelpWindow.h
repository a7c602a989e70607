// A window of the program's own that shows a Markdown or HTML file, read-only,
// for when the desktop has nothing to open it with.
#pragma once

#include "platform/WindowTypes.h"

// Shows the file, titled pTitle, in the one help window there is, made beside
// hOwner's window at the first call. Links to files open in it, web addresses
// in the browser. FALSE when the file cannot be read.
BOOL ShowHelpWindow(HWND hOwner, const char* pPath, const char* pTitle);
