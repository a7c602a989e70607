// The program's own resources, compiled in: menus, dialog templates and the
// toolbar resource. Images come from the Qt resource file images.qrc.
#pragma once

#include <cstdint>
#include <vector>

enum : unsigned {
    IDR_TOOLBAR = 117,  // toolbar resource and its bitmap
    IDR_MAIN_MENU = 122,
    IDR_CANVAS_MENU = 123,
    IDD_ABOUT = 126,
    IDD_PARAMETER = 129,
    IDI_APPLICATION_ICON = 130,
    IDI_CANVAS_ICON = 135,
    IDI_SCOPE_ICON = 136,
    IDI_EDITOR_ICON = 138,
    IDR_EDITOR_MENU = 141,
};

// One menu entry: a command item, a popup (with items) or a separator (no text).
struct MenuItemRes {
    const char* pText;
    unsigned nId;
    bool bGrayed;
    std::vector<MenuItemRes> vItems;
};

struct MenuRes {
    unsigned nId;
    std::vector<MenuItemRes> vItems;
};

enum class DialogControlKind { GroupBox, Label, LabelRight, DropList, Edit, PushButton, DefPushButton };

// Positions and sizes in dialog units.
struct DialogControlRes {
    DialogControlKind nKind;
    int nId;
    const char* pText;
    int x, y, cx, cy;
    unsigned nStyle;  // edit styles (ES_READONLY, ES_NUMBER, ES_RIGHT)
};

struct DialogRes {
    unsigned nId;
    const char* pCaption;
    int cx, cy;
    const char* pFont;
    int nPoints;
    std::vector<DialogControlRes> vControls;
};

// A raw resource of a custom type.
struct RawRes {
    unsigned nType;
    unsigned nId;
    std::vector<uint8_t> vData;
};

const MenuRes* FindMenuRes(unsigned nId);
const DialogRes* FindDialogRes(unsigned nId);
const RawRes* FindRawRes(unsigned nType, unsigned nId);

// Control id of texts and frames that nothing refers to.
constexpr int IDC_STATIC = -1;
