// The network of a canvas in picture files and on paper: the whole
// document, not only the part a window shows, drawn as the canvas draws it.
#pragma once

#include <string>

#include "model/Geometry.h"
#include "platform/DrawingOutput.h"

class CModelDoc;

// The part of the document a picture of it shows: every block and link, with
// a margin around them.
Rect DiagramArea(const CModelDoc& doc);

// Writes the picture to sPath as SVG, PDF or PNG, as its extension says;
// false with the reason in sWhy, an existing file left as it was.
bool ExportDiagram(const CModelDoc& doc, const std::string& sPath, std::string& sWhy);

// Prints the picture on one page, fitted to it below a header line of sTitle
// and the date and time.
PrintResult PrintDiagram(HWND hOwner, const CModelDoc& doc, const std::string& sTitle, std::string& sWhy);
