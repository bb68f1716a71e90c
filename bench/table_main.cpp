// plim-bench-table: the real main window with its real receiver, built the
// same for Linux and for Windows, timed from its construction (its receiver
// sends the start-up query) until its list shows every device of the fleet,
// each row with the texts of its device's reply, newest on top. Prints one
// line:
//   count=N rows=R complete=0|1 ms=T
// where T is the time until the list was complete, or until it last
// changed when it never was. Exits 1 when the list stayed incomplete.
//   plim-bench-table --count N [--receive-buffer BYTES] [--timeout-s S]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <wx/listctrl.h>

#include "bench/fleet.h"
#include "bench/window_bench.h"
#include "discovery/address_text.h"
#include "discovery/platform.h"
#include "discovery/transport.h"
#include "ui/main_frame.h"

namespace {

using Clock = std::chrono::steady_clock;
using plim::bench::Wave;

// It sends datagrams: only where every address lies in the lab's range.
bool InsideLab() {
    std::error_code error;
    if (std::getenv("PLIM_LAB") == nullptr) return false;
    for (const plim::InterfaceAddress& address : plim::ListInterfaceAddresses(error)) {
        const std::string text = plim::FormatIp(address.address);
        if (text.rfind("198.18.", 0) != 0 && text.rfind("198.19.", 0) != 0 && text.rfind("127.", 0) != 0) return false;
    }
    return !error;
}

bool RowShows(const wxListCtrl& list, long row, std::size_t device) {
    const auto texts = plim::bench::DeviceTexts(device, Wave::FIRST);
    for (int column = 0; column < plim::NODE_COLUMNS; ++column) {
        const std::string& expected = texts.Column(column);
        if (list.GetItemText(row, column) != wxString::From8BitData(expected.data(), expected.size())) return false;
    }
    return true;
}

struct Options {
    std::size_t count = 0;
    plim::DiscoveryThread::Options receiver;
    std::chrono::seconds timeout{60};
};

// --count N [--receive-buffer BYTES] [--timeout-s S], each a positive number.
bool Parse(int argc, char** argv, Options& options) {
    if (argc % 2 == 0) return false;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        char* end = nullptr;
        const long value = std::strtol(argv[i + 1], &end, 10);
        if (end == argv[i + 1] || *end != '\0' || value <= 0) return false;
        if (option == "--count" && value <= static_cast<long>(plim::bench::MAX_DEVICES)) {
            options.count = static_cast<std::size_t>(value);
        } else if (option == "--receive-buffer" && value <= (1L << 30)) {
            options.receiver.receive_buffer_bytes = static_cast<int>(value);
        } else if (option == "--timeout-s") {
            options.timeout = std::chrono::seconds(value);
        } else {
            return false;
        }
    }
    return options.count > 0;
}

// The list holds every device, the last to answer on top; both ends are
// looked at each time, every row once they are right.
bool Complete(const wxListCtrl& list, std::size_t devices) {
    const auto count = static_cast<long>(devices);
    if (list.GetItemCount() != count) return false;
    if (!RowShows(list, 0, devices - 1) || !RowShows(list, count - 1, 0)) return false;
    for (long row = 1; row + 1 < count; ++row) {
        if (!RowShows(list, row, devices - 1 - static_cast<std::size_t>(row))) return false;
    }
    return true;
}

int Measure(const Options& options) {
    const Clock::time_point start = Clock::now();
    auto* frame = new plim::MainFrame("Plim/OS Discoverer", plim::NetworkSender(), options.receiver);
    frame->Show();
    auto* list = dynamic_cast<wxListCtrl*>(frame->FindWindow(plim::ID_NODE_LIST));
    Clock::time_point changed = start;
    Clock::time_point done = start;
    long rows = 0;
    bool complete = false;
    // Every 10 ms: often enough for the figure, seldom enough to cost the
    // window next to nothing.
    plim::bench::RunEventLoopUntil(
        [&] {
            const Clock::time_point now = Clock::now();
            if (list->GetItemCount() != rows) {
                rows = list->GetItemCount();
                changed = now;
            }
            // Seen complete now; checking every row is not part of the time.
            complete = rows == static_cast<long>(options.count) && Complete(*list, options.count);
            done = complete ? now : changed;
            return complete || now - start > options.timeout;
        },
        std::chrono::milliseconds(10));
    const auto took = std::chrono::duration<double, std::milli>(done - start);
    std::printf("count=%zu rows=%ld complete=%d ms=%.1f\n", options.count, rows, complete ? 1 : 0, took.count());
    std::fflush(stdout);
    frame->Destroy();
    return complete ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (!InsideLab()) {
        std::fprintf(stderr, "refusing to run outside the network lab (scripts/lab)\n");
        return 3;
    }
    const plim::SocketLayer sockets;
    if (sockets.Error()) {
        std::fprintf(stderr, "plim-bench-table: %s\n", plim::ErrorText(sockets.Error()).c_str());
        return 3;
    }
    Options options;
    if (!Parse(argc, argv, options)) {
        std::fprintf(stderr, "Usage: plim-bench-table --count N [--receive-buffer BYTES] [--timeout-s S]\n");
        return 2;
    }
    return plim::bench::RunWindowBench(argc, argv, [&options] { return Measure(options); });
}
