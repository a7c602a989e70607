/*
 * Builds the menu resources as trees of MenuItemRes entries: the main menu bar, the canvas's
 * context popups, and the menus of the editor and scope windows. Item and Context take a command's
 * text from the command table in its two forms, and the entry's id is the command itself. Popup
 * nests a list of entries under a caption with id 0. The vector is built once, on the first call,
 * and lives until the program ends.
 */
#include "app/resources/ResourceTables.h"
#include "windows/CommandTable.h"

namespace {

// A null text with id 0 marks a separator. A popup also has id 0, but it has a text and children.
const MenuItemRes kSeparator{nullptr, 0, {}};

// A command as the menu bar and the windows' own menus show it, with its key.
MenuItemRes Item(unsigned nId)
{
    return {MenuText(nId), nId, {}};
}

// A command as the canvas's context menus show it.
MenuItemRes Context(unsigned nId)
{
    return {ContextText(nId), nId, {}};
}

// The items are taken by value and moved into the entry, so the brace lists written inline in
// MenuTable are not copied again.
MenuItemRes Popup(const char* pText, std::vector<MenuItemRes> vItems)
{
    return {pText, 0, std::move(vItems)};
}

}  // namespace

// The order of the entries is the order on screen. In the 目标 menu, separators group connecting,
// writing and checking, running, and monitoring with settings. IDR_CANVAS_MENU is no menu bar:
// each of its top-level popups is a separate context menu, and 创建 nests one level deeper.
const std::vector<MenuRes>& MenuTable()
{
    // The editor's and scope's menus each have a single popup with the window's own commands. The
    // editor's menu reuses the main menu's command ids, so the same command numbers reach
    // whichever window handles them.
    static const std::vector<MenuRes> menus = {
        {IDR_MAIN_MENU,
         {
             Popup("文件(&F)", {Item(ID_FILE_NEW), Item(ID_FILE_OPEN), Item(ID_FILE_SAVE), Item(ID_FILE_SAVE_AS),
                                kSeparator, Item(ID_EXPORT_DIAGRAM), Item(ID_PRINT), kSeparator, Item(ID_EXIT)}),
             Popup("编辑(&E)", {Item(ID_UNDO), Item(ID_REDO), kSeparator, Item(ID_CUT), Item(ID_COPY), Item(ID_PASTE),
                                Item(ID_DELETE), kSeparator, Item(ID_SELECT_ALL)}),
             Popup("文档(&D)", {Item(ID_NEW_COMMENT), Item(ID_NEW_INPUT), Item(ID_NEW_OUTPUT), Item(ID_NEW_FUNCTION),
                                Item(ID_NEW_SUBSYSTEM), Item(ID_MESSAGES), Item(ID_GENERATE)}),
             Popup("仿真(&S)", {Item(ID_COMPILE), Item(ID_START), Item(ID_STOP), kSeparator, Item(ID_PARAMETERS)}),
             Popup("目标(&T)", {Item(ID_TARGET_CONNECT), Item(ID_TARGET_DISCONNECT), kSeparator,
                                Item(ID_TARGET_ERASE), Item(ID_TARGET_WRITE), Item(ID_TARGET_VERIFY), kSeparator,
                                Item(ID_TARGET_START), Item(ID_TARGET_STOP), kSeparator, Item(ID_TARGET_MONITOR),
                                Item(ID_TARGET_SETTINGS)}),
             Popup("窗口(&W)", {Item(ID_CASCADE), Item(ID_TILE_HORIZONTAL), Item(ID_TILE_VERTICAL),
                                Item(ID_ARRANGE_ICONS)}),
             Popup("帮助(&H)", {Item(ID_HELP_CONTENTS), Item(ID_HOME_PAGE), kSeparator, Item(ID_ABOUT)}),
         }},
        {IDR_CANVAS_MENU,
         {
             Popup("OnBoard", {Popup("创建", {Context(ID_NEW_COMMENT), kSeparator, Context(ID_NEW_INPUT),
                                              Context(ID_NEW_OUTPUT), kSeparator, Context(ID_NEW_FUNCTION),
                                              Context(ID_NEW_SUBSYSTEM)}),
                               Context(ID_NEW_LINK), kSeparator, Context(ID_PASTE), kSeparator, Context(ID_COMPILE),
                               Context(ID_GENERATE)}),
             Popup("OnBlock", {Context(ID_OPEN_EDITOR), Context(ID_OPEN_SCOPE), kSeparator, Context(ID_CUT),
                               Context(ID_COPY), Context(ID_DELETE)}),
             Popup("OnSysBlock", {Context(ID_OPEN_EDITOR), Context(ID_OPEN_SCOPE), kSeparator,
                                  Context(ID_LOAD_SUBSYSTEM), Context(ID_SAVE_SUBSYSTEM), kSeparator, Context(ID_CUT),
                                  Context(ID_DELETE)}),
             Popup("OnLink", {Context(ID_EXTEND_LINK), Context(ID_DELETE)}),
             Popup("OnNode", {Context(ID_DELETE_LINK_POINT)}),
         }},
        {IDR_EDITOR_MENU,
         {
             Popup("Editor", {Item(ID_FILE_SAVE), kSeparator, Item(ID_UNDO), Item(ID_REDO), kSeparator,
                              Item(ID_CUT), Item(ID_COPY), Item(ID_PASTE), Item(ID_DELETE), kSeparator,
                              Item(ID_SELECT_ALL)}),
         }},
        {IDR_SCOPE_MENU,
         {
             Popup("Scope", {Item(ID_EXPORT_DATA), Item(ID_SAVE_IMAGE)}),
         }},
    };
    return menus;
}
