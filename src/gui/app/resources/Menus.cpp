#include "app/resources/ResourceTables.h"

namespace {

const MenuItemRes kSeparator{nullptr, 0, false, {}};

MenuItemRes Item(const char* pText, unsigned nId)
{
    return {pText, nId, false, {}};
}

// Placeholders of features the program does not have.
MenuItemRes Inactive(const char* pText)
{
    return {pText, 0, true, {}};
}

MenuItemRes Popup(const char* pText, std::vector<MenuItemRes> vItems)
{
    return {pText, 0, false, std::move(vItems)};
}

}  // namespace

const std::vector<MenuRes>& MenuTable()
{
    static const std::vector<MenuRes> menus = {
        {122,
         {
             Popup("文件(&F)", {Item("新建(&N)\tCtrl+N", 40020), Item("打开(&O)\tCtrl+O", 40021),
                                Item("保存(&S)\tCtrl+S", 40022), Item("另存为(&A)...", 40023), kSeparator,
                                Item("退出(&E)", 40024)}),
             Popup("编辑(&E)", {Item("撤销(&U)\tCtrl+Z", 40040), Item("重做(&R)\tCtrl+Y", 40041), kSeparator,
                                Item("剪切(&T)\tCtrl+X", 40025), Item("复制(&C)\tCtrl+C", 40026),
                                Item("粘贴(&P)\tCtrl+V", 40027), Item("删除(&D)\tDel", 40028)}),
             Popup("文档(&D)", {Item("新建注释(&C)", 40015), Item("新建输入端口(&I)", 40002),
                                Item("新建输出端口(&O)", 40003), Item("新建函数模块(&F)", 40000),
                                Item("新建子系统模块(&S)", 40001), Item("错误信息(&M)", 40033),
                                Item("生成代码(&G)\tF8", 40005)}),
             Popup("仿真(&S)", {Item("编译文档(&C)\tF5", 40004), Item("开始仿真(&S)\tF6", 40006),
                                Item("中止仿真(&T)\tF7", 40018), kSeparator, Item("仿真参数配置(&P)", 40035)}),
             Popup("目标(&T)", {Inactive("连接(&C)"), Inactive("断开(&D)"), kSeparator, Inactive("擦除(&E)"),
                                Inactive("写入(&W)"), Inactive("效验(&K)"), kSeparator, Inactive("监视(&M)"),
                                Inactive("目标配置(&F)")}),
             Popup("窗口(&W)", {Item("层叠(&C)", 40032), Item("横向平铺(&H)", 40031), Item("纵向平铺(&V)", 40030),
                                Item("整理图标(&A)", 40009)}),
             Popup("帮助(&H)", {Inactive("帮助内容(&C)"), Item("实验室主页(&H)", 40008), kSeparator,
                                Item("关于(&A)", 40034)}),
         }},
        {123,
         {
             Popup("OnBoard", {Popup("创建", {Item("注释", 40015), kSeparator, Item("输入端口", 40002),
                                              Item("输出端口", 40003), kSeparator, Item("函数模块", 40000),
                                              Item("子系统模块", 40001)}),
                               Item("创建连接", 40016), kSeparator, Item("粘贴", 40027), kSeparator,
                               Item("编译文档", 40004), Item("生成代码", 40005)}),
             Popup("OnBlock", {Item("编辑器(&E)", 40007), Item("示波器(&S)", 40019), kSeparator,
                               Item("剪切(&T)", 40025), Item("复制(&C)", 40026), Item("删除(&D)", 40028)}),
             Popup("OnSysBlock", {Item("编辑器(&E)", 40007), Item("示波器(&S)", 40019), kSeparator,
                                  Item("从文件加载(&L)", 40010), Item("另存为文件(&A)", 40011), kSeparator,
                                  Item("剪切(&T)", 40025), Item("删除(&D)", 40028)}),
             Popup("OnLink", {Item("延伸(&E)", 40017), Item("删除(&D)", 40028)}),
             Popup("OnNode", {Item("删除(&D)", 40014)}),
         }},
        {141,
         {
             Popup("Editor", {Item("保存(&S)\tCtrl+S", 40022), kSeparator, Item("剪切(&T)\tCtrl+X", 40025),
                              Item("复制(&C)\tCtrl+C", 40026), Item("粘贴(&P)\tCtrl+V", 40027),
                              Item("删除(&D)\tDel", 40028)}),
         }},
        {142,
         {
             Popup("Scope", {Item("导出数据(&E)…", 40036), Item("保存图像(&I)…", 40037)}),
         }},
    };
    return menus;
}
