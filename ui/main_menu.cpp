/*
 * Builds the window's menu bar and the menu of a row as plain data: ids, translated texts and
 * shortcuts, with no handler attached. A chosen item sends its id as a menu event, which the
 * bindings in MainFrame::BuildRowCommands take up, so one command in both menus reaches one
 * handler. The texts are translated as the items are added, so the language has to be set up
 * before either function is called. Both functions hand the finished menu to the caller as its
 * owner.
 */
#include "ui/main_menu.h"

#include <iterator>

#include <wx/accel.h>
#include <wx/menu.h>
#include <wx/stockitem.h>
#include <wx/translation.h>

#include "discovery/platform.h"

namespace plim {
namespace {

// A label with its shortcut in the words of the system's language: on
// Windows the menu shows the text after the tab as it is ("Strg+C" in
// German); GTK shows the shortcut in its own words whatever it is given.
wxString WithShortcut(const wxString& label, int flags, int key) {
    // wxWidgets makes the working shortcut from the text after the tab, so nothing else registers
    // the key. In English, "&Find" with wxACCEL_CTRL and 'F' becomes "&Find", a tab and "Ctrl+F".
    return label + "\t" + wxAcceleratorEntry(flags, key).ToString();
}

}  // namespace

std::unique_ptr<wxMenuBar> MakeMainMenuBar() {
    auto devices = std::make_unique<wxMenu>();
    devices->Append(wxID_REFRESH, WithShortcut(_("Search &again"), wxACCEL_NORMAL, WXK_F5),
                    _("Empty the list and ask every device to answer again"));
    devices->AppendSeparator();
    devices->Append(wxID_PROPERTIES, WithShortcut(_(L"&Setup\u2026"), wxACCEL_NORMAL, WXK_RETURN),
                    _("Open the selected device's setup window"));
    devices->Append(ID_OPEN_WEB_PAGE, _("Open &web page"), _("Open the selected device's web page in the browser"));
    // The library's own item: its words and shortcut in the user's language.
    devices->Append(wxID_COPY, wxString(), _("Copy the selected rows' cells, separated by tabs, a line a row"));
    devices->Append(wxID_SELECTALL, WithShortcut(_("Select a&ll"), wxACCEL_CTRL, 'A'), _("Select every row shown"));
    devices->AppendSeparator();
    devices->Append(ID_ASSIGN_ADDRESSES, WithShortcut(_(L"Assign a&ddresses\u2026"), wxACCEL_CTRL | wxACCEL_SHIFT, 'A'),
                    _("Give the selected devices a range of addresses and numbered host names"));
    devices->Append(ID_APPLY_PLAN, _(L"Apply &plan\u2026"),
                    _("Give the devices named in a CSV or JSON file the settings it lists"));
    devices->Append(ID_BATCH_REPORT, _(L"Report of the last &batch\u2026"),
                    _("Show what became of each device of the last settings sent to many"));
    devices->AppendSeparator();
    devices->Append(wxID_FIND, WithShortcut(_(L"&Find\u2026"), wxACCEL_CTRL, 'F'),
                    _("Show only the rows that contain a text"));
    devices->Append(wxID_SAVEAS, WithShortcut(_(L"Save list &as\u2026"), wxACCEL_CTRL, 'S'),
                    _("Save the list as a CSV or JSON file"));
    devices->AppendSeparator();
    // Windows programs say "Exit", and close with Alt+F4; the library says
    // "Quit" on every system.
    if (ThisSystem() == System::WINDOWS) {
        devices->Append(wxID_EXIT, _("E&xit"), _("Close the window and end the program"));
    } else {
        // The stock label comes with its mnemonic but without a shortcut of its own, so the label
        // gets just one tab.
        devices->Append(wxID_EXIT, WithShortcut(wxGetStockLabel(wxID_EXIT), wxACCEL_CTRL, 'Q'),
                        _("Close the window and end the program"));
    }

    // The shortcuts follow the columns from the left.
    auto sort = std::make_unique<wxMenu>();
    // The order has to be that of the list's column numbers: the index goes into the id, and
    // MainFrame::OnSortBy subtracts it out again. Ids leave room for ten columns before
    // ID_SORT_ARRIVAL.
    const wxString columns[] = {_("&MAC"), _("&IP"), _("Mas&k"), _("&Gate"), _("&Host")};
    for (int column = 0; column < static_cast<int>(std::size(columns)); ++column) {
        // Column 0 gets Ctrl+1 and column 4 Ctrl+5; past the ninth column '1' + column would no
        // longer be a digit.
        sort->AppendRadioItem(ID_SORT_FIRST_COLUMN + column, WithShortcut(columns[column], wxACCEL_CTRL, '1' + column),
                              _("Sort the rows by this column; a click on its heading does the same"));
    }
    // Appended straight after the columns, it joins their radio group, so choosing it unchecks the
    // column; the separator below ends the group. MainFrame::ShowSortChoice sets the check to the
    // order in force.
    sort->AppendRadioItem(ID_SORT_ARRIVAL, WithShortcut(_("&Arrival order"), wxACCEL_CTRL, '0'),
                          _("The newest device on top"));
    sort->AppendSeparator();
    sort->AppendCheckItem(ID_SORT_DESCENDING, WithShortcut(_("&Descending"), wxACCEL_CTRL, 'D'),
                          _("Sort the column from the last to the first"));
    auto view = std::make_unique<wxMenu>();
    view->AppendSubMenu(sort.release(), _("&Sort by"));

    auto help = std::make_unique<wxMenu>();
    help->Append(wxID_HELP, WithShortcut(_("&Manual"), wxACCEL_NORMAL, WXK_F1), _("Open the manual in the web browser"));
    help->Append(wxID_ABOUT, wxString(), _("Name, version and licence"));

    auto bar = std::make_unique<wxMenuBar>();
    // The bar owns each menu from here on, as the view menu owns its submenu, hence release().
    bar->Append(devices.release(), _("&Devices"));
    bar->Append(view.release(), _("&View"));
    bar->Append(help.release(), _("&Help"));
    return bar;
}

// MainFrame::OnRowMenu makes a new one for each popup and greys every command but Search again
// when there is no current row. It enables the items by id, so an item removed here has to leave
// its list too.
std::unique_ptr<wxMenu> MakeRowMenu() {
    auto menu = std::make_unique<wxMenu>();
    menu->Append(wxID_PROPERTIES, _(L"&Setup\u2026"));
    menu->Append(ID_OPEN_WEB_PAGE, _("Open &web page"));
    menu->AppendSeparator();
    menu->Append(wxID_COPY, _("&Copy rows"));
    menu->Append(ID_COPY_MAC, _("Copy &MAC"));
    menu->Append(ID_COPY_IP, _("Copy &IP"));
    menu->AppendSeparator();
    menu->Append(ID_ASSIGN_ADDRESSES, _(L"Assign a&ddresses\u2026"));
    menu->AppendSeparator();
    menu->Append(wxID_REFRESH, _("Search &again"));
    return menu;
}

}  // namespace plim
