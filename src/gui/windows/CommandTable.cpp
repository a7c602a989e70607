/*
 * One static table of command rows drives the menu texts, the key-to-command mapping and the
 * toolbar layout. Every lookup by id searches that table and stops the program through FATAL_IF
 * when the id has no row, so each id passed in must be listed. Menu texts are built once into a
 * static map on first use, and the pointers handed out point into it, so they remain valid for the
 * rest of the run. Key lookups walk a caller's list of ids in order and return the first match.
 */
#include "windows/CommandTable.h"

#include <algorithm>
#include <map>
#include <string>

#include "platform/Window.h"
#include "script/Assert.h"

namespace {

// nModifiers holds KEY_CTRL and KEY_SHIFT bits; both fields zero means no key.
struct CommandKey {
    WPARAM nKey;  // a virtual key; 0 for none
    unsigned nModifiers;
};

struct Command {
    unsigned nId;
    // In the menu bar, or in the one window menu it is on; null for a
    // command that is on no menu.
    const char* pText;
    // In the canvas's context menus, where that differs from pText.
    const char* pContextText;
    // Shown after the text in the menus that show keys.
    CommandKey key;
    // A second key the windows take, not shown.
    CommandKey extraKey;
    // The position on the toolbar, separators counted; -1 when not there.
    int nToolbarSlot;
};

constexpr CommandKey kNoKey{0, 0};

// A letter's virtual-key code equals its uppercase character code, so the table must pass
// uppercase letters.
CommandKey Ctrl(char cKey) { return {static_cast<WPARAM>(cKey), KEY_CTRL}; }
CommandKey Plain(WPARAM nKey) { return {nKey, 0}; }

const std::vector<Command>& Table()
{
    // Built on first call. Row order matters: MenuTexts keeps the first row of an id, while
    // ToolbarCommands lets a later row take a slot. No row uses slots 4, 9 or 15, and those become
    // the toolbar's separators.
    static const std::vector<Command> s_vCommands = {
        {ID_FILE_NEW, "新建(&N)", nullptr, Ctrl('N'), kNoKey, 0},
        {ID_FILE_OPEN, "打开(&O)", nullptr, Ctrl('O'), kNoKey, 1},
        {ID_FILE_SAVE, "保存(&S)", nullptr, Ctrl('S'), kNoKey, 2},
        {ID_PRINT, "打印(&P)...", nullptr, kNoKey, kNoKey, 3},
        {ID_FILE_SAVE_AS, "另存为(&A)...", nullptr, {'S', KEY_CTRL | KEY_SHIFT}, kNoKey, -1},
        {ID_EXPORT_DIAGRAM, "导出图(&X)...", nullptr, kNoKey, kNoKey, -1},
        {ID_EXIT, "退出(&E)", nullptr, kNoKey, kNoKey, -1},
        {ID_UNDO, "撤销(&U)", nullptr, Ctrl('Z'), kNoKey, -1},
        {ID_REDO, "重做(&R)", nullptr, Ctrl('Y'), {'Z', KEY_CTRL | KEY_SHIFT}, -1},
        {ID_CUT, "剪切(&T)", nullptr, Ctrl('X'), kNoKey, 5},
        {ID_COPY, "复制(&C)", nullptr, Ctrl('C'), kNoKey, 6},
        {ID_PASTE, "粘贴(&P)", "粘贴", Ctrl('V'), kNoKey, 7},
        {ID_DELETE, "删除(&D)", nullptr, Plain(VK_DELETE), kNoKey, 8},
        {ID_SELECT_ALL, "全选(&A)", nullptr, Ctrl('A'), kNoKey, -1},
        {ID_NEW_INPUT, "新建输入端口(&I)", "输入端口", kNoKey, kNoKey, 10},
        {ID_NEW_OUTPUT, "新建输出端口(&O)", "输出端口", kNoKey, kNoKey, 11},
        {ID_NEW_FUNCTION, "新建函数模块(&F)", "函数模块", kNoKey, kNoKey, 12},
        {ID_NEW_SUBSYSTEM, "新建子系统模块(&S)", "子系统模块", kNoKey, kNoKey, 13},
        {ID_NEW_COMMENT, "新建注释(&C)", "注释", kNoKey, kNoKey, 14},
        {ID_MESSAGES, "错误信息(&M)", nullptr, kNoKey, kNoKey, -1},
        {ID_COMPILE, "编译文档(&C)", "编译文档", Plain(VK_F5), kNoKey, 16},
        {ID_START, "开始仿真(&S)", nullptr, Plain(VK_F6), kNoKey, 17},
        {ID_STOP, "中止仿真(&T)", nullptr, Plain(VK_F7), kNoKey, 18},
        {ID_GENERATE, "生成代码(&G)", "生成代码", Plain(VK_F8), kNoKey, 19},
        {ID_PARAMETERS, "仿真参数配置(&P)", nullptr, kNoKey, kNoKey, -1},
        {ID_TARGET_CONNECT, "连接(&C)", nullptr, kNoKey, kNoKey, -1},
        {ID_TARGET_DISCONNECT, "断开(&D)", nullptr, kNoKey, kNoKey, -1},
        {ID_TARGET_ERASE, "擦除(&E)", nullptr, kNoKey, kNoKey, -1},
        {ID_TARGET_WRITE, "写入(&W)", nullptr, kNoKey, kNoKey, -1},
        {ID_TARGET_VERIFY, "效验(&K)", nullptr, kNoKey, kNoKey, -1},
        {ID_TARGET_START, "启动目标(&R)", nullptr, kNoKey, kNoKey, -1},
        {ID_TARGET_STOP, "停止目标(&P)", nullptr, kNoKey, kNoKey, -1},
        {ID_TARGET_MONITOR, "监视(&M)", nullptr, kNoKey, kNoKey, -1},
        {ID_TARGET_SETTINGS, "目标配置(&F)", nullptr, kNoKey, kNoKey, -1},
        {ID_CASCADE, "层叠(&C)", nullptr, kNoKey, kNoKey, -1},
        {ID_TILE_HORIZONTAL, "横向平铺(&H)", nullptr, kNoKey, kNoKey, -1},
        {ID_TILE_VERTICAL, "纵向平铺(&V)", nullptr, kNoKey, kNoKey, -1},
        {ID_ARRANGE_ICONS, "整理图标(&A)", nullptr, kNoKey, kNoKey, -1},
        {ID_NEXT_WINDOW, nullptr, nullptr, {VK_F6, KEY_CTRL}, {VK_TAB, KEY_CTRL}, -1},
        {ID_PREVIOUS_WINDOW, nullptr, nullptr, {VK_F6, KEY_CTRL | KEY_SHIFT}, {VK_TAB, KEY_CTRL | KEY_SHIFT}, -1},
        {ID_HELP_CONTENTS, "帮助内容(&C)", nullptr, Plain(VK_F1), kNoKey, -1},
        {ID_HOME_PAGE, "实验室主页(&H)", nullptr, kNoKey, kNoKey, -1},
        {ID_ABOUT, "关于(&A)", nullptr, kNoKey, kNoKey, -1},
        {ID_NEW_LINK, "创建连接", nullptr, kNoKey, kNoKey, -1},
        {ID_OPEN_EDITOR, "编辑器(&E)", nullptr, kNoKey, kNoKey, -1},
        {ID_OPEN_SCOPE, "示波器(&S)", nullptr, kNoKey, kNoKey, -1},
        {ID_LOAD_SUBSYSTEM, "从文件加载(&L)", nullptr, kNoKey, kNoKey, -1},
        {ID_SAVE_SUBSYSTEM, "另存为文件(&A)", nullptr, kNoKey, kNoKey, -1},
        {ID_EXTEND_LINK, "延伸(&E)", nullptr, kNoKey, kNoKey, -1},
        {ID_DELETE_LINK_POINT, "删除(&D)", nullptr, kNoKey, kNoKey, -1},
        {ID_EXPORT_DATA, "导出数据(&E)…", nullptr, kNoKey, kNoKey, -1},
        {ID_SAVE_IMAGE, "保存图像(&I)…", nullptr, kNoKey, kNoKey, -1},
    };
    return s_vCommands;
}

// {VK_F5, 0} gives "F5" and {'S', KEY_CTRL | KEY_SHIFT} gives "Ctrl+Shift+S"; any other key is
// shown as the character of its code, which reads right for letters.
std::string KeyName(const CommandKey& key)
{
    std::string sName = (key.nModifiers & KEY_CTRL) ? "Ctrl+" : "";
    if (key.nModifiers & KEY_SHIFT) sName += "Shift+";
    if (key.nKey == VK_DELETE) return sName + "Del";
    // VK_F1 to VK_F12 are consecutive codes, so VK_F5 - VK_F1 + 1 gives 5.
    if (key.nKey >= VK_F1 && key.nKey <= VK_F12) return sName + "F" + std::to_string(key.nKey - VK_F1 + 1);
    return sName + static_cast<char>(key.nKey);
}

std::map<unsigned, std::string> MenuTexts()
{
    std::map<unsigned, std::string> mTexts;
    for (const Command& command : Table()) {
        // Rows without text, the window-switching ones, get no entry, so MenuText on them is
        // fatal.
        if (!command.pText) continue;
        std::string sText = command.pText;
        // The tab splits the item so that a Windows menu shows the key right-aligned after the
        // text.
        if (command.key.nKey) sText += "\t" + KeyName(command.key);
        mTexts.emplace(command.nId, sText);
    }
    return mTexts;
}

bool Matches(const CommandKey& key, WPARAM nKey, unsigned nHeld)
{
    // Modifiers held beyond the key's own still match, so Ctrl+Shift+Z matches Ctrl('Z') as well;
    // kNoKey never matches because its key is 0.
    return key.nKey != 0 && key.nKey == nKey && (key.nModifiers & nHeld) == key.nModifiers;
}

// A linear search over a few dozen rows; an id that has no row is fatal.
const Command& FindCommand(unsigned nId)
{
    const std::vector<Command>& vCommands = Table();
    auto it = std::find_if(vCommands.begin(), vCommands.end(), [nId](const Command& c) { return c.nId == nId; });
    FATAL_IF(it == vCommands.end());
    return *it;
}

}  // namespace

const char* MenuText(unsigned nId)
{
    // Built once; the map never changes afterwards, so each c_str() stays valid.
    static const std::map<unsigned, std::string> s_mTexts = MenuTexts();
    auto it = s_mTexts.find(nId);
    FATAL_IF(it == s_mTexts.end());
    return it->second.c_str();
}

const char* ContextText(unsigned nId)
{
    const Command& command = FindCommand(nId);
    // A command with no menu text has no context text either, so asking for one is fatal.
    FATAL_IF(command.pText == NULL);
    return command.pContextText ? command.pContextText : command.pText;
}

unsigned CommandOfKey(std::initializer_list<unsigned> vIds, WPARAM nKey, unsigned nHeld)
{
    for (unsigned nId : vIds) {
        const Command& command = FindCommand(nId);
        if (Matches(command.key, nKey, nHeld) || Matches(command.extraKey, nKey, nHeld)) return nId;
    }
    return 0;
}

unsigned HeldModifiers()
{
    unsigned nHeld = 0;
    // GetKeyState reports the key as of the message being handled; the high bit means it was down.
    if (GetKeyState(VK_CONTROL) & 0x8000) nHeld |= KEY_CTRL;
    if (GetKeyState(VK_SHIFT) & 0x8000) nHeld |= KEY_SHIFT;
    return nHeld;
}

unsigned FrameCommandOfKey(WPARAM nKey)
{
    // ID_FILE_SAVE_AS comes before ID_FILE_SAVE and ID_PREVIOUS_WINDOW before ID_NEXT_WINDOW,
    // since Ctrl+Shift+S would otherwise match Ctrl+S, and Ctrl+Shift+F6 would match Ctrl+F6.
    return CommandOfKey({ID_FILE_SAVE_AS, ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_PREVIOUS_WINDOW, ID_NEXT_WINDOW,
                         ID_HELP_CONTENTS, ID_COMPILE, ID_START, ID_STOP, ID_GENERATE},
                        nKey, HeldModifiers());
}

std::vector<unsigned> ToolbarCommands()
{
    std::vector<unsigned> vSlots;
    for (const Command& command : Table()) {
        if (command.nToolbarSlot < 0) continue;
        const size_t nSlot = static_cast<size_t>(command.nToolbarSlot);
        // Growing fills with 0, so a gap between used slots becomes a separator; with slots 3 and
        // 5 filled, slot 4 stays 0. The result's length is the highest slot plus one.
        if (vSlots.size() <= nSlot) vSlots.resize(nSlot + 1, 0);
        vSlots[nSlot] = command.nId;
    }
    return vSlots;
}
