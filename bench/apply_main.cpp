// plim-bench-apply: many devices commissioned in one go, as users get it,
// against simulated devices (plim-devsim --count N, their MACs 02:00:00 and
// the serial from 1) inside the lab.
//   --window  the real main window with its real receiver: once its search
//             is complete, Select all and Assign addresses… (the range from
//             198.18.8.1, the dialog's Send… and the question's Yes given by
//             a dialog hook, nothing shown), then every telegram sent and
//             every device followed until the bar says all are settled
//             (the status line's course says when the sending ended). A 2 ms timer notes how long the window's thread was
//             kept from it: the longest pause and how many exceeded 50 and
//             100 ms, while the telegrams went out and while the devices
//             were followed.
//   --cli     plim-discover apply's own code with a plan of the N devices.
// Both with the receive buffer asked for by --receive-buffer. Prints one
// report line: how many were sent, how long sending took, and how long after
// the last telegram every device was settled.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include "bench/measure.h"
#include "bench/window_bench.h"
#include "discovery/discovery_thread.h"
#include "tools/common/lab_guard.h"
#include "tools/discover/apply_plan.h"
#include "ui/batch_window.h"
#include "ui/main_frame.h"
#include "ui/main_menu.h"
#include "ui/message_bar.h"
#include "ui/plan_dialog.h"

namespace {

using plim::bench::MonotonicNs;
using plim::bench::NS_PER_MS;

struct Options {
    bool window = true;
    std::size_t count = 0;
    int receive_buffer = plim::DiscoveryThread::Options{}.receive_buffer_bytes;
    int timeout_s = 120;
};

bool Parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        using plim::bench::OptionValue;
        using plim::bench::ParseNumber;
        const std::string arg = argv[i];
        bool good = false;
        if (arg == "--window" || arg == "--cli") {
            options.window = arg == "--window";
            good = true;
        } else if (const char* v = OptionValue(argc, argv, &i, "--count")) {
            good = ParseNumber(v, 1, 60000, &options.count);
        } else if (const char* v = OptionValue(argc, argv, &i, "--receive-buffer")) {
            good = ParseNumber(v, 1024, 1 << 30, &options.receive_buffer);
        } else if (const char* v = OptionValue(argc, argv, &i, "--timeout-s")) {
            good = ParseNumber(v, 10, 600, &options.timeout_s);
        }
        if (!good) return false;
    }
    return options.count > 0;
}

// Device `serial`'s MAC, as plim-devsim --count makes it.
std::string SimulatedMac(std::size_t serial) {
    char mac[18];
    std::snprintf(mac, sizeof mac, "02:00:00:%02X:%02X:%02X", static_cast<unsigned>((serial >> 16) & 0xFF),
                  static_cast<unsigned>((serial >> 8) & 0xFF), static_cast<unsigned>(serial & 0xFF));
    return mac;
}

int RunCli(const Options& options) {
    const std::filesystem::path plan =
        std::filesystem::temp_directory_path() / ("plim-bench-apply-" + std::to_string(::getpid()) + ".csv");
    {
        std::ofstream file(plan);
        file << "mac,ip,host\n";
        for (std::size_t serial = 1; serial <= options.count; ++serial) {
            const std::uint32_t address = (198u << 24 | 18u << 16 | 8u << 8) + static_cast<std::uint32_t>(serial);
            file << SimulatedMac(serial) << "," << (address >> 24) << "." << ((address >> 16) & 0xFF) << "."
                 << ((address >> 8) & 0xFF) << "." << (address & 0xFF) << ",press-" << serial << "\n";
        }
    }
    plim::cli::ApplyRequest request;
    request.plan = plan.string();
    request.format = plim::cli::OutputFormat::JSON;
    plim::DiscoveryThread::Options receiver;
    receiver.receive_buffer_bytes = options.receive_buffer;
    std::ostringstream out;
    std::ostringstream errors;
    const plim::cli::ApplyOutcome outcome = plim::cli::ApplyPlan(request, receiver, out, errors);
    std::filesystem::remove(plan);
    const std::string report = out.str();
    std::size_t confirmed = 0;
    for (std::size_t at = report.find("\"confirmed\""); at != std::string::npos; at = report.find("\"confirmed\"", at + 1)) {
        ++confirmed;
    }
    using std::chrono::duration_cast;
    using std::chrono::microseconds;
    plim::bench::Report()
        .Add("mode", "cli")
        .Add("n", static_cast<std::int64_t>(options.count))
        .Add("sent", static_cast<std::int64_t>(outcome.sent))
        .Add("confirmed", static_cast<std::int64_t>(confirmed))
        .Add("status", static_cast<std::int64_t>(outcome.status))
        .Add("search_ms", duration_cast<microseconds>(outcome.searched).count() / 1000.0)
        .Add("sending_ms", duration_cast<microseconds>(outcome.sending).count() / 1000.0)
        .Add("settled_after_last_ms", duration_cast<microseconds>(outcome.settled_after_last).count() / 1000.0)
        .Print();
    if (outcome.status != 0) std::fprintf(stderr, "%s", errors.str().c_str());
    return outcome.status == 0 ? 0 : 1;
}

// Sends what the dialog offers, as Send… and Yes would: nothing is shown.
class SendWithoutShowing : public wxModalDialogHook {
public:
    SendWithoutShowing() { Register(); }
    ~SendWithoutShowing() override { Unregister(); }
    SendWithoutShowing(const SendWithoutShowing&) = delete;
    SendWithoutShowing& operator=(const SendWithoutShowing&) = delete;
    std::string question;

protected:
    int Enter(wxDialog* dialog) override {
        if (auto* plan = dynamic_cast<plim::PlanDialog*>(dialog)) {
            // A range no simulated device uses: every one changes.
            if (auto* first = dynamic_cast<wxTextCtrl*>(plan->FindWindow("first_address"))) first->SetValue("198.18.8.1");
            return wxID_OK;
        }
        if (const auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) {
            question = box->GetMessage().utf8_string();
            return wxID_YES;
        }
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

struct Pauses {
    std::int64_t longest = 0;
    int over_50 = 0;
    int over_100 = 0;
    void Add(std::int64_t gap) {
        longest = std::max(longest, gap);
        if (gap > 50 * NS_PER_MS) ++over_50;
        if (gap > 100 * NS_PER_MS) ++over_100;
    }
};

int MeasureWindow(const Options& options) {
    const std::int64_t start = MonotonicNs();
    const std::int64_t deadline = start + static_cast<std::int64_t>(options.timeout_s) * plim::bench::NS_PER_S;
    plim::DiscoveryThread::Options receiver;
    receiver.receive_buffer_bytes = options.receive_buffer;
    auto* frame = new plim::MainFrame("Plim/OS Discoverer", plim::NetworkSender(), receiver);
    frame->Show();
    wxStatusBar* status = frame->GetStatusBar();
    const std::string all = "All " + std::to_string(options.count) + " devices answered";

    enum class Phase { SEARCHING, SENDING, FOLLOWING, DONE } phase = Phase::SEARCHING;
    SendWithoutShowing answer;
    plim::BatchWindow* batch = nullptr;
    std::int64_t last_tick = 0;
    std::int64_t sent_at = 0;
    std::int64_t last_sent = 0;
    std::int64_t settled = 0;
    Pauses sending;
    Pauses following;
    const std::int64_t cpu_before = plim::bench::ProcessCpuNs();
    // Looked at every 2 ms: a longer gap is the window held from its timers.
    plim::bench::RunEventLoopUntil([&] {
        const std::int64_t now = MonotonicNs();
        const std::int64_t gap = last_tick == 0 ? 0 : now - last_tick;
        last_tick = now;
        if (phase == Phase::SENDING) sending.Add(gap);
        if (phase == Phase::FOLLOWING) following.Add(gap);
        if (now > deadline) return true;
        switch (phase) {
            case Phase::SEARCHING:
                if (status->GetStatusText(0).utf8_string().find(all) == std::string::npos) return false;
                phase = Phase::SENDING;
                sent_at = MonotonicNs();
                // Ctrl+A, then Ctrl+Shift+A: the menu's commands.
                for (const int command : {int{wxID_SELECTALL}, plim::ID_ASSIGN_ADDRESSES}) {
                    wxCommandEvent menu(wxEVT_MENU, command);
                    frame->ProcessWindowEvent(menu);
                }
                last_tick = MonotonicNs();
                for (wxWindow* window : wxTopLevelWindows) {
                    if (window->GetName() == "batch") batch = dynamic_cast<plim::BatchWindow*>(window);
                }
                return batch == nullptr;
            case Phase::SENDING:
                // The status line tells the sending while it lasts.
                if (status->GetStatusText(0).StartsWith("Sending settings:")) return false;
                phase = Phase::FOLLOWING;
                last_sent = now;
                return false;
            case Phase::FOLLOWING: {
                // The bar reports once every device is settled.
                const auto* bar = dynamic_cast<plim::MessageBar*>(frame->FindWindow("message bar"));
                const wxString said = bar != nullptr && bar->IsShown() ? bar->Text() : wxString();
                const auto has = [&said](const char* part) { return said.find(part) != wxString::npos; };
                const bool settled_all = has("Settings confirmed for all") || (has("Confirmed ") && !has("waiting"));
                if (!settled_all) return false;
                phase = Phase::DONE;
                settled = now;
                return true;
            }
            case Phase::DONE: return true;
        }
        return true;
    }, std::chrono::milliseconds(2));
    // The batch's window follows every quarter second: its last word.
    if (batch != nullptr) batch->Follow();
    const std::string summary = batch != nullptr ? batch->Summary().utf8_string() : std::string();
    const std::string confirmed = "Confirmed " + std::to_string(options.count) + " of " + std::to_string(options.count);
    plim::bench::Report()
        .Add("mode", "window")
        .Add("n", static_cast<std::int64_t>(options.count))
        .Add("all_confirmed", summary == confirmed ? "yes" : "no")
        .Add("sending_ms", plim::bench::Milliseconds(last_sent - sent_at))
        .Add("settled_after_last_ms", plim::bench::Milliseconds(settled == 0 ? -1 : settled - last_sent))
        .Add("sending_longest_pause_ms", plim::bench::Milliseconds(sending.longest))
        .Add("sending_pauses_over_50ms", static_cast<std::int64_t>(sending.over_50))
        .Add("following_longest_pause_ms", plim::bench::Milliseconds(following.longest))
        .Add("following_pauses_over_50ms", static_cast<std::int64_t>(following.over_50))
        .Add("pauses_over_100ms", static_cast<std::int64_t>(sending.over_100) + following.over_100)
        .Add("cpu_ms", plim::bench::Milliseconds(plim::bench::ProcessCpuNs() - cpu_before))
        .Print();
    if (summary != confirmed) std::fprintf(stderr, "plim-bench-apply: %s (%s)\n", summary.c_str(), answer.question.c_str());
    frame->Destroy();
    return summary == confirmed ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    plim::tools::RequireLab();
    Options options;
    if (!Parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "Usage: plim-bench-apply --window|--cli --count N [--receive-buffer BYTES] [--timeout-s S]\n");
        return 2;
    }
    if (!options.window) return RunCli(options);
    return plim::bench::RunWindowBench(argc, argv, [&options] { return MeasureWindow(options); });
}
