/*
 * Sizes a block from its measured text, then places its shown ports on the edges of the grown
 * rectangle.
 */
#include "model/BlockLayout.h"

namespace {

int Enlarged(int nSize, int nMin) { return nSize < nMin ? SnapToGrid(nMin) : nSize; }

void MeasureText(CBlockUnit& block)
{
    if (!block.IsPortBlock()) block.m_nTitleWidth = TextWidth(block.m_sName, TitleStyle(block));
    ForEachShownPort(block, [](CVariable& port, int, int) {
        if (IsIOPort(port)) port.m_nLabelWidth = TextWidth(port.m_sName, TextStyle::kRegular);
    });
}

}  // namespace

void LayOutBlock(CBlockUnit& block)
{
    // Measuring comes first because GetMinWidth sums the title and label widths set here.
    MeasureText(block);
    Rect& rc = block.m_rcBlock;
    rc.width = Enlarged(rc.width, block.GetMinWidth());
    rc.height = Enlarged(rc.height, block.GetMinHeight());
    block.InitBlock();
}
