/*
 * Shows how a batch of settings is being sent, then what the devices answered, and saves the rows
 * as CSV. The window pulls its data: Follow and a timer call ShowBatch, which asks the owner's
 * callback for the present batch and takes a new report into m_report. The virtual list copies no
 * rows but reads that member whenever it draws. The timer ticks until everything is settled or
 * there is no batch, also while the window is hidden. Closing normally only hides the window, so
 * sending goes on.
 */
#include "ui/batch_window.h"

#include <chrono>
#include <string>
#include <utility>

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/gauge.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/translation.h>

#include "discovery/address_text.h"
#include "discovery/platform.h"
#include "model/commissioning.h"
#include "model/node_export.h"
#include "ui/settings.h"
#include "ui/text_bytes.h"

namespace plim {
namespace {

// Often enough to watch it go, seldom enough that a thousand rows cost the
// window nothing.
constexpr int UPDATE_MS = 250;
// Above the library's stock ids, so that no standard handling for one of them applies to this
// button.
constexpr int ID_CANCEL_SENDING = wxID_HIGHEST + 1;
constexpr const char* REPORT_FOLDER_KEY = "/MainFrame/report_folder";

wxString Utf8(const std::string& text) { return wxString::FromUTF8(text); }

// "198.18.0.51 "press-9"" of a set telegram or an answer.
wxString Values(const std::optional<TelegramBytes>& telegram) {
    // No telegram gives an empty cell.
    if (!telegram) return {};
    const DiscoveryTelegram shown(*telegram);
    return Utf8(FormatIp(shown.ConfigIp()) + " \"" + VisibleHost(shown.Host()) + "\"");
}

}  // namespace

// A virtual list: the control knows only the number of rows and asks OnGetItemText for each cell
// it draws. The report belongs to the caller and must stay in place as long as the list may draw.
class ReportList : public wxListCtrl {
public:
    explicit ReportList(wxWindow* parent)
        : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                     wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL | wxSUNKEN_BORDER, wxDefaultValidator, "report") {
        InsertColumn(0, _("MAC"), wxLIST_FORMAT_LEFT, FromDIP(150));
        InsertColumn(1, _("Host"), wxLIST_FORMAT_LEFT, FromDIP(120));
        InsertColumn(2, _("State"), wxLIST_FORMAT_LEFT, FromDIP(220));
        InsertColumn(3, _("Sent"), wxLIST_FORMAT_LEFT, FromDIP(200));
        InsertColumn(4, _("Last answer"), wxLIST_FORMAT_LEFT, FromDIP(200));
        InsertColumn(5, _("After"), wxLIST_FORMAT_RIGHT, FromDIP(70));
    }

    void SetReport(const CommissionReport* report) {
        m_report = report;
        // The count alone does not say that texts changed in rows that were there before, hence
        // the Refresh after it.
        SetItemCount(static_cast<long>(report->rows.size()));
        Refresh();
    }

private:
    wxString OnGetItemText(long item, long column) const override {
        // The control's row count may be that of an earlier report, as OnSave replaces the report
        // without passing through SetReport; a row beyond the end is drawn empty.
        if (m_report == nullptr || item < 0 || static_cast<std::size_t>(item) >= m_report->rows.size()) return {};
        const ReportRow& row = m_report->rows[static_cast<std::size_t>(item)];
        switch (column) {
            case 0: return Utf8(FormatMac(row.mac));
            case 1: return ShownBytes(row.host);
            case 2: return Utf8(StateText(row.state));
            case 3: return Values(row.set);
            case 4: return Values(row.answer);
            case 5: {
                if (!row.after) return {};
                // Rounded to milliseconds, then cut to tenths by the whole-number division: 1299
                // ms gives 12 tenths, shown as "1.2 s".
                const auto tenths = std::chrono::round<std::chrono::milliseconds>(*row.after).count() / 100;
                return wxString::Format(_("%lld.%lld s"), static_cast<long long>(tenths / 10),
                                        static_cast<long long>(tenths % 10));
            }
            default: return {};
        }
    }

    const CommissionReport* m_report = nullptr;
};

// `batch` may return null and is asked anew at each look; the window keeps no pointer to a batch
// between calls.
BatchWindow::BatchWindow(wxWindow* parent, std::function<const Commissioning*()> batch, std::function<void()> cancel)
    : wxDialog(parent, wxID_ANY, _("Sending settings"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "batch"),
      m_batch(std::move(batch)),
      m_cancel_sending(std::move(cancel)),
      m_timer(this) {
    const int gap = FromDIP(6);
    auto* column = new wxBoxSizer(wxVERTICAL);
    m_summary = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0, "summary");
    m_summary->SetFont(m_summary->GetFont().Bold());
    column->Add(m_summary, wxSizerFlags().Expand().Border(wxALL, 2 * gap));
    m_gauge = new wxGauge(this, wxID_ANY, 1);
    column->Add(m_gauge, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT, 2 * gap));
    m_list = new ReportList(this);
    column->Add(m_list, wxSizerFlags(1).Expand().Border(wxALL, 2 * gap));

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_cancel = new wxButton(this, ID_CANCEL_SENDING, _("&Cancel sending"));
    m_save = new wxButton(this, wxID_SAVEAS, _(L"Save &report\u2026"));
    auto* close = new wxButton(this, wxID_CLOSE);
    buttons->Add(m_cancel);
    buttons->AddStretchSpacer();
    buttons->Add(m_save);
    buttons->AddSpacer(gap);
    buttons->Add(close);
    column->Add(buttons, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM, 2 * gap));
    SetSizer(column);
    // Escape and the close box only hide it: Cancel sending is a button of
    // its own, never pressed by leaving.
    SetEscapeId(wxID_CLOSE);
    SetInitialSize(FromDIP(wxSize(1000, 480)));

    // Shows the new state at once instead of at the next tick of the timer.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        m_cancel_sending();
        ShowBatch();
    }, ID_CANCEL_SENDING);
    Bind(wxEVT_BUTTON, &BatchWindow::OnSave, this, wxID_SAVEAS);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Hide(); }, wxID_CLOSE);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        // A close that cannot be refused goes on to the library's handler. Any other ends here, so
        // the window survives and Follow can show it again.
        if (!event.CanVeto()) {
            event.Skip();
            return;
        }
        Hide();
    });
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ShowBatch(); }, m_timer.GetId());
}

// Filled before it is shown, so that no earlier batch flashes up. It is centred only when it was
// hidden: a window the user has moved stays where it is.
void BatchWindow::Follow() {
    ShowBatch();
    if (!IsShown()) {
        CentreOnParent();
        Show();
    }
    Raise();
}

void BatchWindow::ShowBatch() {
    // Without a batch the last report stays on view and the ticking ends.
    const Commissioning* batch = m_batch();
    if (batch == nullptr) {
        m_timer.Stop();
        return;
    }
    // One report a look: a thousand devices cost well under a millisecond.
    m_report = batch->Report();
    // The pointer is the same each time but the rows behind it are new, so the list must be told
    // at every look.
    m_list->SetReport(&m_report);
    const BatchSender::Counts& sent = batch->Sender().Count();
    const bool sending = batch->Sending();
    // There are three phases: sending, following (all sent, some rows still waiting) and settled.
    // Title, gauge and timer below depend on them.
    const bool settled = !sending && m_report.Count(ReportRow::State::WAITING) == 0;
    // SetLabelText shows an ampersand as it is, where SetLabel would take it for a mnemonic.
    m_summary->SetLabelText(Utf8(sending ? batch->Sender().ProgressText() : ReportSummary(m_report)));
    // While sending: how many went; then how many are settled.
    const int total = static_cast<int>(std::max<std::size_t>(sent.total, 1));
    const std::size_t waiting = m_report.Count(ReportRow::State::WAITING);
    // With 10 devices, 7 sent and 1 failed, the gauge shows 8 while sending; once sending has
    // ended with 3 waiting it shows 7, so it may step back between the phases. The inner minimum
    // keeps the unsigned subtraction from wrapping.
    const int done = static_cast<int>(sending ? sent.sent + sent.failed : sent.total - std::min(sent.total, waiting));
    if (m_gauge->GetRange() != total) m_gauge->SetRange(total);
    // An empty batch has the range 1 and the value 0: the range is never zero and the value never
    // beyond it.
    m_gauge->SetValue(std::min(done, total));
    SetTitle(sending ? _("Sending settings") : settled ? _("Report of the batch") : _("Following the devices"));
    m_cancel->Enable(sending);
    Layout();
    if (settled) {
        m_timer.Stop();
    } else if (!m_timer.IsRunning()) {
        m_timer.Start(UPDATE_MS);
    }
}

wxString BatchWindow::Summary() const { return m_summary->GetLabelText(); }

wxListCtrl* BatchWindow::Report() const { return m_list; }

void BatchWindow::OnSave(wxCommandEvent&) {
    wxString folder = ReadText(REPORT_FOLDER_KEY);
    // The remembered folder may have been removed since; an empty one leaves the choice to the
    // dialog.
    if (!wxFileName::DirExists(folder)) folder.clear();
    wxFileDialog dialog(this, _("Save report"), folder, "report.csv", _("CSV (*.csv)|*.csv"),
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK) return;
    wxFileName path(dialog.GetPath());
    // The ending is added, not exchanged: "report.txt" becomes "report.txt.csv", while
    // "report.CSV" stays as it is.
    if (path.GetExt().Lower() != "csv") path.SetFullName(path.GetFullName() + ".csv");
    // Taken after the dialog, which may have been open for long, so the file has the latest
    // answers. Without a batch the report last shown is written.
    if (const Commissioning* batch = m_batch()) m_report = batch->Report();
    const std::string text = ReportAsCsv(m_report, SpreadsheetCsvStyle());
    // The path goes on as UTF-8 marked as such by its type, so that letters outside ASCII do not
    // depend on the system's code page.
    const std::string utf8 = path.GetFullPath().utf8_string();
    if (const std::error_code error = WriteFileWhole(std::u8string(utf8.begin(), utf8.end()), text)) {
        wxMessageBox(wxString::Format(_("Cannot write \"%s\": %s."), path.GetFullPath(), Utf8(ErrorText(error))) + "\n" +
                         _("Nothing was saved."),
                     _("Save report"), wxOK | wxICON_ERROR, this);
        return;
    }
    // Reached only after a successful write, so a folder that could not be written to is not
    // remembered.
    WriteText(REPORT_FOLDER_KEY, path.GetPath());
}

}  // namespace plim
