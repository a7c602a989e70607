#pragma once

#include <string>

#include "model/FileResult.h"
#include "platform/WindowTypes.h"

// Says in a message box why a network could not be loaded or saved; nothing
// when it was.
void ShowFileError(const FileResult& result);

// Replaces the file at sPath with sContent; when it cannot, says why in a
// message box and returns false.
bool ReplaceFileOrSay(HWND hOwner, const std::string& sPath, const std::string& sContent);
