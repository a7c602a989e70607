// The colours a scope draws its traces in.
#pragma once

#include <cstdint>
#include <vector>

// One colour per trace: its variable's own colour where the script gave one,
// otherwise the next of a fixed palette, skipping the colours the other
// variables have of their own, so that no two traces look alike while the
// palette lasts. vOwn holds kNoColor for a variable without a colour.
std::vector<uint32_t> TraceColors(const std::vector<uint32_t>& vOwn);
