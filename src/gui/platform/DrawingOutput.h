// Drawings that leave the screen: as the bytes of a picture file, or on a
// printed page. They draw through Graphics as windows do, in pixels of 96
// dots per inch, so a picture looks as it does on screen.
#pragma once

#include <functional>
#include <string>

#include "platform/DrawingTypes.h"
#include "platform/WindowTypes.h"

class Graphics;

enum class PictureFormat {
    kSvg,  // vector, text kept as text
    kPdf,  // vector, one page the picture's size
    kPng,  // pixels at 1:1
};

// Draws a picture whose top left is the surface's origin.
using DrawPicture = std::function<void(Graphics& graphics)>;

// The picture of nWidth x nHeight pixels as the bytes of a file of the
// format; false with the reason in sWhy.
bool EncodePicture(PictureFormat format, int nWidth, int nHeight, const DrawPicture& fnDraw, std::string& sBytes,
                   std::string& sWhy);

// Draws a page on its printable area rcPage, of pixels at 96 dpi.
using DrawPage = std::function<void(Graphics& graphics, const RectF& rcPage)>;

enum class PrintResult { kPrinted, kCancelled, kFailed };

// Asks for a printer in the system's print dialog, through the modal seam,
// and prints one page titled sJob in the printer's queue. kFailed with the
// reason in sWhy.
PrintResult PrintPage(HWND hOwner, const std::string& sJob, const DrawPage& fnDraw, std::string& sWhy);
