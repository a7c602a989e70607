#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "model/CBlockUnit.h"
#include "model/CVariable.h"
#include "model/TextWidth.h"

// Calls fn(port, x, y) for each port the block shows, with the point (x, y)
// on the block's edge it leaves from: inputs on the left, outputs on the
// right, a row each. A port block shows only the one port that carries its
// name.
template <typename Fn>
void ForEachShownPort(const CBlockUnit& block, Fn fn)
{
    const Rect& rc = block.m_rcBlock;
    const int nFirstRow = block.IsPortBlock() ? rc.y + 10 : rc.y + 30;
    const int nPitch = CBlockUnit::kPortPitch;
    if (block.m_nType != BLOCK_INPUT) {
        const std::vector<CVariable*>& vInput = block.m_vInput;
        size_t nCount = block.m_nType == BLOCK_OUTPUT ? std::min<size_t>(1, vInput.size()) : vInput.size();
        for (size_t i = 0; i < nCount; i++) fn(*vInput[i], rc.x, nFirstRow + nPitch * static_cast<int>(i));
    }
    if (block.m_nType != BLOCK_OUTPUT) {
        const std::vector<CVariable*>& vOutput = block.m_vOutput;
        size_t nCount = block.m_nType == BLOCK_INPUT ? std::min<size_t>(1, vOutput.size()) : vOutput.size();
        for (size_t j = 0; j < nCount; j++)
            fn(*vOutput[j], rc.x + rc.width, nFirstRow + nPitch * static_cast<int>(j));
    }
}

inline bool IsIOPort(const CVariable& port) { return port.m_nKind == VAR_INPUT || port.m_nKind == VAR_OUTPUT; }

// A comment's text is plain; other titles are bold.
inline TextStyle TitleStyle(const CBlockUnit& block)
{
    return block.m_nType == BLOCK_TEXT ? TextStyle::kRegular : TextStyle::kBold;
}

// Sizes the block to its text and places its ports, the same for every
// program, whether or not a window shows the block: the title and the labels
// of the shown ports are measured in the block font (TextWidth), a block
// narrower or lower than they need grows to that, rounded to the grid, and
// the shown ports' outer ends go to its edges. Links find their ports there.
void LayOutBlock(CBlockUnit& block);
