// The main window's status line: the selected device's flags in words and
// the network card it answered on, the problems and reports of the search (SearchStatus), and on the right the
// number of devices shown with the time of the last query.
#pragma once

#include <atomic>
#include <cstddef>
#include <ctime>
#include <memory>

#include <wx/statusbr.h>
#include <wx/timer.h>

#include "discovery/discovery_thread.h"
#include "discovery/telegram.h"
#include "model/device_flags.h"
#include "model/node_info.h"
#include "model/search_status.h"

namespace plim {

class StatusLine : public wxStatusBar {
public:
    // `flags` must outlive the status line's last ShowState().
    StatusLine(wxWindow* parent, const DeviceFlags& flags);

    // `options` with the report of the start-up query that WatchReceiver
    // looks at (a report already in them is still made).
    DiscoveryThread::Options Reporting(DiscoveryThread::Options options);
    // Watches how `receiver`, made with Reporting()'s options, starts:
    // listening and its start-up query, or the port taken. Null stops
    // watching (before the receiver goes).
    void WatchReceiver(const DiscoveryThread* receiver);

    // What the window sent: a query, or a set telegram the user agreed to.
    void QuerySent(bool sent);
    void SetTelegramSent(const TelegramBytes& set, bool sent);
    void ForgetSetReport() { m_status.ForgetSetReport(); }
    // Every reply the window takes, before ShowState().
    void ReplyArrived(const TelegramBytes& reply) { m_status.ReplyArrived(reply, SearchStatus::Clock::now()); }
    void SetDropped(std::uint64_t by_system, std::uint64_t by_store) { m_status.SetDropped(by_system, by_store); }

    // Shows the state with `devices` rows shown of `all` (fewer while a
    // filter is on) and the selected row's record (null with none).
    void ShowState(std::size_t devices, std::size_t all, NodeRecord selected);

private:
    void OnTimer(wxTimerEvent& event);
    void WatchAgain();
    void Redraw();

    const DeviceFlags& m_flags;
    SearchStatus m_status;
    const DiscoveryThread* m_receiver = nullptr;
    // Set by the receiver thread once the start-up query went out: 1 sent,
    // 2 sent through no card; 0 before.
    std::shared_ptr<std::atomic<int>> m_startup_query;
    bool m_expects_report = false;
    int m_quiet_polls = 0;
    // When the watched receiver started: its start-up query went out later.
    SearchStatus::Clock::time_point m_receiver_started{};
    std::time_t m_receiver_started_wall = 0;
    wxTimer m_timer;
    std::size_t m_devices = 0;
    std::size_t m_all_devices = 0;
    NodeRecord m_selected;
    int m_summary_width = 0;
};

}  // namespace plim
