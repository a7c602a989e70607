// Drawing of a network in document coordinates, as the model laid it out
// (model/BlockLayout): drawing changes nothing, and only what reaches the
// visible part of the surface is drawn.
#pragma once

class CBlockUnit;
class CLinkUnit;
class CModelDoc;
class Graphics;
struct RectF;

// Links first, then blocks, so blocks cover links. Links too many for the
// visible part to show apart are drawn lighter and thinner.
void DrawDocument(const CModelDoc& doc, Graphics& graphics);

// The block with the ports it shows, where the layout placed them.
void DrawBlock(const CBlockUnit& block, Graphics& graphics);

void DrawLink(const CLinkUnit& link, Graphics& graphics);

// Where the blocks and links of the document draw, ink included; empty for
// an empty document.
RectF DocumentBounds(const CModelDoc& doc);
