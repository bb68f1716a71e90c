#include "ui/status_line.h"

#include <algorithm>
#include <ctime>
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

// The model's texts are UTF-8; a program name read from /proc need not be,
// and is then shown byte for byte.
wxString Shown(const std::string& text) {
    const wxString utf8 = wxString::FromUTF8(text);
    return utf8.empty() && !text.empty() ? BytesToText(text) : utf8;
}

}  // namespace

StatusLine::StatusLine(wxWindow* parent, std::function<void()> at_deadline)
    // Cut in the middle, a saved file's path keeps its name. The library's
    // own tips for cut fields need the pointer to stay still over the field;
    // the line's tooltip (ShowCutFields) also serves the keyboard's and a
    // screen reader's look at it.
    : wxStatusBar(parent, wxID_ANY, wxSTB_SIZEGRIP | wxSTB_ELLIPSIZE_MIDDLE | wxFULL_REPAINT_ON_RESIZE, "status"),
      m_at_deadline(std::move(at_deadline)),
      m_timer(this) {
    const int widths[] = {-1, 1};
    SetFieldsCount(2, widths);
    Bind(wxEVT_TIMER, &StatusLine::OnTimer, this);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        ShowCutFields();
    });
    Redraw();
}

void StatusLine::ReceiverStarting() {
    m_status.ReceiverStarting();
    Redraw();
}

void StatusLine::ReceiverStarted(const ReceiverStart& start) {
    m_status.ReceiverStarted(start, SearchStatus::Clock::now(), std::time(nullptr));
    WatchAgain();
    Redraw();
}

void StatusLine::QuerySent(const SendResult& result, SearchStatus::Query query) {
    m_status.QuerySent(result.outcome, query, SearchStatus::Clock::now(), std::time(nullptr));
    WatchAgain();
    Redraw();
}

void StatusLine::ForgetSetReport() {
    m_status.ForgetSetReport();
    WatchAgain();
}

void StatusLine::Heard(std::size_t replies, const DropCounts& lost, std::size_t answered, std::size_t known) {
    m_status.Heard(replies, lost, answered, known, SearchStatus::Clock::now());
    WatchAgain();
}

void StatusLine::SetTelegramSent(const TelegramBytes& set, const SendResult& result) {
    m_status.SetTelegramSent(set, result.Sent(), SearchStatus::Clock::now());
    WatchAgain();
    Redraw();
}

void StatusLine::ShowState(std::size_t devices, std::size_t all, std::vector<std::string> selected_device) {
    m_devices = devices;
    m_all_devices = all;
    if (selected_device != m_selected_device) m_report.clear();
    m_selected_device = std::move(selected_device);
    Redraw();
}

void StatusLine::ShowReport(const wxString& report) {
    m_report = report;
    Redraw();
}

void StatusLine::OnTimer(wxTimerEvent&) {
    if (m_at_deadline) {
        m_at_deadline();
    } else {
        Advance();
    }
}

std::optional<SearchStatus::Query> StatusLine::Advance() {
    m_status.Advance(SearchStatus::Clock::now());
    WatchAgain();
    Redraw();
    return m_status.DueQuery();
}

void StatusLine::WatchAgain() {
    const auto deadline = m_status.NextDeadline();
    if (!deadline) {
        m_timer.Stop();
        return;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - SearchStatus::Clock::now());
    m_timer.StartOnce(static_cast<int>(std::max<std::int64_t>(left.count(), 1)));
}

void StatusLine::Redraw() {
    // The search's course in the line, what the user should read in the bar.
    wxString message = m_report;
    const auto add = [&message](const std::string& text) {
        message += (message.empty() ? wxString() : wxString::FromUTF8(" · ")) + Shown(text);
    };
    std::vector<StatusMessage> for_bar;
    for (StatusMessage& said : m_status.Messages()) {
        if (said.routine) {
            add(said.text);
        } else {
            for_bar.push_back(std::move(said));
        }
    }
    if (m_show_messages) m_show_messages(for_bar);
    for (const std::string& text : m_selected_device) add(text);

    if (GetStatusText(MESSAGE_FIELD) != message) SetStatusText(message, MESSAGE_FIELD);
    const wxString summary = Shown(m_status.Summary(m_devices, m_all_devices));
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
