// Drawing of a network in document coordinates. Drawing also measures titles
// and port labels, and the measured widths size the blocks.
#pragma once

class CBlockUnit;
class CLinkUnit;
class CModelDoc;
class CVariable;
class Graphics;

// Links first, then blocks, so blocks cover links.
void DrawDocument(const CModelDoc& doc, Graphics& graphics);

// The block with its visible ports; measures the title and labels and
// enlarges a block below its minimum size.
void DrawBlock(CBlockUnit& block, Graphics& graphics);

// A port whose edge point is (x, y); places it there and measures its label.
void DrawIOPort(CVariable& port, Graphics& graphics, int x, int y);

void DrawLink(const CLinkUnit& link, Graphics& graphics);
