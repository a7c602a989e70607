/*
 * Finds and opens the user's guide. UserGuidePlaces lists candidate paths in order of preference.
 * OpenUserGuide takes the first of them that exists and tries the desktop's handler, then the
 * program's own help window. A message box names every place tried when none is found.
 */
#include "app/UserGuide.h"

#include <algorithm>
#include <filesystem>

#include "platform/Dialogs.h"
#include "platform/HelpWindow.h"

namespace {

constexpr char kCaption[] = "帮助";
constexpr char kGuide[] = "guide.md";
constexpr char kTitle[] = "用户指南 - Corvane R2005";

std::string Listed(const std::vector<std::string>& vPlaces)
{
    std::string sList;
    for (const std::string& sPlace : vPlaces) sList += "\n" + sPlace;
    return sList;
}

}  // namespace

std::vector<std::string> UserGuidePlaces(const std::string& sExecutableDir)
{
    std::vector<std::string> vPlaces;
    if (!sExecutableDir.empty()) {
        const std::filesystem::path installed = std::filesystem::path(sExecutableDir) / CORVANE_DOCS_FROM_BIN / kGuide;
        // lexically_normal folds any ".." in the joined path without touching the disk, so the
        // path shown in the error box reads plainly.
        vPlaces.push_back(installed.lexically_normal().string());
    }
    vPlaces.push_back(std::string(CORVANE_SOURCE_DOCS) + "/" + kGuide);
    return vPlaces;
}

void OpenUserGuide(HWND hOwner, const std::vector<std::string>& vPlaces)
{
    std::error_code error;
    // exists reports a failure through error instead of throwing, so a place that cannot be
    // examined counts as absent and the search moves on to the next one.
    auto it = std::find_if(vPlaces.begin(), vPlaces.end(),
                           [&error](const std::string& sPlace) { return std::filesystem::exists(sPlace, error); });
    if (it == vPlaces.end()) {
        const std::string sText = "找不到用户指南 guide.md。已找过:" + Listed(vPlaces);
        MessageBox(hOwner, sText.c_str(), kCaption, MB_OK | MB_ICONERROR);
        return;
    }
    // The first opener that succeeds ends the call. The error box below is reached only when both
    // openers fail.
    if (ShellExecute(hOwner, "open", it->c_str(), nullptr, nullptr, SW_SHOWNORMAL)) return;
    if (ShowHelpWindow(hOwner, it->c_str(), kTitle)) return;
    const std::string sText = "无法打开用户指南 " + *it + ": 桌面上没有能打开它的程序，本程序也读不了这个文件。";
    MessageBox(hOwner, sText.c_str(), kCaption, MB_OK | MB_ICONERROR);
}
