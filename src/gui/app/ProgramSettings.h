// The program's settings, kept from one run to the next in the user's
// configuration folder. A value comes back only when it passes its check, so
// a damaged file costs no more than the values it damaged.
#pragma once

#include <optional>
#include <string>

#include "platform/Profile.h"

class ProgramSettings {
public:
    // corvane/corvane.conf in the user's configuration folder.
    static std::string UserFile();

    // Reads the file; a missing or unreadable one leaves every value unset.
    explicit ProgramSettings(std::string sPath);

    std::optional<int> Int(const std::string& sKey, int nMin, int nMax) const;
    std::optional<bool> Bool(const std::string& sKey) const;
    // Any text a profile line can hold, the empty one among them.
    std::optional<std::string> Text(const std::string& sKey) const;
    void SetInt(const std::string& sKey, int nValue);
    void SetText(const std::string& sKey, const std::string& sValue);
    void SetBool(const std::string& sKey, bool bValue);

    // Writes every value, those of keys this program does not know among
    // them; on failure *pWhy says why and the file is as it was.
    bool Save(std::string* pWhy) const;
    const std::string& Path() const { return m_sPath; }

private:
    std::string m_sPath;
    ProfileValues m_values;
};
