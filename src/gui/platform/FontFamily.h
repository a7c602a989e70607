#pragma once

#include <string>

#include <QString>

// A typeface by name. A family that is not installed stands in with a generic
// one of the same kind, so labels are never left blank.
class FontFamily {
public:
    explicit FontFamily(const std::string& sName);

    const std::string& GetName() const { return m_sName; }
    // True when the named family itself is installed, false for a stand-in.
    bool IsAvailable() const { return m_bAvailable; }
    // The family that text is actually drawn with.
    const QString& GetDrawnFamily() const { return m_sDrawn; }

private:
    std::string m_sName;
    bool m_bAvailable;
    QString m_sDrawn;
};
