#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "script/RegularFile.h"

// Where a script's include "NAME" is looked for, first to last: the folder of
// the model file when there is one, so a corrected copy beside a model wins;
// the user's library folder under $XDG_DATA_HOME; the program's Library folder
// (beside the executable in a build tree, the installed one otherwise); and
// the name as it stands (the current folder, shown as an empty folder).
// sModelFolder is empty when the script comes from no file.
std::vector<std::string> IncludeFolders(const std::string& sExecutableDir, const std::string& sModelFolder);

// The folder of the running program, or empty when it cannot be found.
std::string ExecutableDir();

// Reads pName from the first folder that holds it as a regular file. A folder
// that is missing or holds something else by that name is skipped; when none
// holds it the answer is that of the last folder. sPath is the path tried
// last: the one read, when it was.
FileRead ReadFromFirstFolder(const std::vector<std::string>& vFolders, const char* pName, std::size_t nMaxBytes,
                             std::string& sText, std::string& sPath);
