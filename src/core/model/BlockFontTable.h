#pragma once

#include <cstddef>
#include <cstdint>

// Advance widths of the fonts the canvas draws block text in (Wine's Tahoma,
// regular and bold, and WenQuanYi Micro Hei for CJK) at the 13 pixels it
// draws them at, in 1/64 pixel. The build writes the tables from the font
// files with tools/block-font-table.

// The characters nFirst to nLast, all of one advance.
struct AdvanceRun {
    uint32_t nFirst;
    uint32_t nLast;
    int32_t nAdvance;
};

// Runs in ascending order, none overlapping.
struct BlockFontTable {
    const AdvanceRun* pRuns;
    std::size_t nRuns;
};

extern const BlockFontTable kBlockFontRegular;
extern const BlockFontTable kBlockFontBold;
// A character neither font has takes the CJK face's full width.
extern const int32_t kBlockFontMissingAdvance;
