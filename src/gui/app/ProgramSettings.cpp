/*
 * Holds the key-to-text values read from one profile file. The getters hand a value out as int,
 * bool or text only when its stored text passes their check. The setters store text in the form
 * the getters accept, and Save writes the whole map back.
 */
#include "app/ProgramSettings.h"

#include <charconv>
#include <utility>

std::string ProgramSettings::UserFile() { return ProfilePath("corvane/corvane.conf"); }

ProgramSettings::ProgramSettings(std::string sPath) : m_sPath(std::move(sPath)), m_values(ReadProfile(m_sPath)) {}

// Only a whole decimal number in range: no sign of '+', no spaces, no rest.
std::optional<int> ProgramSettings::Int(const std::string& sKey, int nMin, int nMax) const
{
    auto it = m_values.find(sKey);
    if (it == m_values.end()) return std::nullopt;
    const std::string& sValue = it->second;
    int nValue = 0;
    const char* pEnd = sValue.data() + sValue.size();
    const auto [pStop, error] = std::from_chars(sValue.data(), pEnd, nValue);
    // With a range of 0 to 100, "42" gives 42 and "42x" stops early. "+5" and " 5" do not parse,
    // and "500" is out of range. A number too big for int is an error, not a wrapped value.
    if (sValue.empty() || error != std::errc() || pStop != pEnd || nValue < nMin || nValue > nMax) return std::nullopt;
    return nValue;
}

std::optional<bool> ProgramSettings::Bool(const std::string& sKey) const
{
    auto it = m_values.find(sKey);
    if (it == m_values.end()) return std::nullopt;
    // Only the exact lowercase words match; "True" or "1" reads as unset.
    if (it->second == "true") return true;
    if (it->second == "false") return false;
    return std::nullopt;
}

std::optional<std::string> ProgramSettings::Text(const std::string& sKey) const
{
    auto it = m_values.find(sKey);
    if (it == m_values.end()) return std::nullopt;
    return it->second;
}

void ProgramSettings::SetText(const std::string& sKey, const std::string& sValue) { m_values[sKey] = sValue; }

void ProgramSettings::SetInt(const std::string& sKey, int nValue) { m_values[sKey] = std::to_string(nValue); }

void ProgramSettings::SetBool(const std::string& sKey, bool bValue) { m_values[sKey] = bValue ? "true" : "false"; }

bool ProgramSettings::Save(std::string* pWhy) const { return WriteProfile(m_sPath, m_values, pWhy); }
