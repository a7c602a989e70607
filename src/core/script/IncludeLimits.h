#pragma once

#include <cstddef>

// What one script's includes may come to: how deep they nest, how many files
// a scan opens in all, and their bytes together.
constexpr std::size_t kMaxIncludeDepth = 16;
constexpr std::size_t kMaxIncludeFiles = 1000;
constexpr std::size_t kMaxIncludeBytes = std::size_t{64} << 20;
