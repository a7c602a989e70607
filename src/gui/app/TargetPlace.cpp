/*
 * Loads, stores and checks where the target is. Kept reads the address, port and key file from the
 * program settings, and keeps the struct's default for any value that is absent or fails its
 * check. Keep writes all three back under the same keys. AddressProblem and PortOf check text
 * typed for an address or a port.
 */
#include "app/TargetPlace.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "app/ProgramSettings.h"

namespace {

const char kAddressKey[] = "target.address";
const char kPortKey[] = "target.port";
const char kKeyFileKey[] = "target.keyfile";

// The longest host name DNS allows.
constexpr size_t kMaxAddress = 253;

// Letters, digits, '.', '-' and ':' make host names, IPv4 and IPv6 addresses.
bool IsAddressChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':';
}

}  // namespace

TargetPlace TargetPlace::Kept(const ProgramSettings& settings)
{
    TargetPlace place;
    // The kept address is checked again with AddressProblem, so a settings file edited by hand to
    // something unusable gives back the default 127.0.0.1.
    if (auto sAddress = settings.Text(kAddressKey); sAddress && AddressProblem(*sAddress).empty())
        place.sAddress = *sAddress;
    // The bounds passed to Int keep 0 and values above 65535 out, so the cast to 16 bits cannot
    // wrap and a bad port leaves the default 7350.
    if (auto nPort = settings.Int(kPortKey, 1, 65535)) place.nPort = static_cast<std::uint16_t>(*nPort);
    if (auto sKeyFile = settings.Text(kKeyFileKey)) place.sKeyFile = *sKeyFile;
    return place;
}

void TargetPlace::Keep(ProgramSettings& settings) const
{
    settings.SetText(kAddressKey, sAddress);
    settings.SetInt(kPortKey, nPort);
    settings.SetText(kKeyFileKey, sKeyFile);
}

std::string TargetPlace::Name() const
{
    return sAddress + ":" + std::to_string(nPort);
}

std::string AddressProblem(const std::string& sAddress)
{
    if (sAddress.empty()) return "请填写目标的 IP 地址或主机名。";
    // Only the length and the character set are checked. For example, "my-host.local" and "::1"
    // pass, while "a b" fails on its space. Empty text is caught first so that its message asks
    // for an address.
    if (sAddress.size() > kMaxAddress || !std::all_of(sAddress.begin(), sAddress.end(), IsAddressChar))
        return "地址 '" + sAddress + "' 无效: 只能是 IP 地址或主机名。";
    return "";
}

std::uint16_t PortOf(const std::string& sText)
{
    unsigned nPort = 0;
    const char* pEnd = sText.data() + sText.size();
    const auto [pStop, error] = std::from_chars(sText.data(), pEnd, nPort);
    // Each of these gives 0: empty text, text that is no number, text with trailing characters
    // such as "80x" (pStop stops at the 'x'), a leading sign, and values outside 1..65535 such as
    // "0" or "70000".
    if (sText.empty() || error != std::errc() || pStop != pEnd || nPort < 1 || nPort > 65535) return 0;
    return static_cast<std::uint16_t>(nPort);
}
