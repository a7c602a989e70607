#include "platform/FontFamily.h"

#include <QFontDatabase>

namespace {

// Families drawn with fixed-pitch glyphs; every other family falls back to a
// proportional sans-serif.
bool IsFixedPitchName(const QString& sName) {
    return sName.compare("FixedSys", Qt::CaseInsensitive) == 0;
}

QString StandInFamily(const QString& sName) {
    const auto kind = IsFixedPitchName(sName) ? QFontDatabase::FixedFont : QFontDatabase::GeneralFont;
    return QFontDatabase::systemFont(kind).family();
}

}  // namespace

FontFamily::FontFamily(const std::string& sName) : m_sName(sName) {
    const QString sQName = QString::fromStdString(sName);
    m_bAvailable = QFontDatabase::hasFamily(sQName);
    m_sDrawn = m_bAvailable ? sQName : StandInFamily(sQName);
}
