#include "windows/FileErrorBox.h"

#include "platform/Dialogs.h"

void ShowFileError(const FileResult& result)
{
    if (!result.Ok()) MessageBox(nullptr, result.sWhy.c_str(), "Error", MB_OK | MB_ICONERROR);
}
