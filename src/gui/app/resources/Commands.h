#pragma once

#include "windows/Commands.h"

// The command identifiers of the menus and the toolbar that only the main
// frame handles; those the windows share come with them.
enum : unsigned {
    ID_HOME_PAGE = 40008,
    ID_ARRANGE_ICONS = 40009,
    ID_FILE_NEW = 40020,
    ID_FILE_OPEN = 40021,
    ID_FILE_SAVE_AS = 40023,
    ID_TILE_VERTICAL = 40030,
    ID_TILE_HORIZONTAL = 40031,
    ID_CASCADE = 40032,
    ID_MESSAGES = 40033,
    ID_ABOUT = 40034,
    ID_PARAMETERS = 40035,
};
