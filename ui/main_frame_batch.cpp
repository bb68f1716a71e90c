// The main window's commands for many devices in one go: a range of
// addresses for the selected devices, a plan from a file, the batch sent
// through the search and its window.
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/translation.h>

#include "model/change_check.h"
#include "model/plan_file.h"
#include "ui/batch_window.h"
#include "ui/main_frame.h"
#include "ui/plan_dialog.h"
#include "ui/settings.h"

namespace plim {
namespace {

constexpr const char* PLAN_FOLDER_KEY = "/MainFrame/plan_folder";

}  // namespace

void MainFrame::OnAssignAddresses(wxCommandEvent&) {
    if (m_batch && m_batch->Sending()) return;
    std::vector<NodeRecord> selection = m_list->SelectedRecords();
    if (selection.empty()) return;
    PlanDialog dialog(this, std::move(selection), m_nodes.AllRecords(), m_search.Cards());
    PreviewAndSend(dialog);
}

void MainFrame::OnApplyPlan(wxCommandEvent&) {
    if (m_batch && m_batch->Sending()) return;
    wxString folder = ReadText(PLAN_FOLDER_KEY);
    if (!wxFileName::DirExists(folder)) folder.clear();
    // TRANSLATORS: file types of the open dialog; the parts after "|" are file patterns, kept as they are.
    wxFileDialog choose(this, _("Apply plan"), folder, wxString(),
                        _("Plans (*.csv, *.json)|*.csv;*.json;*.CSV;*.JSON|All files|*"), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (choose.ShowModal() != wxID_OK) return;
    const wxFileName path(choose.GetPath());
    WriteText(PLAN_FOLDER_KEY, path.GetPath());
    std::string error;
    const std::optional<std::string> bytes = ReadPlanBytes(path.GetFullPath().utf8_string(), error);
    if (!bytes) {
        wxMessageBox(wxString::FromUTF8(error) + "\n" + _("Nothing was sent."), _("Apply plan"), wxOK | wxICON_ERROR,
                     this);
        return;
    }
    // The devices as the list knows them, those that answered earlier too.
    const std::vector<NodeRecord> listed = m_nodes.AllRecords();
    Plan plan = ResolvePlan(ReadPlanFile(*bytes), listed);
    CheckPlan(plan, listed, m_search.Cards());
    PlanDialog dialog(this, path.GetFullName(), std::move(plan));
    PreviewAndSend(dialog);
}

void MainFrame::PreviewAndSend(PlanDialog& dialog) {
    while (dialog.ShowModal() == wxID_OK) {
        if (AskToSend(this, dialog.ThePlan())) {
            StartBatch(dialog.TakePlan());
            return;
        }
    }
}

void MainFrame::StartBatch(Plan plan) {
    m_batch = std::make_unique<Commissioning>(m_search, std::move(plan), Search::Current());
    if (m_batch_window == nullptr) {
        m_batch_window = new BatchWindow(
            this, [this] { return m_batch.get(); }, [this] { CancelBatch(); });
    }
    AdvanceBatch();
    m_batch_window->Follow();
}

void MainFrame::OnBatchDeadline(wxTimerEvent&) { AdvanceBatch(); }

void MainFrame::AdvanceBatch() {
    if (!m_batch) return;
    m_batch->Advance(Search::Current());
    if (const auto next = m_batch->NextDeadline()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*next - Search::Clock::now());
        m_batch_timer.StartOnce(static_cast<int>(std::max<std::int64_t>(left.count(), 1)));
    } else {
        m_batch_timer.Stop();
    }
    // The follow-up's deadlines moved with the telegrams.
    ShowStatus();
}

void MainFrame::CancelBatch() {
    if (!m_batch) return;
    m_batch->Cancel(Search::Current());
    m_batch_timer.Stop();
    ShowStatus();
}

void MainFrame::StopBatch() {
    if (!m_batch) return;
    m_batch->Stop();
    m_batch_timer.Stop();
    if (m_batch_window != nullptr && m_batch_window->IsShown()) m_batch_window->Follow();
}

void MainFrame::OnBatchReport(wxCommandEvent&) {
    if (m_batch && m_batch_window != nullptr) m_batch_window->Follow();
}

}  // namespace plim
