// plim-bench-widths: what a reply costs the main window's GUI thread and how
// long its column widths take to settle after a whole wave, with no network
// in the way. The window's receiver is quiet (it sends no query); the waves
// are handed to the window as its receiver would, in batches of 256 taken
// from a store, handled one after the other; then the event loop runs until
// every queued text is measured. Three waves as in the benchmark: all new; all
// known with another IP; all known with the first IP again.
//   scripts/lab -- scripts/with-x -- build/bench/plim-bench-widths [--counts "1000 10000 50000"]
#include <chrono>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include "bench/fleet.h"
#include "bench/measure.h"
#include "bench/window_bench.h"
#include "discovery/pending_replies.h"
#include "tools/common/lab_guard.h"
#include "ui/main_frame.h"
#include "ui/node_list_ctrl.h"
#include "ui/telegram_event.h"

namespace {

using plim::bench::MonotonicNs;
using plim::bench::Wave;

constexpr std::size_t BATCH = 256;  // replies per hand-over
constexpr int SETTLE_BOUND_MS = 60000;

// Runs the event loop until `list` has measured every queued text, or the
// bound passes. True when settled.
bool RunUntilSettled(plim::NodeListCtrl* list) {
    if (list->Nodes().Widths().Settled()) return true;
    wxGUIEventLoop loop;
    wxTimer bound;
    bound.Bind(wxEVT_TIMER, [&loop](wxTimerEvent&) { loop.Exit(); });
    bound.StartOnce(SETTLE_BOUND_MS);
    // Looks in every idle round, after the list had its turn: a window made
    // after the main one comes after it.
    auto* lookout = new wxFrame(nullptr, wxID_ANY, "look-out");
    lookout->Bind(wxEVT_IDLE, [&](wxIdleEvent&) {
        if (list->Nodes().Widths().Settled() && loop.IsRunning()) loop.Exit();
    });
    loop.Run();
    lookout->Destroy();
    return list->Nodes().Widths().Settled();
}

// The counts of --counts "1000 10000 50000"; none when they are not
// numbers from 1 to MAX_DEVICES.
std::vector<std::size_t> Counts(int argc, char** argv) {
    std::string counts = "1000 10000 50000";
    for (int i = 1; i < argc; ++i) {
        if (const char* v = plim::bench::OptionValue(argc, argv, &i, "--counts")) {
            counts = v;
        } else {
            return {};
        }
    }
    std::vector<std::size_t> numbers;
    std::istringstream in(counts);
    for (std::size_t n = 0; in >> n;) {
        if (n < 1 || n > plim::bench::MAX_DEVICES) return {};
        numbers.push_back(n);
    }
    return numbers;
}

class WidthsBench {
public:
    explicit WidthsBench(std::vector<std::size_t> counts) : m_counts(std::move(counts)) {}

    int Measure() {
        for (const std::size_t n : m_counts) MeasureCount(n);
        return m_status;
    }

private:

    void MeasureCount(std::size_t n) {
        plim::DiscoveryThread::Options quiet;
        quiet.send_startup_query = false;
        const plim::DeviceSender silent{[] { return plim::SendResult{}; },
                                        [](const plim::TelegramBytes&, unsigned) { return plim::SendResult{}; }};
        auto* frame = new plim::MainFrame("Plim/OS Discoverer", silent, quiet);
        frame->Show();
        plim::bench::Pause(std::chrono::milliseconds(300));
        auto* list = dynamic_cast<plim::NodeListCtrl*>(frame->FindWindow(plim::ID_NODE_LIST));
        int wave_number = 0;
        for (const Wave wave : {Wave::FIRST, Wave::SECOND, Wave::FIRST}) {
            ++wave_number;
            std::vector<plim::TelegramEvent> events;
            for (std::size_t first = 0; first < n; first += BATCH) {
                std::vector<plim::ReceivedReply> batch;
                for (std::size_t i = first; i < n && i < first + BATCH; ++i) {
                    batch.push_back({plim::bench::DeviceReply(i, wave), 1});
                }
                auto store = std::make_shared<plim::PendingReplies>();
                store->Add(batch);
                events.emplace_back(std::move(store));
            }
            const std::int64_t start = MonotonicNs();
            const std::int64_t start_cpu = plim::bench::ThreadCpuNs();
            for (plim::TelegramEvent& event : events) frame->GetEventHandler()->ProcessEvent(event);
            const std::int64_t handled = MonotonicNs();
            const std::int64_t handled_cpu = plim::bench::ThreadCpuNs();
            const bool settled = RunUntilSettled(list);
            const std::int64_t done = MonotonicNs();
            if (!settled || list->GetItemCount() != static_cast<long>(n)) m_status = 1;
            plim::bench::Report()
                .Add("wave", std::int64_t{wave_number})
                .Add("count", static_cast<std::int64_t>(n))
                .Add("rows", static_cast<std::int64_t>(list->GetItemCount()))
                .Add("settled", std::int64_t{settled ? 1 : 0})
                .Add("reply_us", static_cast<double>(handled - start) / 1000.0 / static_cast<double>(n))
                .Add("reply_cpu_us", static_cast<double>(handled_cpu - start_cpu) / 1000.0 / static_cast<double>(n))
                .Add("rows_ms", plim::bench::Milliseconds(handled - start))
                .Add("widths_settled_ms", plim::bench::Milliseconds(done - start))
                .Print();
        }
        frame->Destroy();
        plim::bench::Pause(std::chrono::milliseconds(100));
    }

    std::vector<std::size_t> m_counts;
    int m_status = 0;
};

}  // namespace

int main(int argc, char** argv) {
    plim::tools::RequireLab();
    std::vector<std::size_t> counts = Counts(argc, argv);
    if (counts.empty()) {
        std::fprintf(stderr, "Usage: plim-bench-widths [--counts \"1000 10000 50000\"] (counts from 1 to %zu)\n",
                     plim::bench::MAX_DEVICES);
        return 2;
    }
    WidthsBench bench(std::move(counts));
    return plim::bench::RunWindowBench(argc, argv, [&bench] { return bench.Measure(); });
}
