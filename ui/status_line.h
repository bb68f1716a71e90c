// The main window's status line, three fields: what happened (a command's
// report, else the search's routine course: "All 40 devices answered"),
// what is known of the selected device, and the number of devices shown
// with the time of the last query. The first two share the room by the
// length of their texts, so that neither is cut while the line is wide
// enough for both. It only shows what it is given. A field whose text is
// cut shows it whole as the line's tooltip.
#pragma once

#include <string>
#include <vector>

#include <wx/statusbr.h>

namespace plim {

class StatusLine : public wxStatusBar {
public:
    explicit StatusLine(wxWindow* parent);

    // The search's course and the selected device's texts (UTF-8), then the
    // summary; the report of a command stays before the device's texts until
    // another device is selected.
    void ShowTexts(const std::vector<std::string>& course, std::vector<std::string> selected_device,
              const std::string& summary);
    // What a command did ("Saved 40 devices to ...").
    void ShowReport(const wxString& report);

private:
    void Redraw();
    // The fields' widths for these texts.
    void FitFields(const wxString& event_text, const wxString& device_text, const wxString& summary_text);
    // The texts of the fields too narrow for them, as the line's tooltip.
    void ShowCutFields();

    std::vector<std::string> m_course;
    std::vector<std::string> m_selected_device;
    std::string m_summary;
    wxString m_report;
    int m_summary_width = 0;
};

}  // namespace plim
