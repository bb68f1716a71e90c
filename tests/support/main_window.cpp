/*
 * Builds a real main frame for a test, feeds it replies and records what it sends. Every send
 * passes through the wrapper made by Recorded(), which appends to `sent` before calling the real
 * or silent sender; Queries() and SetThrough() read that list back. Deliver() goes the other way,
 * through the receiver's own notice function, so rows appear only after the event is handled and a
 * test follows it with WaitForRows().
 */
#include "tests/support/main_window.h"

#include <algorithm>
#include <memory>
#include <string>

#include <wx/toplevel.h>

#include "discovery/pending_replies.h"
#include "tests/support/gui_test.h"
#include "ui/telegram_event.h"

namespace plim::test {
namespace {

DiscoveryThread::Options Quiet() {
    DiscoveryThread::Options quiet;
    quiet.send_startup_query = false;
    return quiet;
}

}  // namespace

// `query_outcome` is read when the query runs, not here, so a test may change it between queries.
MainWindow::MainWindow()
    : MainWindow({[this] { return SendResult{query_outcome, {}}; }, SilentSender().set}, Quiet()) {}

MainWindow::MainWindow(const DiscoveryThread::Options& receiver) : MainWindow(NetworkSender(), receiver) {}

// `frame` is declared before `list`, so it is already set when the list is looked up in it.
MainWindow::MainWindow(DeviceSender send, const DiscoveryThread::Options& receiver)
    : frame(new MainFrame(MAIN_WINDOW_TITLE, Recorded(std::move(send)), receiver)),
      list(dynamic_cast<NodeListCtrl*>(frame->FindWindow(ID_NODE_LIST))) {}

MainWindow::~MainWindow() {
    // The weak reference is null if the test already closed the window. Destroy() on a top-level
    // window defers the deletion, hence the wait.
    if (frame) frame->Destroy();
    WaitFor("the main window to be gone", [this] { return !frame; });
}

DeviceSender MainWindow::Recorded(DeviceSender send) {
    return {[this, query = std::move(send.query)] {
                // Recorded before the send, so an attempt counts whatever outcome comes back. The
                // empty `set` marks a query.
                sent.push_back({});
                return query();
            },
            [this, set = std::move(send.set)](const TelegramBytes& telegram, unsigned interface_index) {
                sent.push_back({telegram, interface_index});
                return set(telegram, interface_index);
            }};
}

void MainWindow::Deliver(const std::vector<TelegramBytes>& replies, unsigned interface_index) const {
    const auto pending = std::make_shared<PendingReplies>();
    std::vector<ReceivedReply> received;
    for (const TelegramBytes& reply : replies) received.push_back({reply, interface_index});
    pending->Add(received);
    QueueTelegramsTo(frame.get())(pending);  // the receiver's own notice
}

testing::AssertionResult MainWindow::WaitForRows(int rows, std::chrono::milliseconds timeout) const {
    testing::AssertionResult shown =
        WaitFor(std::to_string(rows) + " rows", [&] { return list->GetItemCount() == rows; }, timeout);
    // The count is read again here, so a failure tells how many rows there were after the wait
    // ended.
    if (!shown) shown << " (" << list->GetItemCount() << " shown)";
    return shown;
}

std::vector<wxString> MainWindow::Column(int column) const {
    std::vector<wxString> texts;
    for (long row = 0; row < list->GetItemCount(); ++row) texts.push_back(list->GetItemText(row, column));
    return texts;
}

int MainWindow::Queries() const {
    return static_cast<int>(std::count_if(sent.begin(), sent.end(), [](const Sent& one) { return !one.set; }));
}

std::vector<unsigned> MainWindow::SetThrough() const {
    std::vector<unsigned> cards;
    for (const Sent& one : sent) {
        if (one.set) cards.push_back(one.interface_index);
    }
    return cards;
}

std::vector<wxString> SetupWindowTitles(const wxWindow* frame) {
    std::vector<wxString> titles;
    for (wxWindow* window : wxTopLevelWindows) {
        if (window->GetParent() == frame && !window->IsBeingDeleted()) titles.push_back(window->GetLabel());
    }
    return titles;
}

void CloseSetupWindows(const wxWindow* frame) {
    for (wxWindow* window : wxTopLevelWindows) {
        // Destroy() normally only schedules a top-level window for deletion, so the list being
        // walked keeps its entries.
        if (window->GetParent() == frame) window->Destroy();
    }
    WaitFor("no setup window", [frame] { return SetupWindowTitles(frame).empty(); });
}

}  // namespace plim::test
