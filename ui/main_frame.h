// The main window: the list of answering devices over the node table.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <wx/frame.h>
#include <wx/listctrl.h>

#include "discovery/discovery_thread.h"
#include "discovery/pending_replies.h"
#include "discovery/transport.h"
#include "model/device_flags.h"
#include "model/node_table.h"
#include "model/row_view.h"
#include "ui/node_list_ctrl.h"
#include "ui/property_frame.h"
#include "ui/status_line.h"
#include "ui/telegram_event.h"

class wxContextMenuEvent;
class wxUpdateUIEvent;

namespace plim {

// F5: empties the rows and sends one query, as closing a setup window does.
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
    // What a setup window sends with: its queries restart the drop counts;
    // the window is told how each went while it is there.
    DeviceSender SetupSender();
    void OnNodeActivated(wxListEvent& event);
    void OnEndLabelEdit(wxListEvent& event);
    void OnRowSelected(wxListEvent& event);
    void OnRowDeselected(wxListEvent& event);
    void OnSearchAgain(wxCommandEvent& event);

    void StartReceiver();
    // F5's query: the drop counts start again, the status line is told.
    void SendQuery();
    void ReportQuery(const SendResult& result);
    void ShowStatus();

    void ShowRows(bool rebuilt);
    void EmptyRows();

    // Menus, copying, the web page, sorting, finding and saving: in
    // main_frame_rows.cpp.
    void BuildRowCommands();
    // True when the store took the sort (the window, as with its placement,
    // doesn't look).
    bool WriteRowOrder() const;
    void OnSetup(wxCommandEvent& event);
    void OnOpenWebPage(wxCommandEvent& event);
    void OnCopy(wxCommandEvent& event);
    void OnFind(wxCommandEvent& event);
    void OnSaveAs(wxCommandEvent& event);
    void OnManual(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnNeedsRow(wxUpdateUIEvent& event);
    void OnColumnClick(wxListEvent& event);
    void OnRowMenu(wxContextMenuEvent& event);
    void OnFindText(const wxString& text);
    void ShowOrder(RowOrder order);
    void ShowView();
    // The selected row, -1 without one.
    long SelectedRow() const;
    // Puts the selection on the selected device's row, or clears it when the
    // device has no row shown.
    void SelectDevice();
    void OpenSetup(long row);
    void SaveList(const wxString& path, bool only_shown, bool json);

    NodeListCtrl* m_list = nullptr;
    // Owned by the list, which the library destroys only after the frame's
    // own members, so it outlives every use here.
    NodeTable& m_nodes;
    RowView& m_view;
    std::unique_ptr<DiscoveryThread> m_receiver;
    // It said that it could not listen: F5 starts another.
    bool m_receiver_failed = false;
    std::vector<ReceivedReply> m_replies;  // the last batch taken, handed back at the next
    DiscoveryThread::Options m_receiver_options;
    DeviceSender m_send;
    DeviceFlags m_flags;
    StatusLine* m_status_line = nullptr;
    // The device whose row is selected, by MAC text; rows move under it.
    std::string m_selected_mac;
    // The row the list shows selected (it doesn't say without a scan).
    long m_highlighted_row = -1;
    bool m_selecting = false;  // selection changes of the program's own
    class FindBar* m_find_bar = nullptr;

    wxDECLARE_EVENT_TABLE();
};

}  // namespace plim
