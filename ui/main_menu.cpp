#include "ui/main_menu.h"

#include <wx/menu.h>

namespace plim {

std::unique_ptr<wxMenuBar> MakeMainMenuBar() {
    auto devices = std::make_unique<wxMenu>();
    devices->Append(wxID_REFRESH, "Search &again\tF5", "Empty the list and ask every device to answer again");
    devices->AppendSeparator();
    devices->Append(wxID_PROPERTIES, L"&Setup\u2026\tEnter", "Open the selected device's setup window");
    devices->Append(ID_OPEN_WEB_PAGE, "Open &web page", "Open the selected device's web page in the browser");
    devices->Append(wxID_COPY, "&Copy\tCtrl+C", "Copy the selected row's cells, separated by tabs");
    devices->AppendSeparator();
    devices->Append(wxID_FIND, L"&Find\u2026\tCtrl+F", "Show only the rows that contain a text");
    devices->Append(wxID_SAVEAS, L"Save list &as\u2026\tCtrl+S", "Save the list as a CSV or JSON file");
    devices->AppendSeparator();
    devices->Append(wxID_EXIT, "&Quit\tCtrl+Q", "Close the window and end the program");

    auto help = std::make_unique<wxMenu>();
    help->Append(wxID_HELP, "&Manual", "Open the manual (README)");
    help->Append(wxID_ABOUT, "&About", "Name, version and licence");

    auto bar = std::make_unique<wxMenuBar>();
    bar->Append(devices.release(), "&Devices");
    bar->Append(help.release(), "&Help");
    return bar;
}

std::unique_ptr<wxMenu> MakeRowMenu() {
    auto menu = std::make_unique<wxMenu>();
    menu->Append(wxID_PROPERTIES, L"&Setup\u2026");
    menu->Append(ID_OPEN_WEB_PAGE, "Open &web page");
    menu->AppendSeparator();
    menu->Append(wxID_COPY, "&Copy row");
    menu->Append(ID_COPY_MAC, "Copy &MAC");
    menu->Append(ID_COPY_IP, "Copy &IP");
    menu->AppendSeparator();
    menu->Append(wxID_REFRESH, "Search &again");
    return menu;
}

}  // namespace plim
