// The main window's menus: the menu bar and the context menu of a row.
#pragma once

#include <memory>

#include <wx/defs.h>

class wxMenu;
class wxMenuBar;

namespace plim {

// Commands without a stock id. Search again is wxID_REFRESH, Setup...
// wxID_PROPERTIES, Copy (the rows) wxID_COPY, Select all wxID_SELECTALL,
// Find wxID_FIND, Save list as... wxID_SAVEAS, Quit wxID_EXIT, the manual
// wxID_HELP, About wxID_ABOUT.
inline constexpr int ID_OPEN_WEB_PAGE = wxID_HIGHEST + 1;
inline constexpr int ID_COPY_MAC = wxID_HIGHEST + 2;
inline constexpr int ID_COPY_IP = wxID_HIGHEST + 3;
// Many devices in one go: a range for the selected ones, a plan from a file,
// and the window of the last batch sent.
inline constexpr int ID_ASSIGN_ADDRESSES = wxID_HIGHEST + 4;
inline constexpr int ID_APPLY_PLAN = wxID_HIGHEST + 5;
inline constexpr int ID_BATCH_REPORT = wxID_HIGHEST + 6;
// View, Sort by: one radio item a column (ID_SORT_FIRST_COLUMN + column),
// arrival order, and whether a column's order is descending.
inline constexpr int ID_SORT_FIRST_COLUMN = wxID_HIGHEST + 10;
inline constexpr int ID_SORT_ARRIVAL = wxID_HIGHEST + 20;
inline constexpr int ID_SORT_DESCENDING = wxID_HIGHEST + 21;

// "Devices", "View" and "Help", the library's own items (Copy, Quit, About)
// in the words of the user's system, every shortcut in those of its
// language. Setup...'s Enter is the list's own activation, shown in the menu
// and taken only when nothing else does.
std::unique_ptr<wxMenuBar> MakeMainMenuBar();

// Setup..., Open web page, Copy rows, Copy MAC, Copy IP, Assign
// addresses..., Search again.
std::unique_ptr<wxMenu> MakeRowMenu();

}  // namespace plim
