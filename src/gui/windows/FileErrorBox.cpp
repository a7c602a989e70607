/*
 * Shows why a file operation failed in an error message box and otherwise does nothing;
 * ReplaceFileOrSay also returns whether the file was replaced.
 */
#include "windows/FileErrorBox.h"

#include "script/RegularFile.h"
#include "platform/Dialogs.h"

void ShowFileError(const FileResult& result)
{
    if (!result.Ok()) MessageBox(nullptr, result.sWhy.c_str(), "Error", MB_OK | MB_ICONERROR);
}

bool ReplaceFileOrSay(HWND hOwner, const std::string& sPath, const std::string& sContent)
{
    std::string sWhy;
    // On success no box is shown; on failure the box gives the quoted path and then the reason.
    if (ReplaceRegularFile(sPath.c_str(), sContent, sWhy)) return true;
    const std::string sText = "Cannot save '" + sPath + "': " + sWhy;
    MessageBox(hOwner, sText.c_str(), "Error", MB_ICONERROR);
    return false;
}
