#pragma once
// The main window's commands as designed: name (also the language key of the caption),
// designed caption, shortcut and image. The main command list comes first, in its order, then
// the menu-title list.
#include <QString>
#include <vector>

struct CommandEntry {
    const char* name;
    const char* caption;    // UTF-8
    const char* shortcut;   // portable key text ("Ctrl+Return"), "" for none
    int list;               // 1: main command list, 2: menu titles
    int image;              // index into the shared image list, -1 for none
};

[[nodiscard]] const std::vector<CommandEntry>& CommandTable();
[[nodiscard]] const CommandEntry* FindCommand(const QString& name);

// The twelve database types of the new-connection entries, in menu order.
[[nodiscard]] const std::vector<const char*>& NewConnectionTypes();
