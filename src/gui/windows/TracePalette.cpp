#include "windows/TracePalette.h"

#include <algorithm>
#include <iterator>

#include "model/CVariable.h"

namespace {

// Dark enough to read on white and far apart; the first is the blue every
// trace had when traces had no palette.
constexpr uint32_t kPalette[] = {
    0xFF0000FF, 0xFFD62728, 0xFF2CA02C, 0xFFFF7F0E, 0xFF9467BD,
    0xFF8C564B, 0xFFE377C2, 0xFF17BECF, 0xFF7F7F7F, 0xFFBCBD22,
};

}  // namespace

std::vector<uint32_t> TraceColors(const std::vector<uint32_t>& vOwn)
{
    std::vector<uint32_t> vFree;
    std::copy_if(std::begin(kPalette), std::end(kPalette), std::back_inserter(vFree),
                 [&](uint32_t nColor) { return std::find(vOwn.begin(), vOwn.end(), nColor) == vOwn.end(); });
    if (vFree.empty()) vFree.assign(std::begin(kPalette), std::end(kPalette));
    std::vector<uint32_t> vColor;
    size_t nNext = 0;
    for (uint32_t nOwn : vOwn) vColor.push_back(nOwn != kNoColor ? nOwn : vFree[nNext++ % vFree.size()]);
    return vColor;
}
