// Drawing of a network in document coordinates. Drawing also measures titles
// and port labels, and the measured widths size the blocks: every block is
// measured, but only what reaches the visible part of the surface is drawn.
#pragma once

class CBlockUnit;
class CLinkUnit;
class CModelDoc;
class Graphics;

// Links first, then blocks, so blocks cover links.
void DrawDocument(const CModelDoc& doc, Graphics& graphics);

// The block with its visible ports; measures the title and labels and
// enlarges a block below its minimum size.
void DrawBlock(CBlockUnit& block, Graphics& graphics);

void DrawLink(const CLinkUnit& link, Graphics& graphics);
