/*
 * Reads and writes the profile as KEY=VALUE lines, one per entry, in key order. Reading is lenient
 * and skips lines it cannot use. Writing is strict and refuses any set of values whose lines would
 * not read back as the same entries.
 */
#include "platform/Profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdlib>

namespace {

// Far more than a profile holds; anything larger is not one.
constexpr qint64 kMaxProfileBytes = 64 * 1024;

// A null or relative path fails, so an unset variable falls through to the next choice.
bool IsAbsolute(const char* pPath) { return pPath != nullptr && pPath[0] == '/'; }

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

bool Storable(const ProfileValues& values)
{
    for (const auto& [sKey, sValue] : values)
        if (sKey.empty() || sKey.find('=') != std::string::npos || HasLineBreak(sKey) || HasLineBreak(sValue))
            return false;
    return true;
}

std::string ProfileText(const ProfileValues& values)
{
    std::string sText;
    // Entries come out in the map's key order.
    for (const auto& [sKey, sValue] : values) sText += sKey + "=" + sValue + "\n";
    return sText;
}

// A file edited elsewhere may end its lines with "\r\n".
void AddLine(std::string sLine, ProfileValues& values)
{
    if (!sLine.empty() && sLine.back() == '\r') sLine.pop_back();
    const size_t nEquals = sLine.find('=');
    // Splits at the first '=', so "a=b=c" gives key a and value b=c. A later duplicate key
    // overwrites an earlier one.
    if (nEquals == std::string::npos || nEquals == 0) return;
    values[sLine.substr(0, nEquals)] = sLine.substr(nEquals + 1);
}

bool Fail(std::string* pWhy, const std::string& sWhy)
{
    if (pWhy) *pWhy = sWhy;
    return false;
}

}  // namespace

// A relative XDG_CONFIG_HOME is ignored, as the base directory rules ask.
std::string ProfilePath(const std::string& sName)
{
    const char* pConfigHome = std::getenv("XDG_CONFIG_HOME");
    if (IsAbsolute(pConfigHome)) return std::string(pConfigHome) + "/" + sName;
    const char* pHome = std::getenv("HOME");
    if (IsAbsolute(pHome)) return std::string(pHome) + "/.config/" + sName;
    return std::string();
}

ProfileValues ReadProfile(const std::string& sPath)
{
    QFile file(QString::fromStdString(sPath));
    // A missing file has size 0, then fails to open and gives no values. The read is capped as
    // well, so a file that grew after the size check is still bounded.
    if (file.size() > kMaxProfileBytes || !file.open(QIODevice::ReadOnly)) return {};
    const QByteArray text = file.read(kMaxProfileBytes);
    ProfileValues values;
    for (const QByteArray& line : text.split('\n')) AddLine(line.toStdString(), values);
    return values;
}

bool WriteProfile(const std::string& sPath, const ProfileValues& values, std::string* pWhy)
{
    if (sPath.empty()) return Fail(pWhy, "there is no home folder to keep it in");
    if (!Storable(values)) return Fail(pWhy, "a setting has a line break or a key with '='");
    const QString path = QString::fromStdString(sPath);
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return Fail(pWhy, "its folder cannot be made");
    QSaveFile file(path);
    const std::string sText = ProfileText(values);
    // QSaveFile writes a temporary file and only commit renames it into place, so any failure
    // before then leaves the old file.
    if (!file.open(QIODevice::WriteOnly) || file.write(sText.data(), qint64(sText.size())) != qint64(sText.size()) ||
        !file.commit())
        return Fail(pWhy, file.errorString().toStdString());
    return true;
}
