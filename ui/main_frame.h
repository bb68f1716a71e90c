// The main window: the list of answering devices over the node table.
#pragma once

#include <memory>
#include <string>

#include <wx/frame.h>
#include <wx/listctrl.h>

#include "discovery/discovery_thread.h"
#include "model/node_table.h"
#include "ui/node_list_ctrl.h"
#include "ui/property_frame.h"

namespace plim {

class MainFrame : public wxFrame {
public:
    explicit MainFrame(const wxString& title);
    // `send` is what a setup window broadcasts with; `receiver` configures the
    // receiver thread (port, start-up query).
    MainFrame(const wxString& title, TelegramSender send, DiscoveryThread::Options receiver);
    ~MainFrame() override;

    MainFrame(const MainFrame&) = delete;
    MainFrame& operator=(const MainFrame&) = delete;

private:
    void OnTelegram(wxCommandEvent& event);
    void OnNodeActivated(wxListEvent& event);
    void OnEndLabelEdit(wxListEvent& event);
    void OnRowSelected(wxListEvent& event);
    void OnRowDeselected(wxListEvent& event);

    void ShowRows(bool rebuilt, std::size_t rows_on_top);

    NodeListCtrl* m_list = nullptr;
    // Owned by the list, which the library destroys only after the frame's
    // own members, so it outlives every use here.
    NodeTable& m_nodes;
    std::unique_ptr<DiscoveryThread> m_receiver;
    TelegramSender m_send;
    long m_selected_row = -1;

    wxDECLARE_EVENT_TABLE();
};

}  // namespace plim
