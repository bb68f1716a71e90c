// The main window's status line: the search's course, what is known of the
// selected device, and on the right the number of devices shown with the
// time of the last query. It keeps the state of the search (SearchStatus)
// and hands its problems and reports on as they change, for the message
// bar. A field whose text is cut
// shows it whole as the line's tooltip. It keeps the search's clock: at each
// of its deadlines it calls the window back, which takes what the receiver
// has waiting, lets the time pass (Advance) and sends the query that is due.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <wx/statusbr.h>
#include <wx/timer.h>

#include "discovery/pending_replies.h"
#include "discovery/telegram.h"
#include "discovery/transport.h"
#include "model/search_status.h"

namespace plim {

class StatusLine : public wxStatusBar {
public:
    StatusLine(wxWindow* parent, std::function<void()> at_deadline);

    // `show` hears the search's messages whenever they may have changed.
    void ShowMessagesIn(std::function<void(const std::vector<StatusMessage>&)> show) { m_show_messages = std::move(show); }

    // A new receiver is starting, and how it started once it says so.
    void ReceiverStarting();
    void ReceiverStarted(const ReceiverStart& start);
    // What the window sent: a query, or a set telegram the user agreed to.
    void QuerySent(const SendResult& result, SearchStatus::Query query);
    void SetTelegramSent(const TelegramBytes& set, const SendResult& result);
    void ForgetSetReport();
    // Every reply the window takes, then what the batch brought (see
    // SearchStatus::Heard), before ShowState().
    void ReplyArrived(const TelegramBytes& reply) { m_status.ReplyArrived(reply, SearchStatus::Clock::now()); }
    void Heard(std::size_t replies, const DropCounts& lost, std::size_t answered, std::size_t known);

    // Lets the time pass; the query the window should send now, if any.
    std::optional<SearchStatus::Query> Advance();

    // Shows the state with `devices` rows shown of `all` (fewer while a
    // filter is on) and what is known of the selected device, one text each
    // (none without a selection).
    void ShowState(std::size_t devices, std::size_t all, std::vector<std::string> selected_device);
    // What a command did ("Saved 40 devices to ..."), before the selected
    // device's texts until another device is selected.
    void ShowReport(const wxString& report);

private:
    void OnTimer(wxTimerEvent& event);
    void WatchAgain();
    void Redraw();
    // The texts of the fields too narrow for them, as the line's tooltip.
    void ShowCutFields();

    SearchStatus m_status;
    std::function<void(const std::vector<StatusMessage>&)> m_show_messages;
    std::function<void()> m_at_deadline;
    wxTimer m_timer;
    std::size_t m_devices = 0;
    std::size_t m_all_devices = 0;
    std::vector<std::string> m_selected_device;
    wxString m_report;
    int m_summary_width = 0;
};

}  // namespace plim
