#pragma once

#include <cstddef>
#include <string>

#include "model/CModelDoc.h"

// The largest files corvane-sim reads, far above any real one; larger ones
// are refused before they are read.
constexpr std::size_t kMaxScriptBytes = std::size_t{64} << 20;
constexpr std::size_t kMaxModelBytes = CModelDoc::kMaxFileBytes;

// Reads a whole regular file of at most nLimit bytes (a whole number of MiB).
// A FIFO or device is refused without waiting on it. On failure says why on
// stderr, naming the file.
bool ReadInputFile(const char* pPath, std::size_t nLimit, std::string& sText);
