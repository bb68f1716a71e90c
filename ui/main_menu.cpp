#include "ui/main_menu.h"

#include <iterator>

#include <wx/menu.h>
#include <wx/translation.h>

namespace plim {

std::unique_ptr<wxMenuBar> MakeMainMenuBar() {
    auto devices = std::make_unique<wxMenu>();
    devices->Append(wxID_REFRESH, _("Search &again\tF5"), _("Empty the list and ask every device to answer again"));
    devices->AppendSeparator();
    devices->Append(wxID_PROPERTIES, _(L"&Setup\u2026\tEnter"), _("Open the selected device's setup window"));
    devices->Append(ID_OPEN_WEB_PAGE, _("Open &web page"), _("Open the selected device's web page in the browser"));
    devices->Append(wxID_COPY, _("&Copy\tCtrl+C"), _("Copy the selected rows' cells, separated by tabs, a line a row"));
    devices->Append(wxID_SELECTALL, _("Select a&ll\tCtrl+A"), _("Select every row shown"));
    devices->AppendSeparator();
    devices->Append(ID_ASSIGN_ADDRESSES, _(L"Assign a&ddresses\u2026\tCtrl+Shift+A"),
                    _("Give the selected devices a range of addresses and numbered host names"));
    devices->Append(ID_APPLY_PLAN, _(L"Apply &plan\u2026"),
                    _("Give the devices named in a CSV or JSON file the settings it lists"));
    devices->Append(ID_BATCH_REPORT, _(L"Report of the last &batch\u2026"),
                    _("Show what became of each device of the last settings sent to many"));
    devices->AppendSeparator();
    devices->Append(wxID_FIND, _(L"&Find\u2026\tCtrl+F"), _("Show only the rows that contain a text"));
    devices->Append(wxID_SAVEAS, _(L"Save list &as\u2026\tCtrl+S"), _("Save the list as a CSV or JSON file"));
    devices->AppendSeparator();
    devices->Append(wxID_EXIT, _("&Quit\tCtrl+Q"), _("Close the window and end the program"));

    // The shortcuts follow the columns from the left.
    auto sort = std::make_unique<wxMenu>();
    const wxString columns[] = {_("&MAC\tCtrl+1"), _("&IP\tCtrl+2"), _("Mas&k\tCtrl+3"), _("&Gate\tCtrl+4"),
                                _("&Host\tCtrl+5")};
    for (int column = 0; column < static_cast<int>(std::size(columns)); ++column) {
        sort->AppendRadioItem(ID_SORT_FIRST_COLUMN + column, columns[column],
                              _("Sort the rows by this column; a click on its heading does the same"));
    }
    sort->AppendRadioItem(ID_SORT_ARRIVAL, _("&Arrival order\tCtrl+0"), _("The newest device on top"));
    sort->AppendSeparator();
    sort->AppendCheckItem(ID_SORT_DESCENDING, _("&Descending\tCtrl+D"), _("Sort the column from the last to the first"));
    auto view = std::make_unique<wxMenu>();
    view->AppendSubMenu(sort.release(), _("&Sort by"));

    auto help = std::make_unique<wxMenu>();
    help->Append(wxID_HELP, _("&Manual\tF1"), _("Open the manual in the web browser"));
    help->Append(wxID_ABOUT, _("&About"), _("Name, version and licence"));

    auto bar = std::make_unique<wxMenuBar>();
    bar->Append(devices.release(), _("&Devices"));
    bar->Append(view.release(), _("&View"));
    bar->Append(help.release(), _("&Help"));
    return bar;
}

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
