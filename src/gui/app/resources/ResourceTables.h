// The program's own resources, compiled in: menus, dialog templates and the
// toolbar resource. Images come from the Qt resource file images.qrc.
#pragma once

#include "platform/ResourceTables.h"
#include "windows/ResourceIds.h"

enum : unsigned {
    IDR_TOOLBAR = 117,  // toolbar resource and its bitmap
    IDR_MAIN_MENU = 122,
    IDD_ABOUT = 126,
    IDD_PARAMETER = 129,
    IDD_TARGET = 131,
    IDI_APPLICATION_ICON = 130,
};

const std::vector<MenuRes>& MenuTable();
const std::vector<DialogRes>& DialogTable();
const std::vector<RawRes>& RawTable();

// Hands the tables above and the images to the window system; done before
// any window is made.
void RegisterResources();
