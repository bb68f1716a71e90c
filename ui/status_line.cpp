#include "ui/status_line.h"

#include <algorithm>
#include <utility>

#include "ui/text_bytes.h"

namespace plim {
namespace {

constexpr int EVENT_FIELD = 0;
constexpr int DEVICE_FIELD = 1;
constexpr int SUMMARY_FIELD = 2;
constexpr int FIELDS = 3;
// Room around the summary's text inside its field, the size grip's included.
constexpr int SUMMARY_PADDING = 40;
// What the library leaves free on each side of a field's text, and between
// two fields.
constexpr int FIELD_TEXT_MARGIN = 2;
constexpr int FIELD_SPACING = 8;
constexpr int MINIMUM_FIELD = 40;
// An empty field keeps room for its borders and the gap to the next: a
// narrower one has none left to draw in.
constexpr int EMPTY_FIELD = 24;

// The model's texts are UTF-8; a program name read from the system need not
// be, and is then shown byte for byte.
wxString Shown(const std::string& text) {
    const wxString utf8 = wxString::FromUTF8(text);
    return utf8.empty() && !text.empty() ? BytesToText(text) : utf8;
}

}  // namespace

StatusLine::StatusLine(wxWindow* parent)
    // Cut in the middle, a saved file's path keeps its name. The library's
    // own tips for cut fields need the pointer to stay still over the field;
    // the line's tooltip (ShowCutFields) also serves the keyboard's and a
    // screen reader's look at it.
    : wxStatusBar(parent, wxID_ANY, wxSTB_SIZEGRIP | wxSTB_ELLIPSIZE_MIDDLE | wxFULL_REPAINT_ON_RESIZE, "status") {
    const int widths[] = {-1, -1, 1};
    SetFieldsCount(FIELDS, widths);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        FitFields(GetStatusText(EVENT_FIELD), GetStatusText(DEVICE_FIELD), GetStatusText(SUMMARY_FIELD));
        ShowCutFields();
    });
    Redraw();
}

void StatusLine::ShowTexts(const std::vector<std::string>& course, std::vector<std::string> selected_device,
                      const std::string& summary) {
    if (selected_device != m_selected_device) m_report.clear();
    m_course = course;
    m_selected_device = std::move(selected_device);
    m_summary = summary;
    Redraw();
}

void StatusLine::ShowReport(const wxString& report) {
    m_report = report;
    Redraw();
}

void StatusLine::Redraw() {
    const auto joined = [](const std::vector<std::string>& texts) {
        wxString line;
        for (const std::string& text : texts) line += (line.empty() ? wxString() : wxString::FromUTF8(" · ")) + Shown(text);
        return line;
    };
    const wxString event = m_report.empty() ? joined(m_course) : m_report;
    const wxString device = joined(m_selected_device);
    const wxString summary = Shown(m_summary);
    if (GetStatusText(EVENT_FIELD) == event && GetStatusText(DEVICE_FIELD) == device &&
        GetStatusText(SUMMARY_FIELD) == summary) {
        return;
    }
    // The fields first: a text is drawn into its field as it is set.
    FitFields(event, device, summary);
    SetStatusText(event, EVENT_FIELD);
    SetStatusText(device, DEVICE_FIELD);
    SetStatusText(summary, SUMMARY_FIELD);
    ShowCutFields();
}

void StatusLine::FitFields(const wxString& event_text, const wxString& device_text, const wxString& summary_text) {
    // Only ever wider, so that the texts beside it don't shift with each count.
    m_summary_width = std::max(m_summary_width, GetTextExtent(summary_text).GetWidth() + SUMMARY_PADDING);
    // The other two share what is left in proportion to their texts: each
    // gets at least its text's width whenever both fit.
    const auto needed = [this](const wxString& text) {
        return text.empty() ? 0 : GetTextExtent(text).GetWidth() + 2 * FIELD_TEXT_MARGIN + FIELD_SPACING;
    };
    const int event = needed(event_text);
    const int device = needed(device_text);
    const int room = std::max(0, GetClientSize().GetWidth() - m_summary_width);
    int event_width = event;
    if (event + device > room) {
        event_width = event + device > 0 ? static_cast<int>(static_cast<long long>(room) * event / (event + device)) : 0;
    }
    // Never so narrow that nothing of a text shows, and room left for the
    // device's field, which takes the rest.
    const auto least = [](int text) { return text > 0 ? MINIMUM_FIELD : EMPTY_FIELD; };
    event_width = std::max(least(event), std::min(event_width, room - least(device)));
    const int widths[] = {event_width, -1, m_summary_width};
    SetStatusWidths(FIELDS, widths);
}

void StatusLine::ShowCutFields() {
    wxString cut;
    for (int field = 0; field < GetFieldsCount(); ++field) {
        const wxString text = GetStatusText(field);
        wxRect rect;
        if (text.empty() || !GetFieldRect(field, rect)) continue;
        if (GetTextExtent(text).GetWidth() > rect.GetWidth() - 2 * FIELD_TEXT_MARGIN) {
            cut += (cut.empty() ? wxString() : wxString("\n")) + text;
        }
    }
    if (GetToolTipText() != cut) {
        if (cut.empty()) {
            UnsetToolTip();
        } else {
            SetToolTip(cut);
        }
    }
}

}  // namespace plim
