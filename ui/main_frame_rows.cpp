// The main window's work with many rows: menu bar and context menu, copying
// a row, the device's web page, the find bar and saving the list.
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <wx/clipbrd.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/translation.h>
#include <wx/utils.h>

#include "model/node_export.h"
#include "ui/about_box.h"
#include "ui/find_bar.h"
#include "ui/main_frame.h"
#include "ui/main_menu.h"
#include "ui/manual.h"
#include "ui/text_bytes.h"

namespace plim {
namespace {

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

void PutOnClipboard(const wxString& text) {
    wxClipboardLocker clipboard;
    if (!clipboard) return;
    wxTheClipboard->SetData(new wxTextDataObject(text));
}

}  // namespace

void MainFrame::BuildRowCommands() {
    m_find_bar = new FindBar(this, m_list, [this](const wxString& text) {
        m_list->SetFilter(text);
        // The status line counts the rows shown of all.
        ShowStatus();
    });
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
    m_list->Bind(wxEVT_CONTEXT_MENU, &MainFrame::OnRowMenu, this);
}

void MainFrame::OnSetup(wxCommandEvent&) {
    const long row = m_list->SelectedRow();
    if (row >= 0) OpenSetup(row);
}

void MainFrame::OnOpenWebPage(wxCommandEvent&) {
    const long row = m_list->SelectedRow();
    if (row < 0) return;
    wxLaunchDefaultBrowser("http://" + wxString(m_nodes.RowRecord(static_cast<std::size_t>(row))->ip) + "/");
}

void MainFrame::OnCopy(wxCommandEvent& event) {
    const long row = m_list->SelectedRow();
    if (row < 0) return;
    const auto shown = static_cast<std::size_t>(row);
    if (event.GetId() == ID_COPY_MAC) {
        PutOnClipboard(m_nodes.RowRecord(shown)->mac);
    } else if (event.GetId() == ID_COPY_IP) {
        PutOnClipboard(m_nodes.RowRecord(shown)->ip);
    } else {
        // The cells as the row shows them, the label where there is one.
        wxString line = BytesToText(m_nodes.RowText(shown, 0));
        for (int column = 1; column < NODE_COLUMNS; ++column) {
            line += "\t" + BytesToText(m_nodes.RowText(shown, column));
        }
        PutOnClipboard(line);
    }
}

void MainFrame::OnNeedsRow(wxUpdateUIEvent& event) { event.Enable(m_list->SelectedRow() >= 0); }

void MainFrame::OnRowMenu(wxContextMenuEvent& event) {
    wxPoint where = event.GetPosition();
    if (where == wxDefaultPosition) {
        // From the keyboard: beside the selected row, or the list's corner.
        const long row = m_list->SelectedRow();
        wxRect rect;
        where = row >= 0 && m_list->GetItemRect(row, rect, wxLIST_RECT_LABEL) ? rect.GetBottomLeft() : wxPoint(0, 0);
    } else {
        where = m_list->ScreenToClient(where);
    }
    const std::unique_ptr<wxMenu> menu = MakeRowMenu();
    const bool row = m_list->SelectedRow() >= 0;
    for (int id : {int{wxID_PROPERTIES}, ID_OPEN_WEB_PAGE, int{wxID_COPY}, ID_COPY_MAC, ID_COPY_IP}) {
        menu->Enable(id, row);
    }
    m_list->PopupMenu(menu.get(), where);
}

void MainFrame::OnFind(wxCommandEvent&) { m_find_bar->Open(); }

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
    const std::vector<NodeRecord> records = only_shown ? m_nodes.ShownRecords() : m_nodes.AllRecords();
    const std::string text = json ? RecordsAsJson(records) : RecordsAsCsv(records);
    const std::string failure = WriteFileWhole(std::string(path.fn_str()), text);
    if (!failure.empty()) {
        wxMessageBox(wxString::FromUTF8(failure) + "\n" + _("Nothing was saved."), _("Save list as"),
                     wxOK | wxICON_ERROR, this);
    }
}

void MainFrame::OnManual(wxCommandEvent&) { OpenManual(this); }

void MainFrame::OnAbout(wxCommandEvent&) { ShowAboutBox(this); }

}  // namespace plim
