// The one way through which every message box, file dialog, popup menu,
// modal dialog and web-address open passes. A script (a queue of answers)
// stands in for the user; without one the real dialog appears.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/WindowTypes.h"

namespace Modal {

enum class Kind { MessageBox, OpenFile, SaveFile, PopupMenu, Dialog, OpenUrl, Print };

// What was shown: message text and caption (a file dialog's filter and
// default extension, a menu's title, a dialog's caption, an address, a print
// job's name), message-box type bits (buttons and icon), a menu's item texts,
// and the file a file dialog proposed.
struct Shown {
    Kind nKind;
    std::string sText;
    std::string sCaption;
    unsigned nType = 0;
    std::vector<std::string> vItems;
    std::string sProposed;
};

// One answer: the button (IDOK, IDCANCEL, IDYES, IDNO) or the command id of
// a chosen menu item (0 for none); for an address or file to open, whether
// the desktop took it (non-zero; 0: nothing answered); the path of a file
// dialog (empty cancels); for the print dialog, the PDF file printed to
// (empty cancels);
// for a modal dialog, what the user does in it once it is initialised.
struct Answer {
    int nResult = 0;
    std::string sPath;
    std::function<void(HWND)> fnAct;
};

// Starts scripting: from now on nothing modal appears on screen.
void Script();
void Push(const Answer& answer);
const std::vector<Shown>& Log();
// Interactions that found no answer queued: each gets the cancelling default.
int Unanswered();
// Ends scripting and forgets the answers and the log.
void Reset();

}  // namespace Modal
