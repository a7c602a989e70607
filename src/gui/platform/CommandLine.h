// The program's start: the window system's application and the command line.
#pragma once

#include <string>
#include <vector>

// Starts the window system and keeps the arguments; once, before any window.
// When it finds no display to open, its own complaints are dropped and
// pfnNoDisplay is called from inside its start, which cannot go on: the
// function must end the process.
void InitWindowSystem(int& argc, char** argv, void (*pfnNoDisplay)());
// The toolkit's own texts (an edit field's menu, the file dialogs) in the
// program's language. False when its translations are not installed: they
// stay in English then.
bool LoadToolkitTranslations();
// The arguments after the program's own name.
const std::vector<std::string>& GetCommandLineArgs();
void SetCommandLineArgs(const std::vector<std::string>& vArgs);
