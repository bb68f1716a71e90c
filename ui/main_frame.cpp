#include "ui/main_frame.h"

#include <utility>

#include <wx/icon.h>
#include <wx/wupdlock.h>

#include "discovery/transport.h"
#include "ui/settings.h"
#include "ui/telegram_event.h"
#include "ui/text_bytes.h"

#include "plimdisc.xpm"

namespace plim {
namespace {

constexpr const char* SETTINGS_GROUP = "/MainFrame";
constexpr const char* HEADINGS[NODE_COLUMNS] = {"MAC", "IP", "Mask", "Gate", "Host"};
constexpr int START_WIDTH = 100;

bool SendToDevices(const TelegramBytes* telegram, unsigned interface_index) {
    return telegram != nullptr ? SendTelegramThrough(*telegram, interface_index) : SendTelegram(nullptr);
}

}  // namespace

wxBEGIN_EVENT_TABLE(MainFrame, wxFrame)
    EVT_LIST_ITEM_ACTIVATED(ID_NODE_LIST, MainFrame::OnNodeActivated)
    EVT_LIST_END_LABEL_EDIT(ID_NODE_LIST, MainFrame::OnEndLabelEdit)
    EVT_LIST_ITEM_SELECTED(ID_NODE_LIST, MainFrame::OnRowSelected)
    EVT_LIST_ITEM_DESELECTED(ID_NODE_LIST, MainFrame::OnRowDeselected)
wxEND_EVENT_TABLE()

MainFrame::MainFrame(const wxString& title) : MainFrame(title, SendToDevices, DiscoveryThread::Options{}) {}

MainFrame::MainFrame(const wxString& title, DeviceSender send, DiscoveryThread::Options receiver)
    // A top-level window starts hidden: the application shows it.
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE),
      m_list(new NodeListCtrl(this)),
      m_nodes(m_list->Nodes()),
      m_send(std::move(send)) {
    SetIcon(wxIcon(plimdisc_xpm));

    for (int column = 0; column < NODE_COLUMNS; ++column) {
        m_list->InsertColumn(column, HEADINGS[column], wxLIST_FORMAT_LEFT, START_WIDTH);
    }

    ApplyPlacement(*this, ReadPlacement(SETTINGS_GROUP));

    Bind(EVT_TELEGRAMS, &MainFrame::OnTelegram, this);
    // Last: replies may arrive from now on; they wait in the receiver's store.
    m_receiver = std::make_unique<DiscoveryThread>(QueueTelegramsTo(this), receiver);
    m_receiver->Run();
}

MainFrame::~MainFrame() {
    // Nothing may be queued for this window once it starts going.
    m_receiver->Stop();
    WritePlacement(SETTINGS_GROUP, *this);
}

void MainFrame::OnTelegram(TelegramEvent& event) {
    // The previous batch goes back as the store's room for the next one.
    m_replies = event.Take(std::move(m_replies));
    if (m_replies.empty()) return;

    bool rebuilt = false;
    std::size_t rows_on_top = 0;
    for (const ReceivedReply& reply : m_replies) {
        if (m_nodes.Apply(std::make_shared<const NodeInfo>(reply.telegram, reply.interface_index)) ==
            NodeTable::Change::REBUILT) {
            rebuilt = true;
            rows_on_top = 0;
        } else {
            ++rows_on_top;
        }
    }
    ShowRows(rebuilt, rows_on_top);
}

void MainFrame::ShowRows(bool rebuilt, std::size_t rows_on_top) {
    wxWindowUpdateLocker frozen(m_list);
    if (rebuilt) {
        // Every row was removed and added again: no selection survives.
        m_list->DeleteAllItems();
        m_selected_row = -1;
    }
    m_list->SetItemCount(static_cast<long>(m_nodes.RowCount()));
    if (!rebuilt && m_selected_row >= 0 && rows_on_top > 0) {
        // Rows inserted on top push the selected row down.
        const long moved = m_selected_row + static_cast<long>(rows_on_top);
        m_list->SetItemState(moved, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                             wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        m_selected_row = moved;
    }
    m_list->FitColumns();
    m_list->Refresh();
}

void MainFrame::OnNodeActivated(wxListEvent& event) {
    const long row = event.GetIndex();
    if (row >= 0 && static_cast<std::size_t>(row) < m_nodes.RowCount()) {
        // The label as shown: an edited one names no device.
        if (NodeRecord node = m_nodes.Find(m_nodes.RowText(static_cast<std::size_t>(row), 0))) {
            TelegramSender send = SenderFor(*node);
            OpenNodeSetup(this, std::move(node), std::move(send));
        }
    }
    m_nodes.ClearRows();
    m_list->DeleteAllItems();
    m_selected_row = -1;
}

TelegramSender MainFrame::SenderFor(const NodeInfo& node) const {
    // Holds the store, not the window: nothing it refers to can go first.
    return [send = m_send, pending = m_receiver->Pending(), interface_index = node.interface_index](
               const TelegramBytes* telegram) {
        if (telegram == nullptr) pending->MarkQuery();
        return send(telegram, telegram != nullptr ? interface_index : 0);
    };
}

void MainFrame::OnEndLabelEdit(wxListEvent& event) {
    const long row = event.GetIndex();
    if (event.IsEditCancelled() || row < 0 || static_cast<std::size_t>(row) >= m_nodes.RowCount()) return;
    m_nodes.SetLabel(static_cast<std::size_t>(row), TextToBytes(event.GetLabel()));
    // The table holds the label; the virtual list has nothing to store.
    event.Veto();
    m_list->RefreshItem(row);
}

void MainFrame::OnRowSelected(wxListEvent& event) { m_selected_row = event.GetIndex(); }

void MainFrame::OnRowDeselected(wxListEvent& event) {
    if (event.GetIndex() == m_selected_row) m_selected_row = -1;
}

}  // namespace plim
