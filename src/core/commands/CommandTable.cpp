/*
 * Holds the main window's command definitions in one table built on the first call and kept for
 * the program's life, with the main list (list 1) first and the menu titles (list 2) after.
 * FindCommand looks a command up by name in that table and returns a pointer into it, so callers
 * can keep the pointer. NewConnectionTypes returns a separate fixed list of connection type names
 * the same way.
 */
#include "commands/CommandTable.h"

const std::vector<CommandEntry>& CommandTable()
{
    // A function-local static is built once, on the first call, and C++ guarantees that this is
    // safe across threads. Several entries share an image index (4, 9, 14), and some share a
    // caption or a shortcut. Look commands up by name, never by caption. An image of -1 means
    // none.
    static const std::vector<CommandEntry> table = {
        {"UpdateTreeInfoBut", "刷新所有连接", "", 1, 14},
        {"DeleteConnectionBut", "删除当前连接", "", 1, 4},
        {"EditConnectionBut", "修改连接属性", "", 1, 22},
        {"WindowFlatStyle", "Flat风格", "", 1, -1},
        {"WindowXPStyle", "XP风格", "", 1, -1},
        {"WindowOfficeStyle", "Office风格", "", 1, -1},
        {"WindowStandardStyle", "标准风格", "", 1, -1},
        {"WelcomeBut", "欢迎界面", "", 1, 35},
        {"dBaseExplorerBut", "数据库资源管理器", "", 1, 36},
        {"InputSQLBut", "输入SQL窗口", "", 1, 37},
        {"OutSQLBut", "输出SQL窗口", "", 1, 38},
        {"SQLFileBut", "SQL文件管理器", "", 1, 29},
        {"FieldListBut", "字段浏览及数据过滤", "", 1, 26},
        {"SelectItemBut", "选项(&O)...", "", 1, 33},
        {"FirstRecordBut", "首条", "", 1, 16},
        {"LastRecordBut", "尾条", "", 1, 17},
        {"DelRecordBut", "删除", "", 1, 4},
        {"ClearRecordBut", "清空", "", 1, 19},
        {"AreaCutBut", "剪切", "", 1, 5},
        {"AreaCopyBut", "复制", "", 1, 9},
        {"AreaPasteBut", "粘贴", "", 1, 10},
        {"AreaDelBut", "删除", "", 1, 4},
        {"AreaSelBut", "全选", "", 1, 11},
        {"AreaSaveToBut", "区域另存为...", "", 1, 2},
        {"UpdateDataBut", "刷新", "F5", 1, 14},
        {"ToSQLServer", "Microsoft SQL Server", "", 1, 31},
        {"ToOracle", "Oracle DBMS", "", 1, 31},
        {"AboutBut", "关于Kestrine", "", 1, 30},
        {"ExitBut", "退出系统", "", 1, 32},
        {"FindLocalBut", "查找", "Ctrl+F", 1, 12},
        {"ToGotoBut", "转到", "", 1, 20},
        {"OpenNewWindowBut", "在新窗口中打开", "", 1, 0},
        {"RunSQL1", "执行SQL命令", "Ctrl+Return", 1, 8},
        {"RunSQL2", "执行SQL命令(新窗口)", "Ctrl+Shift+Return", 1, 8},
        {"SaveSQLBut", "保存当前SQL语句", "", 1, 2},
        {"ReadSQLToBut", "读取当前SQL命令", "Alt+Return", 1, 1},
        {"FieldSelectAllBut", "全部选择", "", 1, 11},
        {"FieldCancelSelectAllBut", "取消全选", "", 1, -1},
        {"FieldCopyList1But", "复制字段名称(列表)", "", 1, 9},
        {"FieldCopyList2But", "复制字段名称(逗号分隔)", "", 1, 9},
        {"AutoSelectBut", "自动筛选", "", 1, 24},
        {"FilterBut1", "等于", "", 1, -1},
        {"FilterBut2", "大于", "", 1, -1},
        {"FilterBut3", "小于", "", 1, -1},
        {"FilterBut4", "不等于", "", 1, -1},
        {"FilterBut5", "不大于", "", 1, -1},
        {"FilterBut6", "不小于", "", 1, -1},
        {"CancelFilterBut", "取消筛选", "", 1, 25},
        {"DataCountBut", "统计", "", 1, 21},
        {"SetChineseBut", "Simplified Chinese", "", 1, -1},
        {"SetEnglishBut", "English", "", 1, -1},
        {"PrintSetupBut", "打印设置", "", 1, 3},
        {"PrintPreviewBut", "打印预览", "", 1, 12},
        {"PrintBut", "打印", "Ctrl+P", 1, 3},
        {"QhViewBut", "切换视图", "Ctrl+Return", 1, 39},
        {"FieldCopyNameBut", "复制当前字段名称", "", 1, 9},
        {"BcpToolBut", "批量导出/装载", "", 1, 34},
        {"FileBut", "文件(&F)", "", 2, -1},
        {"EditBut", "编辑(&E)", "", 2, -1},
        {"ViewBut", "视图(&V)", "", 2, -1},
        {"CountBut", "统计(&R)", "", 2, -1},
        {"FieldBut", "字段(&Z)", "", 2, -1},
        {"ToolBut", "工具(&T)", "", 2, -1},
        {"WindowBut", "窗口(&W)", "", 2, -1},
        {"HelpBut", "帮助(&H)", "", 2, -1},
    };
    return table;
}

// This is a linear scan with an exact, case-sensitive comparison against the ASCII names, and the
// first match wins. An unknown name, or one that differs only in case, gives nullptr. The table is
// const and never resized, so the returned pointer stays valid.
const CommandEntry* FindCommand(const QString& name)
{
    for (const CommandEntry& c : CommandTable())
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

// The list is static and built once. Its entries are string literals, so the pointers stay valid
// for the whole run. The order is the order of the menu entries.
const std::vector<const char*>& NewConnectionTypes()
{
    static const std::vector<const char*> types = {
        "Microsoft SQL Server", "Oracle DBMS", "Microsoft Access", "InterBase", "FoxPro/dBase", "Paradox",
        "SqlAnyWhere", "MySQL", "DB2", "Informix", "Other Databases", "Custom Connect"};
    return types;
}
