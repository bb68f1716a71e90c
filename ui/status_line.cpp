#include "ui/status_line.h"

#include <utility>

#include "ui/text_bytes.h"

namespace plim {
namespace {

constexpr int MESSAGE_FIELD = 0;
constexpr int SUMMARY_FIELD = 1;
// Room around the summary's text inside its field, the size grip's included.
constexpr int SUMMARY_PADDING = 40;
// What the library leaves free on each side of a field's text.
constexpr int FIELD_TEXT_MARGIN = 2;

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
    const int widths[] = {-1, 1};
    SetFieldsCount(2, widths);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        ShowCutFields();
    });
    Redraw();
}

void StatusLine::Show(const std::vector<std::string>& course, std::vector<std::string> selected_device,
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
    wxString message = m_report;
    const auto add = [&message](const std::string& text) {
        message += (message.empty() ? wxString() : wxString::FromUTF8(" · ")) + Shown(text);
    };
    for (const std::string& text : m_course) add(text);
    for (const std::string& text : m_selected_device) add(text);

    if (GetStatusText(MESSAGE_FIELD) != message) SetStatusText(message, MESSAGE_FIELD);
    const wxString summary = Shown(m_summary);
    if (GetStatusText(SUMMARY_FIELD) != summary) {
        // Only ever wider, so that the messages don't shift with each count.
        const int width = GetTextExtent(summary).GetWidth() + SUMMARY_PADDING;
        if (width > m_summary_width) {
            m_summary_width = width;
            const int widths[] = {-1, width};
            SetStatusWidths(2, widths);
        }
        SetStatusText(summary, SUMMARY_FIELD);
    }
    ShowCutFields();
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
