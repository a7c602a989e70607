/*
 * Computes the rectangle the whole document occupies plus a margin, then draws the document into
 * it either for a picture encoder whose bytes replace a file, or onto one printed page below a
 * header of title and time. Both paths share DrawDiagram, which shifts the area's top-left corner
 * to the origin and paints white paper under the document. The format comes only from the file
 * extension, checked before any drawing.
 */
#include "windows/DiagramOutput.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>
#include <filesystem>

#include "script/RegularFile.h"
#include "platform/Font.h"
#include "platform/FontFamily.h"
#include "platform/Graphics.h"
#include "platform/Pen.h"
#include "platform/SolidBrush.h"
#include "platform/StringFormat.h"
#include "windows/Rendering.h"

namespace {

constexpr int kMargin = 20;
constexpr ARGB kPaper = 0xFFFFFFFF;
constexpr ARGB kInk = 0xFF000000;
constexpr float kHeaderHeight = 24.0f;

void DrawDiagram(const CModelDoc& doc, const Rect& rcArea, Graphics& graphics)
{
    graphics.SetSmoothingMode(SmoothingModeAntiAlias);
    // Moves the area's corner to the origin, so the encoder's canvas of rcArea.width by
    // rcArea.height shows exactly the area.
    graphics.TranslateTransform(static_cast<float>(-rcArea.x), static_cast<float>(-rcArea.y));
    SolidBrush paper(kPaper);
    // Given in document coordinates because the shift above is already in place.
    graphics.FillRectangle(&paper, rcArea.x, rcArea.y, rcArea.width, rcArea.height);
    DrawDocument(doc, graphics);
}

bool FormatOf(const std::string& sPath, PictureFormat& format)
{
    std::string sExt = std::filesystem::path(sPath).extension().string();
    // Lowercases the extension so "Net.PNG" is accepted; the unsigned char parameter keeps tolower
    // away from negative values.
    std::transform(sExt.begin(), sExt.end(), sExt.begin(), [](unsigned char c) { return std::tolower(c); });
    if (sExt == ".svg") format = PictureFormat::kSvg;
    else if (sExt == ".pdf") format = PictureFormat::kPdf;
    else if (sExt == ".png") format = PictureFormat::kPng;
    else return false;
    return true;
}

std::string Now()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char szText[32];
    // strftime returns 0 when the text does not fit, giving an empty time; "2000-01-01 00:00"
    // needs 17 bytes with its NUL, well within 32.
    return std::strftime(szText, sizeof szText, "%Y-%m-%d %H:%M", &local) ? szText : "";
}

void DrawHeader(const std::string& sHeader, Graphics& graphics, const RectF& rcPage)
{
    const FontFamily family("Tahoma");
    const Font font(&family, 10.0f);
    SolidBrush ink(kInk);
    StringFormat format;
    format.SetLineAlignment(StringAlignmentCenter);
    // The text box is the header height less 4, with the text centred vertically; the rule runs 2
    // units above the header's bottom.
    graphics.DrawString(sHeader, &font, RectF{rcPage.x, rcPage.y, rcPage.width, kHeaderHeight - 4}, &format, &ink);
    const Pen rule(kInk, 1.0f);
    graphics.DrawLine(&rule, rcPage.x, rcPage.y + kHeaderHeight - 2, rcPage.x + rcPage.width,
                      rcPage.y + kHeaderHeight - 2);
}

// The diagram as large as the page below the header holds it, centred
// across the page.
void DrawPrintedPage(const CModelDoc& doc, const std::string& sHeader, Graphics& graphics, const RectF& rcPage)
{
    DrawHeader(sHeader, graphics, rcPage);
    const Rect rcArea = DiagramArea(doc);
    const float fRoom = rcPage.height - kHeaderHeight;
    // The smaller ratio lets both sides fit: for a page 500 by 724 and an area 1000 by 400, the
    // room is 700, and min(0.5, 1.75) gives 0.5. A small diagram is enlarged the same way.
    const float fScale = std::min(rcPage.width / rcArea.width, fRoom / rcArea.height);
    // Centred across the page only; vertically the diagram starts just below the header.
    graphics.TranslateTransform(rcPage.x + (rcPage.width - rcArea.width * fScale) / 2, rcPage.y + kHeaderHeight);
    graphics.ScaleTransform(fScale, fScale);
    DrawDiagram(doc, rcArea, graphics);
}

}  // namespace

Rect DiagramArea(const CModelDoc& doc)
{
    const RectF rc = DocumentBounds(doc);
    // Floor and ceiling make the whole-number rectangle cover fractional bounds: x 10.5 and width
    // 100.2 give left -10, right 131 and width 141.
    const int nLeft = static_cast<int>(std::floor(rc.x)) - kMargin;
    const int nTop = static_cast<int>(std::floor(rc.y)) - kMargin;
    const int nRight = static_cast<int>(std::ceil(rc.x + rc.width)) + kMargin;
    const int nBottom = static_cast<int>(std::ceil(rc.y + rc.height)) + kMargin;
    return Rect{nLeft, nTop, nRight - nLeft, nBottom - nTop};
}

bool ExportDiagram(const CModelDoc& doc, const std::string& sPath, std::string& sWhy)
{
    PictureFormat format;
    if (!FormatOf(sPath, format)) {
        // Rejected before encoding, so no file is touched.
        sWhy = "a diagram is written as .svg, .pdf or .png";
        return false;
    }
    const Rect rcArea = DiagramArea(doc);
    std::string sBytes;
    const DrawPicture fnDraw = [&](Graphics& graphics) { DrawDiagram(doc, rcArea, graphics); };
    // The file is replaced only after encoding succeeded, so a failed encoding leaves the old file
    // as it was.
    return EncodePicture(format, rcArea.width, rcArea.height, fnDraw, sBytes, sWhy) &&
           ReplaceRegularFile(sPath.c_str(), sBytes, sWhy);
}

PrintResult PrintDiagram(HWND hOwner, const CModelDoc& doc, const std::string& sTitle, std::string& sWhy)
{
    // The title, four spaces, then the time, or the title alone followed by the spaces when the
    // time could not be formatted.
    const std::string sHeader = sTitle + "    " + Now();
    const DrawPage fnDraw = [&](Graphics& graphics, const RectF& rcPage) {
        DrawPrintedPage(doc, sHeader, graphics, rcPage);
    };
    return PrintPage(hOwner, sTitle, fnDraw, sWhy);
}
