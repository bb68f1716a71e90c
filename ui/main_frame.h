// The main window: the list of answering devices over the node table.
#pragma once

#include <functional>
#include <memory>

#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/timer.h>

#include "discovery/discovery_thread.h"
#include "discovery/pending_replies.h"
#include "discovery/transport.h"
#include "model/commissioning.h"
#include "model/node_list.h"
#include "model/search.h"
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
    void OnSearchDeadline(wxTimerEvent& event);
    // Shows what the search's last step changed, and sets the timer to its
    // next deadline.
    void ShowChanges(const Search::Changes& changes);
    // What a setup window sends with: its closing query starts a new search,
    // its set telegram goes through the search, which follows the device.
    DeviceSender SetupSender();
    // What a setup window checks its change against: the listed devices,
    // the cards, the answers of its device's MAC.
    SetupContext SetupContextOf();
    void OnNodeActivated(wxListEvent& event);
    void OnSearchAgain(wxCommandEvent& event);

    void StartReceiver();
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
    void OnNeedsSelection(wxUpdateUIEvent& event);
    void OnRowMenu(wxContextMenuEvent& event);
    void OnSelectAll(wxCommandEvent& event);
    void OpenSetup(long row);
    // Writes the file and says so in the status line; false (after saying
    // why) when nothing was written.
    bool SaveList(const wxString& path, bool only_shown, bool json);

    // Many devices in one go: in main_frame_batch.cpp.
    void OnAssignAddresses(wxCommandEvent& event);
    void OnApplyPlan(wxCommandEvent& event);
    void OnBatchReport(wxCommandEvent& event);
    // Shows `dialog` until the plan is sent (Send…, then Yes to the one
    // question) or the user leaves it; No goes back to it as it was.
    void PreviewAndSend(class PlanDialog& dialog);
    // Sends `plan` through the search, paced, and follows every device.
    void StartBatch(Plan plan);
    void OnBatchDeadline(wxTimerEvent& event);
    void AdvanceBatch();
    void CancelBatch();
    // The rows are emptied: the search follows no device any more, so the
    // batch stops and keeps what it knew.
    void StopBatch();

    NodeListCtrl* m_list = nullptr;
    // Owned by the list, which the library destroys only after the frame's
    // own members, so it outlives every use here.
    NodeList& m_nodes;
    Search m_search;
    wxTimer m_search_timer;
    // After the search, which it sends through, and gone before it.
    std::unique_ptr<Commissioning> m_batch;
    wxTimer m_batch_timer;
    class BatchWindow* m_batch_window = nullptr;
    std::unique_ptr<DiscoveryThread> m_receiver;
    DiscoveryThread::Options m_receiver_options;
    StatusLine* m_status_line = nullptr;
    class FindBar* m_find_bar = nullptr;
    class MessageBar* m_message_bar = nullptr;
};

}  // namespace plim
