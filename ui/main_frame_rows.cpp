// The main window's work with many rows: menu bar and context menu, copying
// a row, the device's web page, sorting by a column, the find bar and saving
// the list.
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <wx/aboutdlg.h>
#include <wx/clipbrd.h>
#include <wx/config.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stdpaths.h>
#include <wx/textctrl.h>
#include <wx/translation.h>
#include <wx/utils.h>
#include <wx/wupdlock.h>

#include "discovery/platform.h"
#include "model/node_export.h"
#include "ui/find_bar.h"
#include "ui/main_frame.h"
#include "ui/main_menu.h"
#include "ui/text_bytes.h"

namespace plim {
namespace {

// Beside the placement: "" (or missing) for arrival order, else a column's
// name, "-" first when descending.
constexpr const char* SORT_KEY = "/MainFrame/sort";

// Save list as...: the format by the file's extension, else by the chosen
// type, which also says whether every device (the first, chosen at first) or
// only the shown rows go.
struct SaveType {
    const char* label;
    bool json;
    bool only_shown;
};
constexpr SaveType SAVE_TYPES[] = {
    // TRANSLATORS: a file type of the save dialog; the part after "|" is the file pattern, kept as it is.
    {wxTRANSLATE("CSV, every device (*.csv)|*.csv"), false, false},
    {wxTRANSLATE("CSV, only the rows shown (*.csv)|*.csv"), false, true},
    {wxTRANSLATE("JSON, every device (*.json)|*.json"), true, false},
    {wxTRANSLATE("JSON, only the rows shown (*.json)|*.json"), true, true},
};

wxString MacOrLabel(const RowView& view, std::size_t row) { return BytesToText(view.RowText(row, 0)); }

void PutOnClipboard(const wxString& text) {
    wxClipboardLocker clipboard;
    if (!clipboard) return;
    wxTheClipboard->SetData(new wxTextDataObject(text));
}

// The manual: the README the package installs (PREFIX/bin/../share/doc),
// the page beside the program (Windows), or the README of the sources this
// program was built from.
wxString ManualPath() {
    const wxString folder = wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath();
    for (const wxString& place : {folder + "/../share/doc/plim-discoverer/README.md", folder + "/README.html"}) {
        if (wxFileName::FileExists(place)) return place;
    }
#ifdef PLIM_SOURCE_README
    if (wxFileName::FileExists(PLIM_SOURCE_README)) return PLIM_SOURCE_README;
#endif
    return wxString();
}

}  // namespace

void MainFrame::BuildRowCommands() {
    m_find_bar = new FindBar(this, m_list, [this](const wxString& text) { OnFindText(text); });
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(m_find_bar, wxSizerFlags().Expand());
    column->Add(m_list, wxSizerFlags(1).Expand());
    SetSizer(column);

    SetMenuBar(MakeMainMenuBar().release());
    Bind(wxEVT_MENU, &MainFrame::OnSetup, this, wxID_PROPERTIES);
    Bind(wxEVT_MENU, &MainFrame::OnOpenWebPage, this, ID_OPEN_WEB_PAGE);
    Bind(wxEVT_MENU, &MainFrame::OnCopy, this, wxID_COPY);
    Bind(wxEVT_MENU, &MainFrame::OnCopy, this, ID_COPY_MAC);
    Bind(wxEVT_MENU, &MainFrame::OnCopy, this, ID_COPY_IP);
    Bind(wxEVT_MENU, &MainFrame::OnFind, this, wxID_FIND);
    Bind(wxEVT_MENU, &MainFrame::OnSaveAs, this, wxID_SAVEAS);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Close(); }, wxID_EXIT);
    Bind(wxEVT_MENU, &MainFrame::OnManual, this, wxID_HELP);
    Bind(wxEVT_MENU, &MainFrame::OnAbout, this, wxID_ABOUT);
    for (int id : {int{wxID_PROPERTIES}, ID_OPEN_WEB_PAGE, int{wxID_COPY}, ID_COPY_MAC, ID_COPY_IP}) {
        Bind(wxEVT_UPDATE_UI, &MainFrame::OnNeedsRow, this, id);
    }
    m_list->Bind(wxEVT_LIST_COL_CLICK, &MainFrame::OnColumnClick, this);
    m_list->Bind(wxEVT_CONTEXT_MENU, &MainFrame::OnRowMenu, this);

    wxString stored;
    {
        wxLogNull quiet;
        // Nothing stored, or nothing readable: arrival order.
        if (wxConfigBase* store = wxConfigBase::Get(); store == nullptr || !store->Read(SORT_KEY, &stored)) {
            stored.clear();
        }
    }
    ShowOrder(RowOrder::FromText(stored.ToStdString()));
}

bool MainFrame::WriteRowOrder() const {
    wxLogNull quiet;
    wxConfigBase* store = wxConfigBase::Get(false);
    if (store == nullptr) return false;
    // Arrival order is the default: nothing stored for it.
    if (m_view.Order().IsArrival()) return !store->HasEntry(SORT_KEY) || store->DeleteEntry(SORT_KEY, false);
    return store->Write(SORT_KEY, wxString(m_view.Order().ToText()));
}

long MainFrame::SelectedRow() const {
    if (m_selected_mac.empty()) return -1;
    const auto row = m_view.RowOf(m_selected_mac);
    return row ? static_cast<long>(*row) : -1;
}

void MainFrame::SelectDevice() {
    const long row = SelectedRow();
    if (row < 0) m_selected_mac.clear();
    // The list keeps its selection by row number, whatever device comes to
    // stand there; rows beyond its end lose it.
    if (m_highlighted_row >= m_list->GetItemCount()) m_highlighted_row = -1;
    if (row == m_highlighted_row) return;
    m_selecting = true;
    if (m_highlighted_row >= 0) m_list->SetItemState(m_highlighted_row, 0, wxLIST_STATE_SELECTED);
    if (row >= 0) {
        m_list->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                             wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    }
    m_highlighted_row = row;
    m_selecting = false;
}

void MainFrame::ShowView() {
    // The same rows in another order or filter: the widths stay.
    {
        wxWindowUpdateLocker frozen(m_list);
        m_list->ShowRowCount(m_view.RowCount());
        SelectDevice();
        m_list->Refresh();
    }
    const long row = SelectedRow();
    if (row >= 0) m_list->EnsureVisible(row);
}

void MainFrame::ShowOrder(RowOrder order) {
    m_view.SetOrder(order);
    if (m_view.Order().IsArrival()) {
        m_list->RemoveSortIndicator();
    } else {
        m_list->ShowSortIndicator(m_view.Order().column, !m_view.Order().descending);
    }
    ShowView();
}

void MainFrame::OnColumnClick(wxListEvent& event) {
    if (event.GetColumn() < 0) return;
    ShowOrder(m_view.Order().Clicked(event.GetColumn()));
}

void MainFrame::OnSetup(wxCommandEvent&) {
    const long row = SelectedRow();
    if (row >= 0) OpenSetup(row);
}

void MainFrame::OnOpenWebPage(wxCommandEvent&) {
    const long row = SelectedRow();
    if (row < 0) return;
    wxLaunchDefaultBrowser("http://" + wxString(m_view.RowRecord(static_cast<std::size_t>(row))->ip) + "/");
}

void MainFrame::OnCopy(wxCommandEvent& event) {
    const long row = SelectedRow();
    if (row < 0) return;
    const auto shown = static_cast<std::size_t>(row);
    if (event.GetId() == ID_COPY_MAC) {
        PutOnClipboard(m_view.RowRecord(shown)->mac);
    } else if (event.GetId() == ID_COPY_IP) {
        PutOnClipboard(m_view.RowRecord(shown)->ip);
    } else {
        // The cells as the row shows them, the label where there is one.
        wxString line = MacOrLabel(m_view, shown);
        for (int column = 1; column < NODE_COLUMNS; ++column) {
            line += "\t" + BytesToText(m_view.RowText(shown, column));
        }
        PutOnClipboard(line);
    }
}

void MainFrame::OnNeedsRow(wxUpdateUIEvent& event) { event.Enable(SelectedRow() >= 0); }

void MainFrame::OnRowMenu(wxContextMenuEvent& event) {
    wxPoint where = event.GetPosition();
    if (where == wxDefaultPosition) {
        // From the keyboard: beside the selected row, or the list's corner.
        const long row = SelectedRow();
        wxRect rect;
        where = row >= 0 && m_list->GetItemRect(row, rect, wxLIST_RECT_LABEL) ? rect.GetBottomLeft() : wxPoint(0, 0);
    } else {
        where = m_list->ScreenToClient(where);
    }
    const std::unique_ptr<wxMenu> menu = MakeRowMenu();
    const bool row = SelectedRow() >= 0;
    for (int id : {int{wxID_PROPERTIES}, ID_OPEN_WEB_PAGE, int{wxID_COPY}, ID_COPY_MAC, ID_COPY_IP}) {
        menu->Enable(id, row);
    }
    m_list->PopupMenu(menu.get(), where);
}

void MainFrame::OnFind(wxCommandEvent&) { m_find_bar->Open(); }

void MainFrame::OnFindText(const wxString& text) {
    // A character no byte stands for can be in no cell.
    const std::string bytes = TextToBytes(text);
    if (BytesToText(bytes) == text) {
        m_view.SetFilter(bytes);
    } else {
        m_view.SetFilterMatchingNothing();
    }
    ShowView();
    // The status line counts the rows shown of all.
    ShowStatus();
}

void MainFrame::OnSaveAs(wxCommandEvent&) {
    wxString wildcard;
    for (const SaveType& type : SAVE_TYPES) wildcard += (wildcard.empty() ? "" : "|") + wxGetTranslation(type.label);
    wxFileDialog dialog(this, _("Save list as"), wxEmptyString, "devices.csv", wildcard,
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK) return;
    const int index = dialog.GetFilterIndex();
    const SaveType& type = SAVE_TYPES[index >= 0 && index < static_cast<int>(std::size(SAVE_TYPES)) ? index : 0];
    wxFileName path(dialog.GetPath());
    bool json = type.json;
    if (path.GetExt().Lower() == "json") {
        json = true;
    } else if (path.GetExt().Lower() == "csv") {
        json = false;
    } else {
        path.SetFullName(path.GetFullName() + (json ? ".json" : ".csv"));
    }
    SaveList(path.GetFullPath(), type.only_shown, json);
}

void MainFrame::SaveList(const wxString& path, bool only_shown, bool json) {
    const std::vector<NodeRecord> records = only_shown ? m_view.ShownRecords() : m_view.AllRecords();
    const std::string text = json ? RecordsAsJson(records) : RecordsAsCsv(records);
    const std::string utf8 = path.utf8_string();
    if (const std::error_code error = WriteFileWhole(std::u8string(utf8.begin(), utf8.end()), text)) {
        wxMessageBox(wxString::Format(_("Cannot write \"%s\": %s."), path, wxString::FromUTF8(ErrorText(error))) +
                         "\n" + _("Nothing was saved."),
                     _("Save list as"), wxOK | wxICON_ERROR, this);
    }
}

void MainFrame::OnManual(wxCommandEvent&) {
    const wxString path = ManualPath();
    if (path.empty()) {
        wxMessageBox(_("The manual (README.md) is not installed."), _("Manual"), wxOK | wxICON_INFORMATION, this);
        return;
    }
    wxLaunchDefaultBrowser(wxFileName::FileNameToURL(path));
}

void MainFrame::OnAbout(wxCommandEvent&) {
    wxAboutDialogInfo info;
    info.SetName("Plim/OS Discoverer");
    info.SetVersion(PLIM_VERSION);
    info.SetDescription(_("Finds Plim/OS devices on the local network and sets them up."));
    info.SetLicence("MIT License");
    wxAboutBox(info, this);
}

}  // namespace plim
