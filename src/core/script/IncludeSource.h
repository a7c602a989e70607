#pragma once

#include <cstddef>
#include <string>

#include "script/RegularFile.h"

// Where a network's include files come from in place of the folder search:
// the texts that travelled with it, or a search that keeps what it read.
class IncludeSource {
public:
    virtual ~IncludeSource() = default;
    // Reads include pName, as a script writes it, of at most nMaxBytes, with
    // the answers of ReadRegularFile; sPath is where it was found, for
    // messages only.
    virtual FileRead Read(const char* pName, std::size_t nMaxBytes, std::string& sText, std::string& sPath) = 0;
};
