// plim-bench-search: the search that completes itself, as users get it.
//   --window  the real main window with its real receiver: from its start-up
//             query until its status line says how the search ended
//   --cli     plim-discover list's own search (the code the command runs)
// Both with the receive buffer asked for by --receive-buffer. Prints one
// report line: devices listed, when the last new device came (ms from the
// first query), when the search ended, and what it concluded. The devices
// (plim-devsim) count the queries.
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include <wx/listctrl.h>
#include <wx/statusbr.h>

#include "bench/fleet.h"
#include "bench/measure.h"
#include "bench/window_bench.h"
#include "discovery/transport.h"
#include "tools/common/lab_guard.h"
#include "tools/discover/list_search.h"
#include "ui/main_frame.h"
#include "ui/message_bar.h"

namespace {

using plim::bench::MonotonicNs;

// Parse refuses a count of 0, so that default only marks the option as not given. The receive
// buffer starts from the receiver's own default, so a run without --receive-buffer measures what
// the receiver asks for by itself.
struct Options {
    bool window = true;
    std::size_t count = 0;
    int receive_buffer = plim::DiscoveryThread::Options{}.receive_buffer_bytes;
    int timeout_s = 60;
};

// Takes one option per turn. OptionValue is handed &i because an option's value is a second
// argument that the loop must not read as an option itself.
bool Parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        using plim::bench::OptionValue;
        using plim::bench::ParseNumber;
        const std::string arg = argv[i];
        // Stays false for an unknown word as well as for a number ParseNumber turns down, so both
        // end in the usage text.
        bool good = false;
        // The last mode given wins: "--cli --window" measures the window.
        if (arg == "--window" || arg == "--cli") {
            options.window = arg == "--window";
            good = true;
        } else if (const char* v = OptionValue(argc, argv, &i, "--count")) {
            good = ParseNumber(v, 1, static_cast<double>(plim::bench::MAX_DEVICES), &options.count);
        } else if (const char* v = OptionValue(argc, argv, &i, "--receive-buffer")) {
            good = ParseNumber(v, 1024, 1 << 30, &options.receive_buffer);
        } else if (const char* v = OptionValue(argc, argv, &i, "--timeout-s")) {
            good = ParseNumber(v, 1, 600, &options.timeout_s);
        }
        if (!good) return false;
    }
    return options.count > 0;
}

// Returns 1 only when the search itself fails. A search that ends with devices missing still
// prints its line and returns 0, so a caller has to read "said". The count given is only reported
// beside "listed", not compared with it.
int RunCli(const Options& options) {
    plim::cli::ListRequest request;
    request.timeout = std::chrono::seconds(options.timeout_s);
    plim::DiscoveryThread::Options receiver;
    receiver.receive_buffer_bytes = options.receive_buffer;
    plim::cli::ListOutcome outcome;
    std::string error;
    if (!plim::cli::SearchList(request, receiver, outcome, &error)) {
        std::fprintf(stderr, "plim-bench-search: %s\n", error.c_str());
        return 1;
    }
    using std::chrono::duration_cast;
    using std::chrono::microseconds;
    // Durations go through microseconds to keep the fraction: 1234567 us prints as 1234.567 ms,
    // where a cast to milliseconds would cut it to 1234.
    plim::bench::Report()
        .Add("mode", "cli")
        .Add("n", static_cast<std::int64_t>(options.count))
        .Add("listed", static_cast<std::int64_t>(outcome.nodes.size()))
        .Add("complete_ms", duration_cast<microseconds>(outcome.complete_after).count() / 1000.0)
        .Add("ended_ms", duration_cast<microseconds>(outcome.took).count() / 1000.0)
        .Add("said", outcome.proven ? "complete" : "missing")
        .Add("queries", static_cast<std::int64_t>(outcome.queries))
        .Add("last_lost", static_cast<std::int64_t>(outcome.last.Lost()))
        .Print();
    return 0;
}

// The clock starts before the frame is built, so both times include building and showing the
// window. Returns 1 when the window reached no conclusion in time; "missing" counts as one and
// returns 0.
int MeasureWindow(const Options& options) {
    const std::int64_t start = MonotonicNs();
    // Widened before multiplying: 600 s is 600000000000 ns, more than 32 bits hold.
    const std::int64_t timeout_ns = static_cast<std::int64_t>(options.timeout_s) * plim::bench::NS_PER_S;
    const std::int64_t deadline = start + timeout_ns;
    plim::DiscoveryThread::Options receiver;
    receiver.receive_buffer_bytes = options.receive_buffer;
    auto* frame = new plim::MainFrame("Plim/OS Discoverer", plim::NetworkSender(), receiver);
    frame->Show();
    auto* list = dynamic_cast<wxListCtrl*>(frame->FindWindow(plim::ID_NODE_LIST));
    wxStatusBar* status = frame->GetStatusBar();
    long rows = 0;
    std::int64_t last_new_row = start;
    // 0 means no conclusion yet; it is set once, together with said.
    std::int64_t ended = 0;
    std::string said;
    plim::bench::RunEventLoopUntil(
        [&] {
            const std::int64_t now = MonotonicNs();
            // Only a changed row count moves the time, so a listed device that answers again does
            // not. The time is that of the poll that saw the change, up to about 2 ms late.
            if (list->GetItemCount() != rows) {
                rows = list->GetItemCount();
                last_new_row = now;
            }
            // The search's course in the status line, a warning in the bar above the list.
            const auto* bar = dynamic_cast<plim::MessageBar*>(frame->FindWindow("message bar"));
            // The bar is looked up again at each poll and may be absent. The line break keeps a
            // phrase from forming across the two texts.
            const std::string text =
                status->GetStatusText(0).utf8_string() + "\n" + (bar != nullptr ? bar->Text().utf8_string() : "");
            // Both forms are needed, as "devices answered" does not contain "device answered".
            const bool all = text.find("devices answered") != std::string::npos ||
                             text.find("device answered") != std::string::npos;
            const bool missing = text.find("may still be missing") != std::string::npos;
            // Only the first conclusion is kept, and "complete" wins if both phrases show. The
            // deadline also cuts the extra second short: with a 60 s timeout, a conclusion at 59.5
            // s leaves half a second.
            if ((all || missing) && ended == 0) {
                ended = now;
                said = all ? "complete" : "missing";
            }
            // A second after the conclusion: nothing more comes.
            return (ended != 0 && now - ended > plim::bench::NS_PER_S) || now > deadline;
        },
        std::chrono::milliseconds(2));
    plim::bench::Report()
        .Add("mode", "window")
        .Add("n", static_cast<std::int64_t>(options.count))
        .Add("listed", static_cast<std::int64_t>(rows))
        .Add("complete_ms", plim::bench::Milliseconds(last_new_row - start))
        .Add("ended_ms", plim::bench::Milliseconds(ended == 0 ? -1 : ended - start))
        .Add("said", said.empty() ? "nothing" : said)
        .Print();
    // list and status belong to the frame, so neither may be used from here on.
    frame->Destroy();
    return said.empty() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Stands ahead of everything else, so neither mode can start a search before the check.
    plim::tools::RequireLab();
    Options options;
    if (!Parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "Usage: plim-bench-search --window|--cli --count N [--receive-buffer BYTES] [--timeout-s S]\n");
        return 2;
    }
    // The command's search needs no event loop, so it runs without setting up a window.
    if (!options.window) return RunCli(options);
    // Capturing options by reference holds because main waits here for the measurement's result.
    return plim::bench::RunWindowBench(argc, argv, [&options] { return MeasureWindow(options); });
}
