#include "ui/status_line.h"

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "discovery/port_owner.h"
#include "discovery/transport.h"
#include "model/translatable.h"
#include "ui/text_bytes.h"

namespace plim {
namespace {

constexpr int MESSAGE_FIELD = 0;
constexpr int SUMMARY_FIELD = 1;
// Room around the summary's text inside its field, the size grip's included.
constexpr int SUMMARY_PADDING = 40;
// How often a starting receiver is looked at: it binds within milliseconds.
constexpr int RECEIVER_POLL_MS = 20;
// A receiver that sends no start-up query and has not ended after this many
// looks is listening: a failed bind ends it at once.
constexpr int QUIET_POLLS = 50;
constexpr int STARTUP_SENT = 1;
constexpr int STARTUP_NOT_SENT = 2;

// The model's texts are UTF-8; a program name read from /proc need not be,
// and is then shown byte for byte.
wxString Shown(const std::string& text) {
    const wxString utf8 = wxString::FromUTF8(text);
    return utf8.empty() && !text.empty() ? BytesToText(text) : utf8;
}

SearchStatus::Query QueryResult(bool sent) {
    if (sent) return SearchStatus::Query::SENT;
    return ListBroadcastInterfaces().empty() ? SearchStatus::Query::NO_CARD : SearchStatus::Query::SEND_FAILED;
}

}  // namespace

StatusLine::StatusLine(wxWindow* parent, const DeviceFlags& flags)
    : wxStatusBar(parent, wxID_ANY, wxSTB_DEFAULT_STYLE, "status"), m_flags(flags), m_timer(this) {
    const int widths[] = {-1, 1};
    SetFieldsCount(2, widths);
    Bind(wxEVT_TIMER, &StatusLine::OnTimer, this);
    Redraw();
}

DiscoveryThread::Options StatusLine::Reporting(DiscoveryThread::Options options) {
    m_startup_query = std::make_shared<std::atomic<int>>(0);
    m_expects_report = options.send_startup_query;
    options.startup_query_sent = [report = m_startup_query, earlier = options.startup_query_sent](bool sent) {
        report->store(sent ? STARTUP_SENT : STARTUP_NOT_SENT);
        if (earlier) earlier(sent);
    };
    return options;
}

void StatusLine::WatchReceiver(const DiscoveryThread* receiver) {
    m_receiver = receiver;
    m_quiet_polls = 0;
    if (receiver == nullptr) {
        m_timer.Stop();
        return;
    }
    m_status.SetReceiver(SearchStatus::Receiver::STARTING);
    m_receiver_started = SearchStatus::Clock::now();
    m_receiver_started_wall = std::time(nullptr);
    WatchAgain();
}

void StatusLine::QuerySent(bool sent) {
    m_status.QuerySent(QueryResult(sent), SearchStatus::Clock::now(), std::time(nullptr));
    WatchAgain();
    Redraw();
}

void StatusLine::SetTelegramSent(const TelegramBytes& set, bool sent) {
    m_status.SetTelegramSent(set, sent, SearchStatus::Clock::now());
    WatchAgain();
    Redraw();
}

void StatusLine::ShowState(std::size_t devices, std::size_t all, NodeRecord selected) {
    m_devices = devices;
    m_all_devices = all;
    m_selected = std::move(selected);
    Redraw();
}

void StatusLine::OnTimer(wxTimerEvent&) {
    if (m_receiver != nullptr) {
        const int outcome = m_startup_query ? m_startup_query->load() : 0;
        if (outcome != 0 || (!m_expects_report && !m_receiver->HasEnded() && ++m_quiet_polls > QUIET_POLLS)) {
            m_status.SetReceiver(SearchStatus::Receiver::LISTENING);
            if (outcome != 0) {
                m_status.QuerySent(QueryResult(outcome == STARTUP_SENT), m_receiver_started,
                                   m_receiver_started_wall);
            }
            m_receiver = nullptr;
        } else if (m_receiver->HasEnded()) {
            // It could not bind: name whoever holds the port, if anyone does.
            const PortOwner owner = FindUdpPortOwner(DISCOVERY_PORT);
            if (owner.held) {
                m_status.SetReceiver(SearchStatus::Receiver::PORT_TAKEN,
                                     owner.program.empty()
                                         ? std::string()
                                         : FilledIn(TranslatedNow("%s (process %s)"),
                                                    {owner.program, std::to_string(owner.pid)}));
            } else {
                m_status.SetReceiver(SearchStatus::Receiver::CANNOT_LISTEN);
            }
            m_receiver = nullptr;
        }
    }
    m_status.Advance(SearchStatus::Clock::now());
    WatchAgain();
    Redraw();
}

void StatusLine::WatchAgain() {
    int wait_ms = -1;
    if (m_receiver != nullptr) {
        wait_ms = RECEIVER_POLL_MS;
    } else if (const auto deadline = m_status.NextDeadline()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - SearchStatus::Clock::now());
        wait_ms = static_cast<int>(std::max<std::int64_t>(left.count(), 1));
    }
    if (wait_ms < 0) {
        m_timer.Stop();
    } else {
        m_timer.StartOnce(wait_ms);
    }
}

void StatusLine::Redraw() {
    std::vector<std::string> texts;
    if (m_selected) {
        texts = m_flags.Explain(m_selected->telegram);
        const std::string card = m_selected->InterfaceName();
        if (!card.empty()) texts.push_back(FilledIn(TranslatedNow("Answered on %s"), {card}));
    }
    for (std::string& text : m_status.Messages()) texts.push_back(std::move(text));
    wxString message;
    for (const std::string& text : texts) message += (message.empty() ? wxString() : wxString::FromUTF8(" · ")) + Shown(text);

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
}

}  // namespace plim
