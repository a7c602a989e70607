// The program's profile: settings kept from one run to the next as keys with
// text values, in one small file of the user's configuration folder.
#pragma once

#include <map>
#include <string>

using ProfileValues = std::map<std::string, std::string>;

// $XDG_CONFIG_HOME/NAME, or ~/.config/NAME when XDG_CONFIG_HOME is unset or
// not absolute; empty when there is no absolute home either.
std::string ProfilePath(const std::string& sName);

// The KEY=VALUE lines of the file. Other lines give nothing, and neither does
// a file too large to be a profile or one that cannot be read.
ProfileValues ReadProfile(const std::string& sPath);

// Writes a whole new file, making its folder, and renames it over the old
// one, so a write that fails leaves the old file as it was. A key holding
// '=' or a line break, or a value holding a line break, is refused whole.
// On failure *pWhy says why.
bool WriteProfile(const std::string& sPath, const ProfileValues& values, std::string* pWhy);
