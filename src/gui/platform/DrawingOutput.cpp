/*
 * Turns a drawing callback into the bytes of an SVG, PDF or PNG file, or into one printed page.
 * The vector formats draw through a QPainter on a writer that fills an in-memory QBuffer. PNG
 * draws into a Bitmap and encodes it, and printing asks for a printer first. Each path wraps the
 * painter in a Graphics inside its own scope, so the Graphics has gone, with the painter state it
 * saved restored, before the painter ends.
 */
#include "platform/DrawingOutput.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSvgGenerator>

#include "platform/Bitmap.h"
#include "platform/Graphics.h"
#include "platform/ModalInternal.h"

namespace {

constexpr int kScreenDpi = 96;

// Draws on a vector device that writes into bytes; false when it cannot start.
bool DrawOn(QPaintDevice* pDevice, const DrawPicture& fnDraw)
{
    QPainter painter;
    if (!painter.begin(pDevice)) return false;
    {
        Graphics graphics(&painter);
        fnDraw(graphics);
    }
    return painter.end();
}

bool EncodeSvg(int nWidth, int nHeight, const DrawPicture& fnDraw, QBuffer& buffer)
{
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(QSize(nWidth, nHeight));
    generator.setViewBox(QRect(0, 0, nWidth, nHeight));
    generator.setResolution(kScreenDpi);
    return DrawOn(&generator, fnDraw);
}

// One page exactly the picture's size, its units the screen's pixels.
bool EncodePdf(int nWidth, int nHeight, const DrawPicture& fnDraw, QBuffer& buffer)
{
    QPdfWriter writer(&buffer);
    writer.setResolution(kScreenDpi);
    // Pixels become points at 72 per inch: an 800 x 600 picture makes a 600 x 450 point page.
    const QSizeF size(nWidth * 72.0 / kScreenDpi, nHeight * 72.0 / kScreenDpi);
    writer.setPageLayout(QPageLayout(QPageSize(size, QPageSize::Point, QString(), QPageSize::ExactMatch),
                                     QPageLayout::Portrait, QMarginsF()));
    return DrawOn(&writer, fnDraw);
}

bool EncodePng(int nWidth, int nHeight, const DrawPicture& fnDraw, std::string& sBytes, std::string& sWhy)
{
    Bitmap bitmap(nWidth, nHeight);
    // A null QImage is taken to mean the size was too large for an image.
    if (bitmap.GetQImage().isNull()) {
        sWhy = "the picture is too large for an image: " + std::to_string(nWidth) + " x " + std::to_string(nHeight) +
               " pixels";
        return false;
    }
    {
        // The Graphics owns a painter on the bitmap and ends it when the scope closes, so the
        // pixels are complete before encoding.
        Graphics graphics(&bitmap);
        fnDraw(graphics);
    }
    sBytes = bitmap.EncodePng();
    if (!sBytes.empty()) return true;
    sWhy = "the image could not be encoded as PNG";
    return false;
}

}  // namespace

bool EncodePicture(PictureFormat format, int nWidth, int nHeight, const DrawPicture& fnDraw, std::string& sBytes,
                   std::string& sWhy)
{
    if (format == PictureFormat::kPng) return EncodePng(nWidth, nHeight, fnDraw, sBytes, sWhy);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer must be open for writing before a writer sends bytes to it.
    buffer.open(QIODevice::WriteOnly);
    const bool bSvg = format == PictureFormat::kSvg;
    const bool bDrawn = bSvg ? EncodeSvg(nWidth, nHeight, fnDraw, buffer) : EncodePdf(nWidth, nHeight, fnDraw, buffer);
    // A writer that ends without error but wrote nothing counts as a failure too.
    if (!bDrawn || bytes.isEmpty()) {
        sWhy = bSvg ? "the SVG writer could not draw the picture" : "the PDF writer could not draw the picture";
        return false;
    }
    sBytes = bytes.toStdString();
    return true;
}

PrintResult PrintPage(HWND hOwner, const std::string& sJob, const DrawPage& fnDraw, std::string& sWhy)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QString::fromStdString(sJob));
    if (!Modal::RunPrintDialog(&printer, hOwner, sJob)) return PrintResult::kCancelled;
    QPainter painter;
    if (!painter.begin(&printer)) {
        const std::string sFile = printer.outputFileName().toStdString();
        // A file name here means the print dialog chose printing to a file.
        sWhy = sFile.empty() ? "the printer did not accept the job" : "cannot write '" + sFile + "'";
        return PrintResult::kFailed;
    }
    // One drawing unit becomes one 96-dpi pixel: at 600 dpi the scale is 6.25.
    const double dScale = static_cast<double>(printer.resolution()) / kScreenDpi;
    painter.scale(dScale, dScale);
    // The printable area in those same units, so fnDraw gets rcPage in the pixels it draws in,
    // with its origin at 0, 0.
    const QRect rcPaint = printer.pageLayout().paintRectPixels(kScreenDpi);
    {
        Graphics graphics(&painter);
        fnDraw(graphics, RectF{0, 0, static_cast<float>(rcPaint.width()), static_cast<float>(rcPaint.height())});
    }
    if (painter.end()) return PrintResult::kPrinted;
    sWhy = "the printer did not finish the job";
    return PrintResult::kFailed;
}
