// The program's start: the window system's application and the command line.
#pragma once

#include <string>
#include <vector>

// Starts the window system and keeps the arguments; once, before any window.
void InitWindowSystem(int& argc, char** argv);
// The arguments after the program's own name.
const std::vector<std::string>& GetCommandLineArgs();
void SetCommandLineArgs(const std::vector<std::string>& vArgs);
