#pragma once

// The resources the windows load: menus and icons of the canvas, the script
// editor and the scope.
enum : unsigned {
    IDR_CANVAS_MENU = 123,
    IDI_CANVAS_ICON = 135,
    IDI_SCOPE_ICON = 136,
    IDI_EDITOR_ICON = 138,
    IDR_EDITOR_MENU = 141,
    IDR_SCOPE_MENU = 142,
};
