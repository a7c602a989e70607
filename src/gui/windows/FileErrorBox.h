#pragma once

#include "model/FileResult.h"

// Says in a message box why a network could not be loaded or saved; nothing
// when it was.
void ShowFileError(const FileResult& result);
