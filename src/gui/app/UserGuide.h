// The user's guide: where the program finds it and how it is opened.
#pragma once

#include <string>
#include <vector>

#include "platform/WindowTypes.h"

// Where the guide may be, first to last: under the prefix the program is
// installed in (PREFIX/bin gives PREFIX/share/doc/corvane), then the source
// tree's docs/, for a program run from its build tree. sExecutableDir is
// empty when the program's folder is not known.
std::vector<std::string> UserGuidePlaces(const std::string& sExecutableDir);

// Opens the first of vPlaces that exists with the desktop's handler, or in the
// program's own help window when nothing on the desktop takes it; a message
// box says why when the guide is nowhere or neither can show it.
void OpenUserGuide(HWND hOwner, const std::vector<std::string>& vPlaces);
