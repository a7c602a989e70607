/*
 * Splits a command-line target address into host and port, and finds the default key file path
 * from the environment. IPv6 hosts take a bracketed form, and a missing port falls back to the
 * protocol's default. Each parser puts its reason in sWhy when it fails.
 */
#include "TargetAddress.h"

#include <cstdlib>

#include "target/TargetProtocol.h"

namespace {

bool ParsePort(const std::string& sText, std::uint16_t& nPort, std::string& sWhy)
{
    unsigned long nValue = 0;
    // The digit-only check refuses empty text, signs and spaces, so "+80" fails here. Five digits
    // at most keeps strtoul far from overflow.
    bool bDigits = !sText.empty() && sText.size() <= 5 && sText.find_first_not_of("0123456789") == std::string::npos;
    if (bDigits) nValue = std::strtoul(sText.c_str(), nullptr, 10);
    // Five digits still reach 99999, hence the upper bound. "0" and "00000" are refused as zero.
    if (!bDigits || nValue == 0 || nValue > 65535) {
        sWhy = "the port must be a whole number from 1 to 65535";
        return false;
    }
    nPort = static_cast<std::uint16_t>(nValue);
    return true;
}

// What follows the host: nothing, or ":PORT".
bool ParsePortPart(const std::string& sRest, TargetAddress& address, std::string& sWhy)
{
    // Set first, so an absent port leaves the default in place.
    address.nPort = TargetProtocol::kDefaultPort;
    if (sRest.empty()) return true;
    if (sRest[0] == ':') return ParsePort(sRest.substr(1), address.nPort, sWhy);
    sWhy = "junk after the address: '" + sRest + "'";
    return false;
}

bool ParseBracketed(const std::string& sText, TargetAddress& address, std::string& sWhy)
{
    const size_t nClose = sText.find(']');
    // nClose == 1 is "[]", an empty host.
    if (nClose == std::string::npos || nClose == 1) {
        sWhy = "an IPv6 address goes in brackets, as in [::1]:7350";
        return false;
    }
    // For "[::1]:7350", nClose is 4, the host is "::1" and ":7350" goes to the port part.
    address.sHost = sText.substr(1, nClose - 1);
    return ParsePortPart(sText.substr(nClose + 1), address, sWhy);
}

}  // namespace

bool ParseTargetAddress(const std::string& sText, TargetAddress& address, std::string& sWhy)
{
    if (!sText.empty() && sText[0] == '[') return ParseBracketed(sText, address, sWhy);
    const size_t nColon = sText.find(':');
    // A second colon means an unbracketed IPv6 address such as "::1". One colon splits host from
    // port.
    if (nColon != std::string::npos && sText.find(':', nColon + 1) != std::string::npos) {
        sWhy = "an IPv6 address goes in brackets, as in [::1]:7350";
        return false;
    }
    // With no colon, substr(0, npos) takes the whole text as the host.
    address.sHost = sText.substr(0, nColon);
    if (address.sHost.empty()) {
        sWhy = "no host before the port";
        return false;
    }
    return ParsePortPart(nColon == std::string::npos ? "" : sText.substr(nColon), address, sWhy);
}

bool DefaultKeyFile(std::string& sPath, std::string& sWhy)
{
    const char* pState = std::getenv("XDG_STATE_HOME");
    const char* pHome = std::getenv("HOME");
    // A relative XDG_STATE_HOME is ignored, as the base directory rules ask.
    if (pState != nullptr && pState[0] == '/') sPath = std::string(pState) + "/corvane-target/key";
    else if (pHome != nullptr && pHome[0] == '/') sPath = std::string(pHome) + "/.local/state/corvane-target/key";
    else {
        sWhy = "no key file: give --key FILE, or set XDG_STATE_HOME or HOME";
        return false;
    }
    return true;
}
