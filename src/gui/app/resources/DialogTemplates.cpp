/*
 * Holds the program's dialog templates as one table: the about box, the simulator's parameter
 * dialog and the target settings dialog, under the ids the resource header names IDD_ABOUT,
 * IDD_PARAMETER and IDD_TARGET. Each entry gives an id, a caption, two sizes, a font and its point
 * size, then its controls. Each control has a kind, an id, a text, a position, a size and extra
 * style flags.
 */
#include "platform/WindowTypes.h"
#include "app/resources/ResourceTables.h"

namespace {

using K = DialogControlKind;

}  // namespace

// In dialog 129 the edits marked ES_READONLY only show values, while those marked ES_NUMBER accept
// digits alone, so the durations typed there are whole numbers. In dialog 131 the port edit takes
// digits alone, and the address and key-file edits take any text. The about box's button uses
// 40008, the same id as ID_HOME_PAGE in the menu. IDOK and IDCANCEL give the buttons their
// standard dialog meaning.
const std::vector<DialogRes>& DialogTable()
{
    // A function-local static is initialized once, on the first call, and every later call returns
    // the same vector.
    static const std::vector<DialogRes> dialogs = {
        {126,
         "关于 Corvane R2005",
         180,
         80,
         "Ms Shell Dlg",
         8,
         {
             {K::Label, IDC_STATIC, "Corvane R2005", 10, 10, 160, 10, 0},
             {K::Label, IDC_STATIC, "控制网络框图设计与仿真", 10, 24, 160, 10, 0},
             {K::PushButton, 40008, "实验室主页", 10, 58, 70, 14, 0},
             {K::DefPushButton, IDOK, "确认", 120, 58, 50, 14, 0},
         }},
        {129,
         "仿真器参数配置",
         236,
         246,
         "Ms Shell Dlg",
         8,
         {
             {K::GroupBox, IDC_STATIC, "仿真控制参数", 5, 5, 225, 55, 0},
             {K::LabelRight, IDC_STATIC, "ODE 算法：", 15, 20, 60, 15, 0},
             {K::DropList, 40037, "", 80, 20, 130, 45, 0},
             {K::LabelRight, IDC_STATIC, "CPU 负荷限制：", 15, 35, 60, 15, 0},
             {K::DropList, 40036, "", 80, 35, 130, 45, 0},
             {K::GroupBox, IDC_STATIC, "统计数值", 5, 60, 225, 40, 0},
             {K::LabelRight, IDC_STATIC, "单循环时长：", 15, 75, 60, 15, 0},
             {K::Edit, 40041, "", 80, 75, 130, 15, ES_READONLY | ES_RIGHT},
             {K::Label, IDC_STATIC, "ms", 215, 75, 10, 15, 0},
             {K::GroupBox, IDC_STATIC, "实时仿真参数", 5, 100, 225, 60, 0},
             {K::LabelRight, IDC_STATIC, "当前运行时长：", 15, 115, 60, 15, 0},
             {K::Edit, 40040, "", 80, 115, 130, 15, ES_READONLY | ES_RIGHT},
             {K::Label, IDC_STATIC, "s", 215, 115, 10, 15, 0},
             {K::LabelRight, IDC_STATIC, "周期修眠时间：", 15, 135, 60, 15, 0},
             {K::Edit, 40038, "", 80, 135, 130, 15, ES_NUMBER | ES_RIGHT},
             {K::Label, IDC_STATIC, "ms", 215, 135, 10, 15, 0},
             {K::GroupBox, IDC_STATIC, "定时仿真参数", 5, 160, 225, 60, 0},
             {K::LabelRight, IDC_STATIC, "仿真时长：", 15, 175, 60, 15, 0},
             {K::Edit, 40042, "", 80, 175, 130, 15, ES_NUMBER | ES_RIGHT},
             {K::Label, IDC_STATIC, "s", 215, 175, 10, 15, 0},
             {K::LabelRight, IDC_STATIC, "步进时长：", 15, 195, 60, 15, 0},
             {K::Edit, 40039, "", 80, 195, 130, 15, ES_NUMBER | ES_RIGHT},
             {K::Label, IDC_STATIC, "ms", 215, 195, 10, 15, 0},
             {K::DefPushButton, IDOK, "确认", 125, 225, 50, 14, 0},
             {K::PushButton, IDCANCEL, "取消", 180, 225, 50, 14, 0},
         }},
        {131,
         "目标配置",
         236,
         96,
         "Ms Shell Dlg",
         8,
         {
             {K::LabelRight, IDC_STATIC, "地址：", 5, 10, 50, 15, 0},
             {K::Edit, 40090, "", 60, 10, 170, 15, 0},
             {K::LabelRight, IDC_STATIC, "端口：", 5, 30, 50, 15, 0},
             {K::Edit, 40091, "", 60, 30, 60, 15, ES_NUMBER | ES_RIGHT},
             {K::LabelRight, IDC_STATIC, "密钥文件：", 5, 50, 50, 15, 0},
             {K::Edit, 40092, "", 60, 50, 120, 15, 0},
             {K::PushButton, 40093, "浏览…", 185, 50, 45, 15, 0},
             {K::DefPushButton, IDOK, "确认", 125, 75, 50, 14, 0},
             {K::PushButton, IDCANCEL, "取消", 180, 75, 50, 14, 0},
         }},
    };
    // The vector lives until the program ends, so the reference handed to SetResourceTables
    // through RegisterResources stays valid.
    return dialogs;
}
