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
      m_search(m_nodes, std::move(send)),
      m_search_timer(this),
      m_batch_timer(this),
      m_receiver_options(receiver) {
    SetIcon(wxICON(plimdisc));
    // The search sends every query, the first one too.
    m_receiver_options.send_startup_query = false;

    // A row's flags, which its icon shows, in words for a screen reader.
    SetAccessibleListName(*m_list, _("Devices"), _("Column headings"),
                          [list = m_list](long row) { return list->RowDescription(row); });
    for (int column = 0; column < NODE_COLUMNS; ++column) {
        m_list->InsertColumn(column, wxGetTranslation(HEADINGS[column]), wxLIST_FORMAT_LEFT, START_WIDTH);
    }
    BuildRowCommands();
    m_list->SetOrder(RowOrder::FromText(ReadText(SORT_KEY).ToStdString()));
    ShowSortChoice();

    // Before the placement: the frame's client area leaves the status line
    // out, so the stored client size stays the list's area.
    m_status_line = new StatusLine(this);
    SetStatusBar(m_status_line);
    wxAcceleratorEntry search_again(wxACCEL_NORMAL, WXK_F5, ID_SEARCH_AGAIN);
    SetAcceleratorTable(wxAcceleratorTable(1, &search_again));

    ApplyPlacement(*this, ReadPlacement(SETTINGS_GROUP));

    Bind(wxEVT_LIST_ITEM_ACTIVATED, &MainFrame::OnNodeActivated, this, ID_NODE_LIST);
    // The list keeps the selection on its devices; the status line tells of it.
    m_list->OnSelectionChanged([this] { ShowStatus(); });
    Bind(wxEVT_MENU, &MainFrame::OnSearchAgain, this, ID_SEARCH_AGAIN);
    Bind(EVT_TELEGRAMS, &MainFrame::OnTelegram, this);
    Bind(wxEVT_TIMER, &MainFrame::OnSearchDeadline, this, m_search_timer.GetId());
    Bind(wxEVT_TIMER, &MainFrame::OnBatchDeadline, this, m_batch_timer.GetId());
    // Last: replies may arrive from now on; they wait in the receiver's store.
    StartReceiver();
}

MainFrame::~MainFrame() {
    // Nothing may be queued for this window once it starts going.
    m_receiver->Stop();
    m_search_timer.Stop();
    m_batch_timer.Stop();
    WritePlacement(SETTINGS_GROUP, *this);
    WriteText(SORT_KEY, m_nodes.Order().ToText());
}

void MainFrame::StartReceiver() {
    m_receiver = std::make_unique<DiscoveryThread>(QueueTelegramsTo(this), m_receiver_options);
    m_search.ReceiverStarting(m_receiver->Pending());
    m_receiver->Run();
    ShowStatus();
}

void MainFrame::OnTelegram(TelegramEvent& event) {
    // The list keeps the user's selection by row number: taken before rows move.
    m_list->TakeSelection();
    ShowChanges(m_search.Take(event.Take(), Search::Current()));
}

void MainFrame::OnSearchDeadline(wxTimerEvent&) {
    m_list->TakeSelection();
    ShowChanges(m_search.Advance(Search::Current()));
}

void MainFrame::ShowChanges(const Search::Changes& changes) {
    if (changes.rows) m_list->ShowReplies(changes.rebuilt);
    ShowStatus();
}

void MainFrame::ShowStatus() {
    std::vector<StatusMessage> for_bar;
    std::vector<StatusMessage> routine;
    for (StatusMessage& said : m_search.Messages()) {
        // The search's course in the line, where it moves no row; what the
        // user should read in the bar.
        if (said.routine) {
            routine.push_back(std::move(said));
        } else {
            for_bar.push_back(std::move(said));
        }
    }
    // What is under way first ("Settings sent to ..."), then what is done:
    // where the line is short, its end is cut.
    std::stable_partition(routine.begin(), routine.end(),
                          [](const StatusMessage& said) { return said.kind == StatusMessage::Kind::PROGRESS; });
    std::vector<std::string> course;
    // How far the batch's sending is, before what the follow-up says of it.
    if (m_batch && m_batch->Sending()) course.push_back(m_batch->Sender().ProgressText());
    for (StatusMessage& said : routine) course.push_back(std::move(said.text));
    m_message_bar->ShowMessages(for_bar);
    // One device selected: what is known of it; several: how many.
    std::vector<std::string> selected;
    if (const auto count = static_cast<int>(m_list->SelectedCount()); count > 1) {
        selected.push_back(wxString::Format(wxPLURAL("%d device selected", "%d devices selected", count), count)
                               .utf8_string());
    } else if (const long row = m_list->CurrentRow(); row >= 0) {
        selected = m_search.Explain(static_cast<std::size_t>(row));
    }
    m_status_line->ShowTexts(course, std::move(selected),
                             m_search.Summary(m_nodes.RowCount(), m_nodes.UnfilteredRowCount()));

    const auto deadline = m_search.NextDeadline();
    if (!deadline) {
        m_search_timer.Stop();
        return;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Search::Clock::now());
    m_search_timer.StartOnce(static_cast<int>(std::max<std::int64_t>(left.count(), 1)));
}

void MainFrame::OnNodeActivated(wxListEvent& event) { OpenSetup(event.GetIndex()); }

void MainFrame::OpenSetup(long row) {
    if (row >= 0 && static_cast<std::size_t>(row) < m_nodes.RowCount()) {
        // The label as shown: an edited one names no device.
        if (NodeRecord node = m_nodes.Find(m_nodes.RowText(static_cast<std::size_t>(row), 0))) {
            OpenNodeSetup(this, std::move(node), SetupSender(), SetupContextOf());
        }
    }
    EmptyRows();
}

void MainFrame::EmptyRows() {
    m_list->EmptyRows();
    // What was said of the rows goes with them, and the devices of earlier
    // sets are followed no more.
    StopBatch();
    m_search.RowsEmptied();
    ShowStatus();
}

DeviceSender MainFrame::SetupSender() {
    // Only a weak reference to the window: a setup window outlives it only
    // while both go, and then sends nothing.
    const wxWeakRef<MainFrame> window(this);
    return {[window] {
                if (!window) return SendResult{SendResult::Outcome::FAILED, {}};
                const SendResult result = window->m_search.SearchAgain(Search::Current());
                window->ShowStatus();
                return result;
            },
            [window](const TelegramBytes& set_telegram, unsigned interface_index) {
                if (!window) return SendResult{SendResult::Outcome::FAILED, {}};
                const SendResult result = window->m_search.SendSet(set_telegram, interface_index, Search::Current());
                window->ShowStatus();
                return result;
            }};
}

SetupContext MainFrame::SetupContextOf() {
    // As the sender: nothing of a window that is gone.
    const wxWeakRef<MainFrame> window(this);
    return {[window] { return window ? window->m_nodes.AllRecords() : std::vector<NodeRecord>{}; },
            [window] { return window ? window->m_search.Cards() : std::vector<InterfaceAddress>{}; },
            [window](const std::string& mac) {
                return window ? window->m_search.AnswersOf(mac) : std::vector<NodeRecord>{};
            }};
}

void MainFrame::OnSearchAgain(wxCommandEvent&) {
    // A label being edited belongs to a row that is about to go.
    if (m_list->GetEditControl() != nullptr) m_list->EndEditLabel(true);
    EmptyRows();
    if (m_search.ReceiverFailed()) {
        // It could not listen: it tries again, and its first query is the
        // one query.
        StartReceiver();
    } else {
        m_search.SearchAgain(Search::Current());
    }
    ShowStatus();
}

}  // namespace plim
