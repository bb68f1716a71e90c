// The program's main window in a GUI test (gui_test.h), fed with replies as
// its receiver hands them over, and what it sent.
#pragma once

#include <chrono>
#include <optional>
#include <vector>

#include <wx/string.h>
#include <wx/weakref.h>

#include "discovery/discovery_thread.h"
#include "discovery/telegram.h"
#include "tests/support/wait_for.h"
#include "ui/main_frame.h"

namespace plim::test {

inline constexpr const char* MAIN_WINDOW_TITLE = "Plim/OS Discoverer";

// Built hidden, as the program builds it; destroyed as its close box does.
class MainWindow {
public:
    // What the queries of a window made by MainWindow() come back with: sent,
    // unless a test says that no card is up (NO_CARD) or every send failed.
    SendResult::Outcome query_outcome = SendResult::Outcome::SENT;

    // A receiver that sends no start-up query, so that replies come only
    // through Deliver(); the sender records and sends nothing.
    MainWindow();
    // The receiver `receiver` on the network, and the program's own sender,
    // recorded as it sends.
    explicit MainWindow(const DiscoveryThread::Options& receiver);
    // Returns once the window is gone.
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Hands `replies` over as the receiver does: into a store of pending
    // replies, with one notice queued to the window.
    void Deliver(const std::vector<TelegramBytes>& replies, unsigned interface_index = 2) const;

    testing::AssertionResult WaitForRows(int rows, std::chrono::milliseconds timeout = DEFAULT_WAIT) const;
    // The texts of a column, top row first.
    std::vector<wxString> Column(int column) const;

    struct Sent {
        std::optional<TelegramBytes> set;  // none: a query
        unsigned interface_index = 0;      // the card a set telegram went through (0: every card)
    };
    int Queries() const;
    std::vector<unsigned> SetThrough() const;

    wxWeakRef<MainFrame> frame;
    NodeListCtrl* list = nullptr;
    std::vector<Sent> sent;  // in the order it went out

private:
    MainWindow(DeviceSender send, const DiscoveryThread::Options& receiver);
    DeviceSender Recorded(DeviceSender send);
};

// The titles of the setup windows open over `frame`.
std::vector<wxString> SetupWindowTitles(const wxWindow* frame);
// Closes them; returns once they are gone.
void CloseSetupWindows(const wxWindow* frame);

}  // namespace plim::test
