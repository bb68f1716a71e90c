// The main window: the list of answering devices over the node table.
#pragma once

#include <functional>
#include <memory>

#include <wx/frame.h>
#include <wx/listctrl.h>

#include "discovery/discovery_thread.h"
#include "discovery/pending_replies.h"
#include "discovery/transport.h"
#include "model/device_flags.h"
#include "model/node_list.h"
#include "ui/node_list_ctrl.h"
#include "ui/property_frame.h"
#include "ui/status_line.h"
#include "ui/telegram_event.h"

class wxContextMenuEvent;
class wxUpdateUIEvent;

namespace plim {

// F5: empties the rows and starts a new search, as closing a setup window
// does (without emptying the rows); a search asks again by itself while
// answers to its queries are lost.
inline constexpr int ID_SEARCH_AGAIN = wxID_REFRESH;

class MainFrame : public wxFrame {
public:
    explicit MainFrame(const wxString& title);
    // `send` is how F5 and the setup windows reach the devices (by default
    // NetworkSender()); `receiver` configures the receiver thread (port,
    // start-up query, buffer).
    MainFrame(const wxString& title, DeviceSender send, DiscoveryThread::Options receiver);
    ~MainFrame() override;

    MainFrame(const MainFrame&) = delete;
    MainFrame& operator=(const MainFrame&) = delete;

    // Replies lost since the last query: dropped by the system (socket buffer
    // full) or refused by the receiver's full store.
    DropCounts ReceiveDrops() const { return m_receiver->Pending()->Drops(); }

private:
    void OnTelegram(TelegramEvent& event);
    // What the receiver had waiting: replies into the rows, the start report
    // and the drop count to the status line.
    void TakeNews(ReceiverNews news);
    // At each of the search's deadlines: what waits in the receiver's store
    // counts first, then the query that is due goes out.
    void OnStatusDeadline();
    // What a setup window sends with: its closing query starts a new search;
    // the window is told how each went while it is there.
    DeviceSender SetupSender();
    void OnNodeActivated(wxListEvent& event);
    void OnSearchAgain(wxCommandEvent& event);

    void StartReceiver();
    // A query: the drop counts start again; a new search or a repeat counts
    // the devices that answer from now on.
    SendResult SendQuery(SearchStatus::Query query);
    void ShowStatus();

    void EmptyRows();

    // Menus, copying, the web page, finding and saving: in
    // main_frame_rows.cpp.
    void BuildRowCommands();
    void OnSetup(wxCommandEvent& event);
    void OnOpenWebPage(wxCommandEvent& event);
    void OnCopy(wxCommandEvent& event);
    void OnFind(wxCommandEvent& event);
    void OnSaveAs(wxCommandEvent& event);
    void OnManual(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnSortBy(wxCommandEvent& event);
    // The View menu's Sort by marks the rows' order.
    void ShowSortChoice();
    void OnNeedsRow(wxUpdateUIEvent& event);
    void OnRowMenu(wxContextMenuEvent& event);
    void OpenSetup(long row);
    // Writes the file and says so in the status line; false (after saying
    // why) when nothing was written.
    bool SaveList(const wxString& path, bool only_shown, bool json);

    NodeListCtrl* m_list = nullptr;
    // Owned by the list, which the library destroys only after the frame's
    // own members, so it outlives every use here.
    NodeList& m_nodes;
    std::unique_ptr<DiscoveryThread> m_receiver;
    // It said that it could not listen: F5 starts another.
    bool m_receiver_failed = false;
    std::vector<ReceivedReply> m_replies;  // the last batch taken, handed back at the next
    // Where the search's last query came in the arrival order.
    std::uint64_t m_search_mark = 0;
    DiscoveryThread::Options m_receiver_options;
    DeviceSender m_send;
    DeviceFlags m_flags;
    StatusLine* m_status_line = nullptr;
    class FindBar* m_find_bar = nullptr;
    class MessageBar* m_message_bar = nullptr;
};

}  // namespace plim
