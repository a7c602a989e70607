// The program's start: the window system's application and the command line.
#pragma once

#include <string>
#include <vector>

// Starts the window system and keeps the arguments; once, before any window.
void InitWindowSystem(int& argc, char** argv);
// The toolkit's own texts (an edit field's menu, the file dialogs) in the
// program's language. False when its translations are not installed: they
// stay in English then.
bool LoadToolkitTranslations();
// The arguments after the program's own name.
const std::vector<std::string>& GetCommandLineArgs();
void SetCommandLineArgs(const std::vector<std::string>& vArgs);
