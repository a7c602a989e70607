// Where a row of the message window leads when it is double-clicked.
#pragma once

#include <string>

// A block is kept by its path and a link by its document's path and its place
// in that document's link list, never by pointer: an undo rebuilds the
// network, and pointers into the old one dangle.
struct MessagePlace {
    enum class Kind { kNone, kBlock, kLink };
    Kind kind = Kind::kNone;
    std::string sPath;  // BlockPath.h; for a link, its document's (empty at the root)
    int nLink = -1;
};
