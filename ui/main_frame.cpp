#include "ui/main_frame.h"

#include <algorithm>
#include <memory>
#include <utility>

#include <wx/accel.h>
#include <wx/icon.h>
#include <wx/translation.h>
#include <wx/weakref.h>

#include "discovery/transport.h"
#include "ui/accessible_name.h"
#include "ui/settings.h"
#include "ui/telegram_event.h"
#include "ui/text_bytes.h"

#include "plimdisc.xpm"

namespace plim {
namespace {

constexpr const char* SETTINGS_GROUP = "/MainFrame";
// Beside the placement: "" (or missing) for arrival order, else a column's
// name, "-" first when descending.
constexpr const char* SORT_KEY = "/MainFrame/sort";
const char* const HEADINGS[NODE_COLUMNS] = {wxTRANSLATE("MAC"), wxTRANSLATE("IP"), wxTRANSLATE("Mask"),
                                            wxTRANSLATE("Gate"), wxTRANSLATE("Host")};
constexpr int START_WIDTH = 100;

bool SendToDevices(const TelegramBytes* telegram, unsigned interface_index) {
    return telegram != nullptr ? SendTelegramThrough(*telegram, interface_index) : SendTelegram(nullptr);
}

}  // namespace

MainFrame::MainFrame(const wxString& title) : MainFrame(title, SendToDevices, DiscoveryThread::Options{}) {}

MainFrame::MainFrame(const wxString& title, DeviceSender send, DiscoveryThread::Options receiver)
    // A top-level window starts hidden: the application shows it.
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE),
      m_list(new NodeListCtrl(this)),
      m_nodes(m_list->Nodes()),
      m_receiver_options(receiver),
      m_send(std::move(send)) {
    SetIcon(wxIcon(plimdisc_xpm));

    SetAccessibleListName(*m_list, _("Devices"), _("Column headings"));
    for (int column = 0; column < NODE_COLUMNS; ++column) {
        m_list->InsertColumn(column, wxGetTranslation(HEADINGS[column]), wxLIST_FORMAT_LEFT, START_WIDTH);
    }
    BuildRowCommands();
    m_list->SetOrder(RowOrder::FromText(ReadText(SORT_KEY).ToStdString()));

    m_list->ShowRowFlags([this](std::size_t row) { return m_flags.Of(m_nodes.RowRecord(row)->telegram); });
    m_flags.SetSubnets(LocalSubnets());

    // Before the placement: the frame's client area leaves the status line
    // out, so the stored client size stays the list's area.
    m_status_line = new StatusLine(this, m_flags);
    SetStatusBar(m_status_line);
    wxAcceleratorEntry search_again(wxACCEL_NORMAL, WXK_F5, ID_SEARCH_AGAIN);
    SetAcceleratorTable(wxAcceleratorTable(1, &search_again));

    ApplyPlacement(*this, ReadPlacement(SETTINGS_GROUP));

    Bind(wxEVT_LIST_ITEM_ACTIVATED, &MainFrame::OnNodeActivated, this, ID_NODE_LIST);
    // The list keeps the selection on its device; the status line tells of it.
    Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) { ShowStatus(); }, ID_NODE_LIST);
    Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent&) { ShowStatus(); }, ID_NODE_LIST);
    Bind(wxEVT_MENU, &MainFrame::OnSearchAgain, this, ID_SEARCH_AGAIN);
    Bind(EVT_TELEGRAMS, &MainFrame::OnTelegram, this);
    // Last: replies may arrive from now on; they wait in the receiver's store.
    StartReceiver();
}

MainFrame::~MainFrame() {
    // Nothing may be queued for this window once it starts going.
    m_receiver->Stop();
    m_status_line->WatchReceiver(nullptr);
    m_list->ShowRowFlags(nullptr);
    WritePlacement(SETTINGS_GROUP, *this);
    WriteText(SORT_KEY, m_nodes.Order().ToText());
}

void MainFrame::StartReceiver() {
    m_status_line->WatchReceiver(nullptr);
    m_receiver =
        std::make_unique<DiscoveryThread>(QueueTelegramsTo(this), m_status_line->Reporting(m_receiver_options));
    m_receiver->Run();
    m_status_line->WatchReceiver(m_receiver.get());
}

bool MainFrame::SendQuery() {
    m_receiver->Pending()->MarkQuery();
    const bool sent = m_send(nullptr, 0);
    ReportSent(nullptr, sent);
    return sent;
}

void MainFrame::ReportSent(const TelegramBytes* telegram, bool sent) {
    if (telegram != nullptr) {
        m_status_line->SetTelegramSent(*telegram, sent);
    } else {
        // Cards may have come or gone since the last query.
        m_flags.SetSubnets(LocalSubnets());
        m_status_line->QuerySent(sent);
        // Counted since the query, so none yet.
        const DropCounts drops = m_receiver->Pending()->Drops();
        m_status_line->SetDropped(drops.by_system, drops.by_store);
    }
}

void MainFrame::ShowStatus() {
    const long selected = m_list->SelectedRow();
    m_status_line->ShowState(m_nodes.RowCount(), m_nodes.UnfilteredRowCount(),
                             selected >= 0 ? m_nodes.RowRecord(static_cast<std::size_t>(selected)) : nullptr);
}

void MainFrame::OnTelegram(TelegramEvent& event) {
    // The previous batch goes back as the store's room for the next one.
    m_replies = event.Take(std::move(m_replies));
    if (m_replies.empty()) return;

    bool rebuilt = false;
    for (const ReceivedReply& reply : m_replies) {
        m_flags.Apply(reply.telegram);
        m_status_line->ReplyArrived(reply.telegram);
        const auto record = std::make_shared<const NodeInfo>(reply.telegram, reply.interface_index);
        if (m_nodes.Apply(record) == NodeList::Change::REBUILT) rebuilt = true;
    }
    m_list->ShowReplies(rebuilt);
    const DropCounts drops = m_receiver->Pending()->Drops();
    m_status_line->SetDropped(drops.by_system, drops.by_store);
    ShowStatus();
}

void MainFrame::OnNodeActivated(wxListEvent& event) { OpenSetup(event.GetIndex()); }

void MainFrame::OpenSetup(long row) {
    if (row >= 0 && static_cast<std::size_t>(row) < m_nodes.RowCount()) {
        // The label as shown: an edited one names no device.
        if (NodeRecord node = m_nodes.Find(m_nodes.RowText(static_cast<std::size_t>(row), 0))) {
            TelegramSender send = SenderFor(*node);
            OpenNodeSetup(this, std::move(node), std::move(send));
        }
    }
    EmptyRows();
}

void MainFrame::EmptyRows() {
    m_list->EmptyRows();
    ShowStatus();
}

TelegramSender MainFrame::SenderFor(const NodeInfo& node) {
    // Holds the store and only a weak reference to the window: should a
    // setup window close after this one, it still sends and reports nothing.
    return [send = m_send, pending = m_receiver->Pending(), interface_index = node.interface_index,
            window = wxWeakRef<MainFrame>(this)](const TelegramBytes* telegram) {
        if (telegram == nullptr) pending->MarkQuery();
        const bool sent = send(telegram, telegram != nullptr ? interface_index : 0);
        if (window) window->ReportSent(telegram, sent);
        return sent;
    };
}

void MainFrame::OnSearchAgain(wxCommandEvent&) {
    // A label being edited belongs to a row that is about to go.
    if (m_list->GetEditControl() != nullptr) m_list->EndEditLabel(true);
    EmptyRows();
    m_status_line->ForgetSetReport();
    if (m_receiver->HasEnded()) {
        // It could not listen: it tries again, and its start-up query is
        // the one query.
        StartReceiver();
    } else {
        SendQuery();
    }
    ShowStatus();
}

}  // namespace plim
