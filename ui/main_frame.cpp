#include "ui/main_frame.h"

#include <algorithm>
#include <memory>
#include <utility>

#include <wx/accel.h>
#include <wx/icon.h>
#include <wx/translation.h>
#include <wx/weakref.h>
#include <wx/wupdlock.h>

#include "discovery/platform.h"
#include "model/translatable.h"
#include "ui/accessible_name.h"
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
const char* const HEADINGS[NODE_COLUMNS] = {wxTRANSLATE("MAC"), wxTRANSLATE("IP"), wxTRANSLATE("Mask"),
                                            wxTRANSLATE("Gate"), wxTRANSLATE("Host")};
constexpr int START_WIDTH = 100;

}  // namespace

wxBEGIN_EVENT_TABLE(MainFrame, wxFrame)
    EVT_LIST_ITEM_ACTIVATED(ID_NODE_LIST, MainFrame::OnNodeActivated)
    EVT_LIST_END_LABEL_EDIT(ID_NODE_LIST, MainFrame::OnEndLabelEdit)
    EVT_LIST_ITEM_SELECTED(ID_NODE_LIST, MainFrame::OnRowSelected)
    EVT_LIST_ITEM_DESELECTED(ID_NODE_LIST, MainFrame::OnRowDeselected)
    EVT_MENU(ID_SEARCH_AGAIN, MainFrame::OnSearchAgain)
wxEND_EVENT_TABLE()

MainFrame::MainFrame(const wxString& title) : MainFrame(title, NetworkSender(), DiscoveryThread::Options{}) {}

MainFrame::MainFrame(const wxString& title, DeviceSender send, DiscoveryThread::Options receiver)
    // A top-level window starts hidden: the application shows it.
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE),
      m_list(new NodeListCtrl(this)),
      m_nodes(m_list->Nodes()),
      m_view(m_list->Rows()),
      m_receiver_options(receiver),
      m_send(std::move(send)) {
    SetIcon(wxICON(plimdisc));

    SetAccessibleListName(*m_list, _("Devices"), _("Column headings"));
    for (int column = 0; column < NODE_COLUMNS; ++column) {
        m_list->InsertColumn(column, wxGetTranslation(HEADINGS[column]), wxLIST_FORMAT_LEFT, START_WIDTH);
    }
    BuildRowCommands();

    m_list->ShowRowFlags([this](std::size_t row) { return m_flags.Of(m_view.RowRecord(row)->telegram); });
    m_flags.SetSubnets(LocalSubnets());

    // Before the placement: the frame's client area leaves the status line
    // out, so the stored client size stays the list's area.
    m_status_line = new StatusLine(this);
    SetStatusBar(m_status_line);
    wxAcceleratorEntry search_again(wxACCEL_NORMAL, WXK_F5, ID_SEARCH_AGAIN);
    SetAcceleratorTable(wxAcceleratorTable(1, &search_again));

    ApplyPlacement(*this, ReadPlacement(SETTINGS_GROUP));

    Bind(EVT_TELEGRAMS, &MainFrame::OnTelegram, this);
    // Last: replies may arrive from now on; they wait in the receiver's store.
    StartReceiver();
}

MainFrame::~MainFrame() {
    // Nothing may be queued for this window once it starts going.
    m_receiver->Stop();
    m_list->ShowRowFlags(nullptr);
    WritePlacement(SETTINGS_GROUP, *this);
    WriteRowOrder();
}

void MainFrame::StartReceiver() {
    m_receiver_failed = false;
    m_status_line->ReceiverStarting();
    m_receiver = std::make_unique<DiscoveryThread>(QueueTelegramsTo(this), m_receiver_options);
    m_receiver->Run();
}

void MainFrame::SendQuery() {
    m_receiver->Pending()->MarkQuery();
    ReportQuery(m_send.query());
}

void MainFrame::ReportQuery(const SendResult& result) {
    // Cards may have come or gone since the last query.
    m_flags.SetSubnets(LocalSubnets());
    m_status_line->QuerySent(result);
    // Counted since the query, so none yet.
    m_status_line->SetDropped(m_receiver->Pending()->Drops());
}

void MainFrame::ShowStatus() {
    const long selected = SelectedRow();
    std::vector<std::string> device;
    if (selected >= 0) {
        const NodeRecord record = m_view.RowRecord(static_cast<std::size_t>(selected));
        device = m_flags.Explain(record->telegram);
        // Looked up when shown, not per reply: the name may change.
        const std::string card = InterfaceName(record->interface_index);
        if (!card.empty()) device.push_back(FilledIn(TranslatedNow("Answered on %s"), {card}));
    }
    m_status_line->ShowState(m_view.RowCount(), m_view.UnfilteredRowCount(), std::move(device));
}

void MainFrame::OnTelegram(TelegramEvent& event) {
    // The previous batch goes back as the store's room for the next one.
    ReceiverNews news = event.Take(std::move(m_replies));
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
        m_view.Apply(record);
        if (m_nodes.Apply(record) == NodeTable::Change::REBUILT) rebuilt = true;
    }
    if (!m_replies.empty()) ShowRows(rebuilt);
    m_status_line->SetDropped(news.drops);
    ShowStatus();
}

void MainFrame::ShowRows(bool rebuilt) {
    wxWindowUpdateLocker frozen(m_list);
    if (rebuilt && m_view.IsDefault()) {
        // Every row was removed and added again: no selection survives.
        // Sorted or filtered, the device's row only moves.
        m_list->DeleteAllItems();
        m_selected_mac.clear();
        m_highlighted_row = -1;
    }
    m_list->ShowRowCount(m_view.RowCount());
    SelectDevice();
    m_list->FitColumns();
    m_list->Refresh();
}

void MainFrame::OnNodeActivated(wxListEvent& event) { OpenSetup(event.GetIndex()); }

void MainFrame::OpenSetup(long row) {
    if (row >= 0 && static_cast<std::size_t>(row) < m_view.RowCount()) {
        // The label as shown: an edited one names no device.
        if (NodeRecord node = m_nodes.Find(m_view.RowText(static_cast<std::size_t>(row), 0))) {
            OpenNodeSetup(this, std::move(node), SetupSender());
        }
    }
    EmptyRows();
}

void MainFrame::EmptyRows() {
    m_nodes.ClearRows();
    m_view.ClearRows();
    m_list->DeleteAllItems();
    m_selected_mac.clear();
    m_highlighted_row = -1;
    ShowStatus();
}

DeviceSender MainFrame::SetupSender() {
    // Holds the store and only a weak reference to the window: should a
    // setup window close after this one, it still sends and reports nothing.
    const wxWeakRef<MainFrame> window(this);
    return {[send = m_send.query, pending = m_receiver->Pending(), window] {
                pending->MarkQuery();
                const SendResult result = send();
                if (window) window->ReportQuery(result);
                return result;
            },
            [send = m_send.set, window](const TelegramBytes& set_telegram, unsigned interface_index) {
                const SendResult result = send(set_telegram, interface_index);
                if (window) window->m_status_line->SetTelegramSent(set_telegram, result);
                return result;
            }};
}

void MainFrame::OnEndLabelEdit(wxListEvent& event) {
    const long row = event.GetIndex();
    if (event.IsEditCancelled() || row < 0 || static_cast<std::size_t>(row) >= m_view.RowCount()) return;
    const std::string label = TextToBytes(event.GetLabel());
    m_nodes.SetLabel(m_view.TableRow(static_cast<std::size_t>(row)), label);
    m_view.SetLabel(static_cast<std::size_t>(row), label);
    // The table holds the label; the virtual list has nothing to store.
    event.Veto();
    if (m_view.Filtering()) {
        // The row may no longer match: rows after it move up.
        ShowRows(false);
    } else {
        m_list->RefreshItem(row);
    }
}

void MainFrame::OnRowSelected(wxListEvent& event) {
    const long row = event.GetIndex();
    if (m_selecting || row < 0 || static_cast<std::size_t>(row) >= m_view.RowCount()) return;
    m_selected_mac = m_view.RowRecord(static_cast<std::size_t>(row))->mac;
    m_highlighted_row = row;
    ShowStatus();
}

void MainFrame::OnRowDeselected(wxListEvent& event) {
    if (m_selecting) return;
    const long row = event.GetIndex();
    if (row == m_highlighted_row) m_highlighted_row = -1;
    if (row >= 0 && static_cast<std::size_t>(row) < m_view.RowCount() &&
        m_view.RowRecord(static_cast<std::size_t>(row))->mac == m_selected_mac) {
        m_selected_mac.clear();
    }
    ShowStatus();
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
        SendQuery();
    }
    ShowStatus();
}

}  // namespace plim
