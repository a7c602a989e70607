// Where the main window opens: where it was last, brought wholly onto the
// screen it is on now, or in the middle of the screen the first time.
#pragma once

#include <optional>

#include "platform/WindowTypes.h"

class ProgramSettings;

class WindowPlacement {
public:
    // The place kept in the settings when all of it is there and in range.
    static std::optional<WindowPlacement> Read(const ProgramSettings& settings);
    // The kept place fitted to its screen's work area, or the first-time place.
    static WindowPlacement ForOpening(const ProgramSettings& settings);

    void Store(ProgramSettings& settings) const;

    RECT rcNormal;  // neither maximized nor minimized, inside the system's frame
    bool bMaximized = false;
};

// Moved, and shrunk where it is larger, to lie wholly in the work area; no
// smaller than a usable window where the work area has room for one.
RECT FitToWorkArea(const RECT& rc, const RECT& rcWork);

// About four fifths of the work area each way, in its middle.
RECT FirstTimeRect(const RECT& rcWork);
