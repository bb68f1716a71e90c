#include "ui/main_frame.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <wx/accel.h>
#include <wx/icon.h>
#include <wx/translation.h>
#include <wx/weakref.h>

#include "discovery/platform.h"
#include "model/translatable.h"
#include "ui/accessible_name.h"
#include "ui/message_bar.h"
#include "ui/settings.h"
#include "ui/telegram_event.h"
#include "ui/text_bytes.h"

// The icon "plimdisc": in the program's resources where the system has
// them (Windows), else the image itself.
#ifndef wxHAS_IMAGES_IN_RESOURCES
#include "plimdisc.xpm"
#endif

namespace plim {
namespace {

constexpr const char* SETTINGS_GROUP = "/MainFrame";
// Beside the placement: "" (or missing) for arrival order, else a column's
// name, "-" first when descending.
constexpr const char* SORT_KEY = "/MainFrame/sort";
const char* const HEADINGS[NODE_COLUMNS] = {wxTRANSLATE("MAC"), wxTRANSLATE("IP"), wxTRANSLATE("Mask"),
                                            wxTRANSLATE("Gate"), wxTRANSLATE("Host")};
constexpr int START_WIDTH = 100;

}  // namespace

MainFrame::MainFrame(const wxString& title) : MainFrame(title, NetworkSender(), DiscoveryThread::Options{}) {}

MainFrame::MainFrame(const wxString& title, DeviceSender send, DiscoveryThread::Options receiver)
    // A top-level window starts hidden: the application shows it.
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE),
      m_list(new NodeListCtrl(this)),
      m_nodes(m_list->Nodes()),
      m_receiver_options(receiver),
      m_send(std::move(send)) {
    SetIcon(wxICON(plimdisc));

    SetAccessibleListName(*m_list, _("Devices"), _("Column headings"));
    for (int column = 0; column < NODE_COLUMNS; ++column) {
        m_list->InsertColumn(column, wxGetTranslation(HEADINGS[column]), wxLIST_FORMAT_LEFT, START_WIDTH);
    }
    BuildRowCommands();
    m_list->SetOrder(RowOrder::FromText(ReadText(SORT_KEY).ToStdString()));
    ShowSortChoice();

    m_list->ShowRowFlags([this](std::size_t row) { return m_flags.Of(m_nodes.RowRecord(row)->telegram); });
    m_flags.SetSubnets(LocalSubnets());

    // Before the placement: the frame's client area leaves the status line
    // out, so the stored client size stays the list's area.
    m_status_line = new StatusLine(this, [this] { OnStatusDeadline(); });
    m_status_line->ShowMessagesIn([this](const std::vector<StatusMessage>& messages) {
        m_message_bar->ShowMessages(messages);
    });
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
    m_list->ShowRowFlags(nullptr);
    WritePlacement(SETTINGS_GROUP, *this);
    WriteText(SORT_KEY, m_nodes.Order().ToText());
}

void MainFrame::StartReceiver() {
    m_receiver_failed = false;
    m_status_line->ReceiverStarting();
    // Its start-up query begins a search.
    m_search_mark = m_nodes.ArrivalMark();
    m_receiver = std::make_unique<DiscoveryThread>(QueueTelegramsTo(this), m_receiver_options);
    m_receiver->Run();
}

SendResult MainFrame::SendQuery(SearchStatus::Query query) {
    m_receiver->Pending()->MarkQuery();
    // A follow-up's query is no part of the search: the search's counts stay.
    if (query != SearchStatus::Query::FOLLOW_UP) m_search_mark = m_nodes.ArrivalMark();
    const SendResult result = m_send.query();
    // Cards may have come or gone since the last query.
    m_flags.SetSubnets(LocalSubnets());
    m_status_line->QuerySent(result, query);
    return result;
}

void MainFrame::OnStatusDeadline() {
    TakeNews(m_receiver->Pending()->Take(std::move(m_replies)));
    if (const auto query = m_status_line->Advance()) {
        SendQuery(*query);
        ShowStatus();
    }
}

void MainFrame::ShowStatus() {
    const long selected = m_list->SelectedRow();
    std::vector<std::string> device;
    if (selected >= 0) {
        const NodeRecord record = m_nodes.RowRecord(static_cast<std::size_t>(selected));
        device = m_flags.Explain(record->telegram);
        // Looked up when shown, not per reply: the name may change.
        const std::string card = InterfaceName(record->interface_index);
        if (!card.empty()) device.push_back(FilledIn(TranslatedNow("Answered on %s"), {card}));
    }
    m_status_line->ShowState(m_nodes.RowCount(), m_nodes.UnfilteredRowCount(), std::move(device));
}

void MainFrame::OnTelegram(TelegramEvent& event) {
    // The previous batch goes back as the store's room for the next one.
    TakeNews(event.Take(std::move(m_replies)));
}

void MainFrame::TakeNews(ReceiverNews news) {
    m_replies = std::move(news.replies);
    if (news.start) {
        m_receiver_failed = !news.start->Listening();
        m_status_line->ReceiverStarted(*news.start);
    }

    bool rebuilt = false;
    for (const ReceivedReply& reply : m_replies) {
        m_flags.Apply(reply.telegram);
        m_status_line->ReplyArrived(reply.telegram);
        const auto record = std::make_shared<const NodeInfo>(reply.telegram, reply.interface_index);
        if (m_nodes.Apply(record) == NodeList::Change::REBUILT) rebuilt = true;
    }
    if (!m_replies.empty()) m_list->ShowReplies(rebuilt);
    m_status_line->Heard(m_replies.size(), news.drops, m_nodes.DevicesSince(m_search_mark), m_nodes.DeviceCount());
    ShowStatus();
}

void MainFrame::OnNodeActivated(wxListEvent& event) { OpenSetup(event.GetIndex()); }

void MainFrame::OpenSetup(long row) {
    if (row >= 0 && static_cast<std::size_t>(row) < m_nodes.RowCount()) {
        // The label as shown: an edited one names no device.
        if (NodeRecord node = m_nodes.Find(m_nodes.RowText(static_cast<std::size_t>(row), 0))) {
            // The device of an earlier set is followed no more.
            m_status_line->ForgetSetReport();
            OpenNodeSetup(this, std::move(node), SetupSender());
        }
    }
    EmptyRows();
}

void MainFrame::EmptyRows() {
    m_list->EmptyRows();
    ShowStatus();
}

DeviceSender MainFrame::SetupSender() {
    // Holds the store and only a weak reference to the window: should a
    // setup window close after this one, it still sends and reports nothing.
    const wxWeakRef<MainFrame> window(this);
    return {[send = m_send.query, pending = m_receiver->Pending(), window] {
                if (window) return window->SendQuery(SearchStatus::Query::SEARCH);
                pending->MarkQuery();
                return send();
            },
            [send = m_send.set, window](const TelegramBytes& set_telegram, unsigned interface_index) {
                const SendResult result = send(set_telegram, interface_index);
                if (window) window->m_status_line->SetTelegramSent(set_telegram, result);
                return result;
            }};
}

void MainFrame::OnSearchAgain(wxCommandEvent&) {
    // A label being edited belongs to a row that is about to go.
    if (m_list->GetEditControl() != nullptr) m_list->EndEditLabel(true);
    EmptyRows();
    m_status_line->ForgetSetReport();
    if (m_receiver_failed) {
        // It could not listen: it tries again, and its start-up query is
        // the one query.
        StartReceiver();
    } else {
        SendQuery(SearchStatus::Query::SEARCH);
    }
    ShowStatus();
}

}  // namespace plim
