#pragma once

#include "shell/ShellIcons.h"


// The tool items of the side bar's group "TB", in order: the main window's
// bar and the options window's preview of it show the same items.
namespace sidebartools {

struct ToolItem {
    const char *key;
    const char *caption;
    int icon;
    const char *toolTip;
};

inline constexpr ToolItem kToolItems[] = {
    {"CONN", "New Connection", shellicons::NewConnection, "Create New Database Connection"},
    {"RUN", "SQL Analyzer", shellicons::SqlAnalyzer, "Open SQL Analyzer"},
    {"OPEN", "Open", shellicons::Open, "Open"},
    {"SAVE", "Save", shellicons::Save, "Save"},
    {"PRINT", "Print", shellicons::Print, "Print"},
    {"FIND", "Find", shellicons::Find, "Search"},
    {"HELP", "Help", shellicons::Help, "Help"},
};

} // namespace sidebartools
