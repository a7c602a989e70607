// Where the target is and the key it is reached with, kept with the
// program's settings rather than in a model: a network runs on any target.
#pragma once

#include <cstdint>
#include <string>

class ProgramSettings;

struct TargetPlace {
    std::string sAddress = "127.0.0.1";
    std::uint16_t nPort = 7350;
    std::string sKeyFile;  // empty: none chosen yet

    // The kept place; defaults for what was never kept or does not pass its check.
    static TargetPlace Kept(const ProgramSettings& settings);
    void Keep(ProgramSettings& settings) const;
    // "127.0.0.1:7350", as the status bar names the target.
    std::string Name() const;
};

// Why the text cannot be a target's address (an IP address or host name);
// empty when it can.
std::string AddressProblem(const std::string& sAddress);
// The port the text is, a whole number from 1 to 65535; 0 when it is none.
std::uint16_t PortOf(const std::string& sText);
