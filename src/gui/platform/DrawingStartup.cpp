#include "platform/DrawingStartup.h"

#include <QDir>
#include <QFontDatabase>

namespace {

// Where Debian's fonts-wine and fonts-wqy-microhei put their files.
const char kWineFontDir[] = "/usr/share/wine/fonts";
const char kCjkFontFile[] = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

void RegisterTrueTypeFonts(const QString& sDir) {
    const QDir dir(sDir);
    for (const QString& sFile : dir.entryList({"*.ttf", "*.ttc"}, QDir::Files))
        QFontDatabase::addApplicationFont(dir.filePath(sFile));
}

}  // namespace

void DrawingStartup() {
    RegisterTrueTypeFonts(kWineFontDir);
    // Usually known through the system's font configuration already; added
    // here so the Chinese menu texts have glyphs wherever Qt looks for fonts.
    if (!QFontDatabase::hasFamily("WenQuanYi Micro Hei"))
        QFontDatabase::addApplicationFont(kCjkFontFile);
}
