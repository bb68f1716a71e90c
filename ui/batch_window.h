// The window of a batch of set telegrams, from the question's Yes on: while
// they go out, how many went and Cancel sending (the rest stays unsent;
// those sent are still followed); then what became of each device,
// confirmed, not confirmed (it answered with other values), no answer, not
// sent, each named, with Save report… (CSV as the spreadsheet of the
// user's locale opens it). Beside the main window, not over it: the main
// window goes on working, and the status line says the same progress.
// Closing it only hides it; Devices, Report of the last batch… shows it
// again.
#pragma once

#include <functional>
#include <vector>

#include <wx/dialog.h>
#include <wx/timer.h>

#include "model/commission_report.h"

class wxButton;
class wxGauge;
class wxListCtrl;
class wxStaticText;

namespace plim {

class Commissioning;

class BatchWindow : public wxDialog {
public:
    // `batch` gives the batch shown (none once it is gone); `cancel` stops
    // its sending.
    BatchWindow(wxWindow* parent, std::function<const Commissioning*()> batch, std::function<void()> cancel);

    // Shows the batch as it stands, and follows it until it is settled.
    void Follow();

    // What the window says now, for a look from outside.
    wxString Summary() const;
    wxListCtrl* Report() const;
    wxButton* CancelButton() const { return m_cancel; }

private:
    // Shows the batch as it stands now.
    void ShowBatch();
    void OnSave(wxCommandEvent& event);

    std::function<const Commissioning*()> m_batch;
    std::function<void()> m_cancel_sending;
    wxTimer m_timer;
    CommissionReport m_report;
    wxStaticText* m_summary = nullptr;
    wxGauge* m_gauge = nullptr;
    class ReportList* m_list = nullptr;
    wxButton* m_cancel = nullptr;
    wxButton* m_save = nullptr;
};

}  // namespace plim
