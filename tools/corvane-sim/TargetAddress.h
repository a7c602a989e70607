#pragma once

#include <cstdint>
#include <string>

// Where a target listens, as written on the command line.
struct TargetAddress {
    std::string sHost;
    std::uint16_t nPort = 0;
};

// "HOST:PORT", "HOST" (the protocol's default port), "[IPV6]:PORT" or
// "[IPV6]"; HOST is an IPv4 address or a name. False with the reason in
// sWhy otherwise, such as an IPv6 address without brackets or a port out of
// range.
bool ParseTargetAddress(const std::string& sText, TargetAddress& address, std::string& sWhy);

// The default key file, the one a target of this user makes:
// $XDG_STATE_HOME/corvane-target/key, or ~/.local/state/corvane-target/key
// when XDG_STATE_HOME is unset or not absolute. False with the reason in
// sWhy when neither it nor HOME gives a folder.
bool DefaultKeyFile(std::string& sPath, std::string& sWhy);
