// The shapes of the program's compiled-in resources: menus, dialog templates
// and raw resources. The program owns the tables and hands them over once at
// start-up; menus, dialogs and raw resources are then loaded from them.
#pragma once

#include <cstdint>
#include <vector>

// One menu entry: a command item, a popup (with items) or a separator (no text).
struct MenuItemRes {
    const char* pText;
    unsigned nId;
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

// Control id of texts and frames that nothing refers to.
constexpr int IDC_STATIC = -1;

// The tables stay the caller's and must outlive every load from them.
void SetResourceTables(const std::vector<MenuRes>* pMenus, const std::vector<DialogRes>* pDialogs,
                       const std::vector<RawRes>* pRaws);

// Null when no table holds the id.
const MenuRes* FindMenuRes(unsigned nId);
const DialogRes* FindDialogRes(unsigned nId);
const RawRes* FindRawRes(unsigned nType, unsigned nId);
