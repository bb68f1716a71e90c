#include "ui/main_menu.h"

#include <wx/menu.h>
#include <wx/translation.h>

namespace plim {

std::unique_ptr<wxMenuBar> MakeMainMenuBar() {
    auto devices = std::make_unique<wxMenu>();
    devices->Append(wxID_REFRESH, _("Search &again\tF5"), _("Empty the list and ask every device to answer again"));
    devices->AppendSeparator();
    devices->Append(wxID_PROPERTIES, _(L"&Setup\u2026\tEnter"), _("Open the selected device's setup window"));
    devices->Append(ID_OPEN_WEB_PAGE, _("Open &web page"), _("Open the selected device's web page in the browser"));
    devices->Append(wxID_COPY, _("&Copy\tCtrl+C"), _("Copy the selected row's cells, separated by tabs"));
    devices->AppendSeparator();
    devices->Append(wxID_FIND, _(L"&Find\u2026\tCtrl+F"), _("Show only the rows that contain a text"));
    devices->Append(wxID_SAVEAS, _(L"Save list &as\u2026\tCtrl+S"), _("Save the list as a CSV or JSON file"));
    devices->AppendSeparator();
    devices->Append(wxID_EXIT, _("&Quit\tCtrl+Q"), _("Close the window and end the program"));

    auto help = std::make_unique<wxMenu>();
    help->Append(wxID_HELP, _("&Manual\tF1"), _("Open the manual in the web browser"));
    help->Append(wxID_ABOUT, _("&About"), _("Name, version and licence"));

    auto bar = std::make_unique<wxMenuBar>();
    bar->Append(devices.release(), _("&Devices"));
    bar->Append(help.release(), _("&Help"));
    return bar;
}

std::unique_ptr<wxMenu> MakeRowMenu() {
    auto menu = std::make_unique<wxMenu>();
    menu->Append(wxID_PROPERTIES, _(L"&Setup\u2026"));
    menu->Append(ID_OPEN_WEB_PAGE, _("Open &web page"));
    menu->AppendSeparator();
    menu->Append(wxID_COPY, _("&Copy row"));
    menu->Append(ID_COPY_MAC, _("Copy &MAC"));
    menu->Append(ID_COPY_IP, _("Copy &IP"));
    menu->AppendSeparator();
    menu->Append(wxID_REFRESH, _("Search &again"));
    return menu;
}

}  // namespace plim
