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

#include "discovery/platform.h"
#include "model/node_export.h"
#include "ui/about_box.h"
#include "ui/find_bar.h"
#include "ui/main_frame.h"
#include "ui/main_menu.h"
#include "ui/manual.h"
#include "ui/message_bar.h"
#include "ui/settings.h"
#include "ui/text_bytes.h"

namespace plim {
namespace {

// Save list as...: the format by the file's extension, else by the chosen
// type, which also says whether every device (the first, chosen at first) or
// only the shown rows go. The folder and the type last written are kept
// beside the placement.
struct SaveType {
    // Only marked for translation here and translated when the dialog is built; holds the
    // description and the file pattern, split at "|".
    const char* label;
    const char* stored;  // the settings value
    bool json;
    bool only_shown;
};
// The position in this table is also the dialog's filter index, and entry 0 is the fallback
// wherever no entry fits.
constexpr SaveType SAVE_TYPES[] = {
    // TRANSLATORS: a file type of the save dialog; the part after "|" is the file pattern, kept as it is.
    {wxTRANSLATE("CSV, every device (*.csv)|*.csv"), "csv", false, false},
    {wxTRANSLATE("CSV, only the rows shown (*.csv)|*.csv"), "csv shown", false, true},
    {wxTRANSLATE("JSON, every device (*.json)|*.json"), "json", true, false},
    {wxTRANSLATE("JSON, only the rows shown (*.json)|*.json"), "json shown", true, true},
};
constexpr const char* SAVE_FOLDER_KEY = "/MainFrame/save_folder";
constexpr const char* SAVE_TYPE_KEY = "/MainFrame/save_type";

// A missing or unknown settings value gives 0, so the first save offers CSV with every device.
int StoredSaveType() {
    const wxString stored = ReadText(SAVE_TYPE_KEY);
    for (int index = 0; index < static_cast<int>(std::size(SAVE_TYPES)); ++index) {
        if (stored == SAVE_TYPES[index].stored) return index;
    }
    return 0;
}

// The four entries cover each pairing of the two flags, so the search finds one: JSON with every
// device gives 2.
int SaveTypeOf(bool json, bool only_shown) {
    for (int index = 0; index < static_cast<int>(std::size(SAVE_TYPES)); ++index) {
        if (SAVE_TYPES[index].json == json && SAVE_TYPES[index].only_shown == only_shown) return index;
    }
    return 0;
}

void PutOnClipboard(const wxString& text) {
    // Holds the clipboard open until the function returns. If it cannot be opened, the copy is
    // dropped without a message.
    wxClipboardLocker clipboard;
    if (!clipboard) return;
    // The clipboard takes over the data object, so it is not deleted here.
    wxTheClipboard->SetData(new wxTextDataObject(text));
}

}  // namespace

void MainFrame::BuildRowCommands() {
    m_find_bar = new FindBar(this, m_list, [this](const wxString& text) {
        m_list->SetFilter(text);
        // The status line counts the rows shown of all.
        ShowStatus();
    });
    // Its Search again is F5.
    m_message_bar = new MessageBar(
        this,
        [this] {
            wxCommandEvent search_again(wxEVT_MENU, ID_SEARCH_AGAIN);
            ProcessWindowEvent(search_again);
        },
        [this] {
            m_find_bar->OpenShowing(_("Only the devices that did not answer; type to find, Escape shows all"));
            m_list->ShowNotAnswering();
            ShowStatus();
        });
    // Shift+Tab goes from the list to the bar's buttons.
    m_message_bar->MoveBeforeInTabOrder(m_list);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(m_find_bar, wxSizerFlags().Expand());
    column->Add(m_message_bar, wxSizerFlags().Expand());
    column->Add(m_list, wxSizerFlags(1).Expand());
    SetSizer(column);

    SetMenuBar(MakeMainMenuBar().release());
    Bind(wxEVT_MENU, &MainFrame::OnSetup, this, wxID_PROPERTIES);
    Bind(wxEVT_MENU, &MainFrame::OnOpenWebPage, this, ID_OPEN_WEB_PAGE);
    Bind(wxEVT_MENU, &MainFrame::OnCopy, this, wxID_COPY);
    Bind(wxEVT_MENU, &MainFrame::OnCopy, this, ID_COPY_MAC);
    Bind(wxEVT_MENU, &MainFrame::OnCopy, this, ID_COPY_IP);
    Bind(wxEVT_MENU, &MainFrame::OnSelectAll, this, wxID_SELECTALL);
    Bind(wxEVT_MENU, &MainFrame::OnAssignAddresses, this, ID_ASSIGN_ADDRESSES);
    Bind(wxEVT_MENU, &MainFrame::OnApplyPlan, this, ID_APPLY_PLAN);
    Bind(wxEVT_MENU, &MainFrame::OnBatchReport, this, ID_BATCH_REPORT);
    Bind(wxEVT_MENU, &MainFrame::OnFind, this, wxID_FIND);
    Bind(wxEVT_MENU, &MainFrame::OnSaveAs, this, wxID_SAVEAS);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Close(); }, wxID_EXIT);
    Bind(wxEVT_MENU, &MainFrame::OnManual, this, wxID_HELP);
    Bind(wxEVT_MENU, &MainFrame::OnAbout, this, wxID_ABOUT);
    Bind(wxEVT_MENU, &MainFrame::OnSortBy, this, ID_SORT_FIRST_COLUMN, ID_SORT_DESCENDING);
    Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent&) { ShowSortChoice(); }, ID_NODE_LIST);
    for (int id : {int{wxID_PROPERTIES}, ID_OPEN_WEB_PAGE}) Bind(wxEVT_UPDATE_UI, &MainFrame::OnNeedsRow, this, id);
    for (int id : {int{wxID_COPY}, ID_COPY_MAC, ID_COPY_IP, ID_ASSIGN_ADDRESSES}) {
        Bind(wxEVT_UPDATE_UI, &MainFrame::OnNeedsSelection, this, id);
    }
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(m_list->GetItemCount() > 0); }, wxID_SELECTALL);
    // A batch is sent one at a time.
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(!m_batch || !m_batch->Sending()); },
         ID_APPLY_PLAN);
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(m_batch != nullptr); }, ID_BATCH_REPORT);
    m_list->Bind(wxEVT_CONTEXT_MENU, &MainFrame::OnRowMenu, this);
}

void MainFrame::OnSetup(wxCommandEvent&) {
    const long row = m_list->CurrentRow();
    if (row >= 0) OpenSetup(row);
}

void MainFrame::OnOpenWebPage(wxCommandEvent&) {
    const long row = m_list->CurrentRow();
    if (row < 0) return;
    wxLaunchDefaultBrowser("http://" + wxString(m_nodes.RowRecord(static_cast<std::size_t>(row))->ip) + "/");
}

void MainFrame::OnCopy(wxCommandEvent& event) {
    const std::vector<NodeRecord> devices = m_list->SelectedRecords();
    if (devices.empty()) return;
    wxString text;
    for (const NodeRecord& device : devices) {
        if (!text.empty()) text += "\n";
        if (event.GetId() == ID_COPY_MAC) {
            text += ShownBytes(device->mac);
        } else if (event.GetId() == ID_COPY_IP) {
            text += ShownBytes(device->ip);
        } else if (const auto shown = m_nodes.RowOf(device->mac)) {
            // The cells as the row shows them, the label where there is one: no
            // control character raw, so that a tab only parts two cells, a line
            // break only two rows, and a paste into a shell runs nothing; and,
            // as in a saved CSV, a cell a spreadsheet would evaluate (pasted
            // rows are formulas to it) behind an apostrophe.
            const auto cell = [&](int column) { return wxString::FromUTF8(CsvHostText(m_nodes.RowText(*shown, column))); };
            text += cell(0);
            for (int column = 1; column < NODE_COLUMNS; ++column) text += "\t" + cell(column);
        }
    }
    PutOnClipboard(text);
}

void MainFrame::OnNeedsRow(wxUpdateUIEvent& event) { event.Enable(m_list->CurrentRow() >= 0); }

void MainFrame::OnNeedsSelection(wxUpdateUIEvent& event) { event.Enable(m_list->SelectedCount() > 0); }

void MainFrame::OnSelectAll(wxCommandEvent&) { m_list->SelectAll(); }

void MainFrame::OnRowMenu(wxContextMenuEvent& event) {
    wxPoint where = event.GetPosition();
    if (where == wxDefaultPosition) {
        // From the keyboard: beside the current row, or the list's corner.
        const long row = m_list->CurrentRow();
        wxRect rect;
        where = row >= 0 && m_list->GetItemRect(row, rect, wxLIST_RECT_LABEL) ? rect.GetBottomLeft() : wxPoint(0, 0);
    } else {
        where = m_list->ScreenToClient(where);
    }
    const std::unique_ptr<wxMenu> menu = MakeRowMenu();
    const bool row = m_list->CurrentRow() >= 0;
    for (int id : {int{wxID_PROPERTIES}, ID_OPEN_WEB_PAGE, int{wxID_COPY}, ID_COPY_MAC, ID_COPY_IP, ID_ASSIGN_ADDRESSES}) {
        menu->Enable(id, row);
    }
    m_list->PopupMenu(menu.get(), where);
}

void MainFrame::OnFind(wxCommandEvent&) { m_find_bar->Open(); }

void MainFrame::OnSortBy(wxCommandEvent& event) {
    const RowOrder now = m_nodes.Order();
    // Left as it is made when arrival order is chosen, which also drops the direction.
    RowOrder order;
    if (event.GetId() == ID_SORT_DESCENDING) {
        // Arrival order has no direction, so descending stays off there whatever the event says.
        order = {now.column, !now.IsArrival() && event.IsChecked()};
    } else if (event.GetId() != ID_SORT_ARRIVAL) {
        // Another column keeps the direction.
        order = {event.GetId() - ID_SORT_FIRST_COLUMN, now.descending};
    }
    // The order is set first, because ShowSortChoice reads it back from the node list.
    m_list->SetOrder(order);
    ShowSortChoice();
}

void MainFrame::ShowSortChoice() {
    const RowOrder& order = m_nodes.Order();
    wxMenuBar* bar = GetMenuBar();
    // The column entries' ids have to follow the column numbers: column 2 marks
    // ID_SORT_FIRST_COLUMN + 2. Checking an entry from code sends no menu event, so this does not
    // call OnSortBy again.
    bar->Check(order.IsArrival() ? ID_SORT_ARRIVAL : ID_SORT_FIRST_COLUMN + order.column, true);
    bar->Check(ID_SORT_DESCENDING, order.descending);
    bar->Enable(ID_SORT_DESCENDING, !order.IsArrival());
}

void MainFrame::OnSaveAs(wxCommandEvent&) {
    wxString wildcard;
    // Joins the types in table order, so that the filter index can be used as an index into
    // SAVE_TYPES.
    for (const SaveType& type : SAVE_TYPES) wildcard += (wildcard.empty() ? "" : "|") + wxGetTranslation(type.label);
    const int stored = StoredSaveType();
    wxString folder = ReadText(SAVE_FOLDER_KEY);
    // The folder may have gone since the last save; an empty one leaves the choice to the dialog.
    if (!wxFileName::DirExists(folder)) folder.clear();
    wxFileDialog dialog(this, _("Save list as"), folder, SAVE_TYPES[stored].json ? "devices.json" : "devices.csv",
                        wildcard, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    dialog.SetFilterIndex(stored);
    if (dialog.ShowModal() != wxID_OK) return;
    const int index = dialog.GetFilterIndex();
    // An index outside the table falls back to the first type.
    const SaveType& type = SAVE_TYPES[index >= 0 && index < static_cast<int>(std::size(SAVE_TYPES)) ? index : 0];
    wxFileName path(dialog.GetPath());
    bool json = type.json;
    // The extension typed wins over the chosen type: "list.json" is written as JSON even under a
    // CSV type. Any other is kept and added to, so "list.txt" under CSV becomes "list.txt.csv".
    if (path.GetExt().Lower() == "json") {
        json = true;
    } else if (path.GetExt().Lower() == "csv") {
        json = false;
    } else {
        path.SetFullName(path.GetFullName() + (json ? ".json" : ".csv"));
    }
    // Folder and type are remembered only after a successful save. The type is looked up again
    // from what was written: "list.json" under "CSV, only the rows shown" stores "json shown".
    if (SaveList(path.GetFullPath(), type.only_shown, json)) {
        WriteText(SAVE_FOLDER_KEY, path.GetPath());
        WriteText(SAVE_TYPE_KEY, SAVE_TYPES[SaveTypeOf(json, type.only_shown)].stored);
    }
}

bool MainFrame::SaveList(const wxString& path, bool only_shown, bool json) {
    const std::vector<NodeRecord> records = only_shown ? m_nodes.ShownRecords() : m_nodes.AllRecords();
    const std::string text = json ? RecordsAsJson(records) : RecordsAsCsv(records, SpreadsheetCsvStyle());
    const std::string utf8 = path.utf8_string();
    if (const std::error_code error = WriteFileWhole(std::u8string(utf8.begin(), utf8.end()), text)) {
        wxMessageBox(wxString::Format(_("Cannot write \"%s\": %s."), path, wxString::FromUTF8(ErrorText(error))) +
                         "\n" + _("Nothing was saved."),
                     _("Save list as"), wxOK | wxICON_ERROR, this);
        return false;
    }
    const int saved = static_cast<int>(records.size());
    m_status_line->ShowReport(
        wxString::Format(wxPLURAL("Saved %d device to %s", "Saved %d devices to %s", saved), saved, path));
    return true;
}

void MainFrame::OnManual(wxCommandEvent&) { OpenManual(this); }

void MainFrame::OnAbout(wxCommandEvent&) { ShowAboutBox(this); }

}  // namespace plim
