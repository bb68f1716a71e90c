// plim-bench-program: the real main window with its real receiver, measured
// in-process. It builds a MainFrame (whose receiver sends the start-up query),
// waits until the table shows every device of the fleet in the order the
// node table defines with every column width final, then sends a second and
// a third query and waits each time for the table to show every device's
// newest reply, or until it stays unchanged when replies were lost. It reads
// only the window's public face: the list control's rows, texts and widths,
// and the receiver's drop counts. Exits 1 when a table is wrong or a wait
// never settles; lost replies are figures, not failures.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>

#include "bench/fleet.h"
#include "bench/measure.h"
#include "bench/window_bench.h"
#include "discovery/transport.h"
#include "tools/common/lab_guard.h"
#include "ui/main_frame.h"

namespace {

using plim::NODE_COLUMNS;
using plim::bench::MonotonicNs;
using plim::bench::Wave;

using Widths = std::array<int, NODE_COLUMNS>;

struct Options {
    std::size_t count = 1000;
    std::string pace = "unpaced";
    // The receiver's buffer request; the window's own when not given.
    int receive_buffer = plim::DiscoveryThread::Options{}.receive_buffer_bytes;
    int timeout_s = 30;   // per wave
    int settle_ms = 1000; // an incomplete table that stays unchanged this long is final
};

wxString Text(const std::string& bytes) { return wxString::From8BitData(bytes.data(), bytes.size()); }

// What the plain list control would show: its own automatic widths for the
// widest text of each column, found by measuring every text once.
class WidthReference {
public:
    WidthReference(wxListCtrl* plain, std::size_t count) : m_plain(plain), m_count(count) {
        wxClientDC dc(plain);
        dc.SetFont(plain->GetFont());
        const auto width = [&dc](const std::string& text) {
            wxCoord w = 0, h = 0;
            dc.GetTextExtent(Text(text), &w, &h);
            return static_cast<int>(w);
        };
        m_extents.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            const auto first = plim::bench::DeviceTexts(i, Wave::FIRST);
            const auto second = plim::bench::DeviceTexts(i, Wave::SECOND);
            m_extents[i] = {width(first.mac), width(first.ip), width(second.ip), width(first.host)};
        }
    }

    // Widths for a table whose row r shows device devices[r] in wave waves[r].
    Widths For(const std::vector<std::size_t>& devices, const std::vector<Wave>& waves) const {
        std::array<long, NODE_COLUMNS> widest{-1, -1, -1, -1, -1};
        std::array<int, NODE_COLUMNS> widest_extent{-1, -1, -1, -1, -1};
        for (std::size_t r = 0; r < devices.size(); ++r) {
            const auto& e = m_extents[devices[r]];
            const int extents[NODE_COLUMNS] = {e[0], waves[r] == Wave::SECOND ? e[2] : e[1], 0, 0, e[3]};
            for (int c : {0, 1, 4}) {
                if (extents[c] > widest_extent[c]) {
                    widest_extent[c] = extents[c];
                    widest[c] = static_cast<long>(r);
                }
            }
        }
        m_plain->DeleteAllItems();
        if (devices.empty()) return Widths{100, 100, 100, 100, 100};  // no row: the start widths
        // One row per column's widest text, made as the node table's rows are made.
        for (int c : {0, 1, 4}) {
            const auto r = static_cast<std::size_t>(widest[c]);
            const auto texts = plim::bench::DeviceTexts(devices[r], waves[r]);
            const long row = m_plain->InsertItem(0, Text(texts.mac), 0);
            for (int column = 1; column < NODE_COLUMNS; ++column) m_plain->SetItem(row, column, Text(texts.Column(column)));
        }
        Widths widths{};
        for (int c = 0; c < NODE_COLUMNS; ++c) {
            m_plain->SetColumnWidth(c, wxLIST_AUTOSIZE);
            widths[c] = m_plain->GetColumnWidth(c);
        }
        m_plain->DeleteAllItems();
        return widths;
    }

    std::size_t Count() const { return m_count; }

private:
    wxListCtrl* m_plain;
    std::size_t m_count;
    std::vector<std::array<int, 4>> m_extents;  // mac, ip (first and third), ip (second), host
};

// What the table must show when every reply of the wave arrived: device
// N-1 (the last to answer) on top, device 0 at the bottom.
struct ExpectedTable {
    std::size_t count;
    Wave wave;
    Widths widths;
    std::size_t DeviceAt(std::size_t row) const { return count - 1 - row; }
};

bool RowMatches(wxListCtrl* list, long row, std::size_t device, Wave wave) {
    const auto texts = plim::bench::DeviceTexts(device, wave);
    for (int c = 0; c < NODE_COLUMNS; ++c) {
        if (list->GetItemText(row, c) != Text(texts.Column(c))) return false;
    }
    return true;
}

// Which wave's reply a row shows (see Wave).
Wave WaveShown(wxListCtrl* list, long row) {
    if (list->GetItemText(row, 1).StartsWith("198.19.")) return Wave::SECOND;
    return list->GetItemText(row, 3).EndsWith(".2") ? Wave::THIRD : Wave::FIRST;
}

// A finished wave's table, read row by row and checked against what the
// node table must show for the replies that actually arrived.
struct TableAnalysis {
    std::size_t rows = 0;
    std::size_t of_wave = 0;  // rows showing this wave's reply
    std::string problem;      // empty when the table is right
};

// Room for reading a whole table, made before memory is first measured so
// that checking one wave leaves nothing behind in the next wave's figures.
struct AnalysisScratch {
    explicit AnalysisScratch(std::size_t count) {
        devices.reserve(count);
        waves.reserve(count);
        seen.reserve(count);
    }
    std::vector<std::size_t> devices;
    std::vector<Wave> waves;
    std::vector<char> seen;
};

TableAnalysis Analyse(wxListCtrl* list, Wave wave, const WidthReference& reference, AnalysisScratch& scratch) {
    TableAnalysis analysis;
    analysis.rows = static_cast<std::size_t>(list->GetItemCount());
    std::vector<std::size_t>& devices = scratch.devices;
    std::vector<Wave>& waves = scratch.waves;
    devices.clear();
    waves.clear();
    scratch.seen.assign(reference.Count(), 0);
    // Rows from the top, newest reply first: this wave's replies, then those
    // of devices whose last reply came in an earlier wave, wave by wave. The
    // waves are answered in order First, Second, Third, and within a wave in
    // device order, so rows go down by wave and, within a wave, by device.
    const auto age = [](Wave shown) { return static_cast<int>(shown); };
    int previous_wave = age(wave);
    long previous = -1;
    for (std::size_t r = 0; r < analysis.rows && analysis.problem.empty(); ++r) {
        const long row = static_cast<long>(r);
        const long device = plim::bench::DeviceIndexOfMac(list->GetItemText(row, 0).ToStdString());
        const bool known = device >= 0 && static_cast<std::size_t>(device) < reference.Count();
        if (!known || devices.size() >= reference.Count()) {
            analysis.problem = "row " + std::to_string(r) + " holds an unknown MAC";
            break;
        }
        const Wave shown = WaveShown(list, row);
        const bool current = shown == wave;
        if (age(shown) > previous_wave) {
            analysis.problem = "row " + std::to_string(r) + ": a reply of a later wave below an earlier one's";
        }
        if (age(shown) < previous_wave) {
            previous_wave = age(shown);
            previous = -1;
        }
        if (previous >= 0 && device >= previous) analysis.problem = "row " + std::to_string(r) + " out of order";
        if (scratch.seen[static_cast<std::size_t>(device)] != 0) {
            analysis.problem = "row " + std::to_string(r) + ": device twice";
        }
        if (!RowMatches(list, row, static_cast<std::size_t>(device), shown)) {
            analysis.problem = "row " + std::to_string(r) + ": cell texts differ from the reply";
        }
        scratch.seen[static_cast<std::size_t>(device)] = 1;
        previous = device;
        if (current) ++analysis.of_wave;
        devices.push_back(static_cast<std::size_t>(device));
        waves.push_back(shown);
    }
    if (analysis.problem.empty()) {
        const Widths expected = reference.For(devices, waves);
        for (int c = 0; c < NODE_COLUMNS; ++c) {
            if (list->GetColumnWidth(c) != expected[c]) {
                analysis.problem = "column " + std::to_string(c) + " is " + std::to_string(list->GetColumnWidth(c)) +
                                   " px wide, its widest text needs " + std::to_string(expected[c]);
                break;
            }
        }
    }
    return analysis;
}

// What the wait saw of the table at its last change.
struct Observation {
    long count = -1;
    Widths widths{};
    wxString top, bottom;
    bool operator==(const Observation&) const = default;
};

Observation Observe(wxListCtrl* list) {
    Observation seen;
    seen.count = list->GetItemCount();
    for (int c = 0; c < NODE_COLUMNS; ++c) seen.widths[c] = list->GetColumnWidth(c);
    if (seen.count > 0) {
        seen.top = list->GetItemText(0, 0) + list->GetItemText(0, 1);
        seen.bottom = list->GetItemText(seen.count - 1, 0) + list->GetItemText(seen.count - 1, 1);
    }
    return seen;
}

struct Moment {
    std::int64_t at_ns = 0, cpu_ns = 0, gui_cpu_ns = 0, resident = 0;
    // Resident memory costs a read of /proc: only where it is reported.
    static Moment Now(bool with_resident = true) {
        return {MonotonicNs(), plim::bench::ProcessCpuNs(), plim::bench::ThreadCpuNs(),
                with_resident ? plim::bench::ResidentBytes() : 0};
    }
};

// Replies lost so far, as the namespace's kernel counted them and as the
// window's receiver counted them.
struct Losses {
    std::int64_t kernel = 0;
    plim::DropCounts counted{};

    static Losses Now(const plim::MainFrame& frame) {
        return {plim::bench::UdpReceiveBufferErrors(), frame.ReceiveDrops()};
    }
    // What was lost between `before` and this; the window's counts start
    // again at its own queries, the kernel's never do.
    Losses Since(const Losses& before) const {
        const auto since = [](std::uint64_t now, std::uint64_t then) { return now >= then ? now - then : now; };
        return {kernel - before.kernel,
                {since(counted.by_system, before.counted.by_system), since(counted.by_store, before.counted.by_store)}};
    }
};

struct WaveResult {
    bool complete = false;
    Moment done;  // when the table became complete, or last changed; memory right after the wait
    std::int64_t heap = 0;  // allocator bytes in use right after the wait
    std::string problem;
};

class ProgramBench {
public:
    explicit ProgramBench(const Options& options) : m_options(options) {}
    // The three waves; 0 when every table was right.
    int Measure();

private:
    // Runs the event loop until `done` holds or the deadline passes, looking
    // every millisecond: often enough for the figures, seldom enough that the
    // looking costs the program under measurement next to nothing (looking
    // after every handled event would cost it as much as a reply does).
    static bool RunUntil(const std::function<bool()>& done, std::int64_t deadline_ns);
    WaveResult WaitForTable(wxListCtrl* list, const ExpectedTable& expected, std::int64_t start_ns);
    void Print(int wave, const WaveResult& result, const TableAnalysis& analysis, const Moment& start,
               std::int64_t resident_before, std::int64_t heap_before, const Losses& losses);

    Options m_options;
};

bool Parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        using plim::bench::OptionValue;
        using plim::bench::ParseNumber;
        bool good = false;
        if (const char* v = OptionValue(argc, argv, &i, "--count")) {
            good = ParseNumber(v, 1, static_cast<double>(plim::bench::MAX_DEVICES), &options.count);
        } else if (const char* v = OptionValue(argc, argv, &i, "--pace")) {
            options.pace = v;
            good = true;
        } else if (const char* v = OptionValue(argc, argv, &i, "--receive-buffer")) {
            good = ParseNumber(v, 1024, 1 << 30, &options.receive_buffer);
        } else if (const char* v = OptionValue(argc, argv, &i, "--timeout-s")) {
            good = ParseNumber(v, 1, 600, &options.timeout_s);
        } else if (const char* v = OptionValue(argc, argv, &i, "--settle-ms")) {
            good = ParseNumber(v, 10, 60000, &options.settle_ms);
        }
        if (!good) return false;
    }
    return true;
}

bool ProgramBench::RunUntil(const std::function<bool()>& done, std::int64_t deadline_ns) {
    bool reached = false;
    plim::bench::RunEventLoopUntil(
        [&] {
            reached = done();
            return reached || MonotonicNs() >= deadline_ns;
        },
        std::chrono::milliseconds(1));
    return reached;
}

WaveResult ProgramBench::WaitForTable(wxListCtrl* list, const ExpectedTable& expected, std::int64_t start_ns) {
    const std::int64_t deadline_ns = start_ns + static_cast<std::int64_t>(m_options.timeout_s) * plim::bench::NS_PER_S;
    WaveResult result;
    result.done = Moment::Now();
    Observation last;
    bool last_rejected = false;
    const std::int64_t settle_ns = std::int64_t{m_options.settle_ms} * plim::bench::NS_PER_MS;
    const auto count = static_cast<long>(expected.count);
    const auto complete = [&] {
        const Moment now = Moment::Now(false);
        const Observation seen = Observe(list);
        if (!(seen == last)) {
            last = seen;
            last_rejected = false;
            result.done = now;
        } else if (now.at_ns - result.done.at_ns > settle_ns && now.at_ns - start_ns > settle_ns) {
            return true;  // unchanged for long: this is all that will come
        }
        if (last_rejected || seen.count != count || seen.widths != expected.widths) return false;
        if (!RowMatches(list, 0, expected.DeviceAt(0), expected.wave) ||
            !RowMatches(list, count - 1, expected.DeviceAt(expected.count - 1), expected.wave)) {
            return false;
        }
        // Both ends are right: check every row once (not part of the time).
        for (long row = 1; row + 1 < count; ++row) {
            if (!RowMatches(list, row, expected.DeviceAt(static_cast<std::size_t>(row)), expected.wave)) {
                last_rejected = true;
                return false;
            }
        }
        result.complete = true;
        return true;
    };
    if (!RunUntil(complete, deadline_ns)) result.problem = "timed out";
    result.done.resident = plim::bench::ResidentBytes();
    result.heap = plim::bench::HeapInUseBytes();
    return result;
}

void ProgramBench::Print(int wave, const WaveResult& result, const TableAnalysis& analysis, const Moment& start,
                     std::int64_t resident_before, std::int64_t heap_before, const Losses& losses) {
    const auto n = static_cast<std::int64_t>(m_options.count);
    std::string problem = result.problem.empty() ? analysis.problem : result.problem;
    std::replace(problem.begin(), problem.end(), ' ', '_');
    plim::bench::Report()
        .Add("wave", std::int64_t{wave})
        .Add("count", n)
        .Add("pace", m_options.pace)
        .Add("rows", static_cast<std::int64_t>(analysis.rows))
        .Add("received", static_cast<std::int64_t>(analysis.of_wave))
        .Add("lost", n - static_cast<std::int64_t>(analysis.of_wave))
        .Add("complete", std::int64_t{result.complete ? 1 : 0})
        .Add("verified", problem.empty() ? std::string("ok") : problem)
        .Add("ms", plim::bench::Milliseconds(result.done.at_ns - start.at_ns))
        .Add("cpu_ms", plim::bench::Milliseconds(result.done.cpu_ns - start.cpu_ns))
        .Add("gui_cpu_ms", plim::bench::Milliseconds(result.done.gui_cpu_ns - start.gui_cpu_ns))
        .Add("rss_before", resident_before)
        .Add("rss_after", result.done.resident)
        .Add("bytes_per_device", static_cast<double>(result.done.resident - resident_before) / static_cast<double>(n))
        .Add("heap_per_device", static_cast<double>(result.heap - heap_before) / static_cast<double>(n))
        .Add("rcvbuf_drops", losses.kernel)
        .Add("system_dropped", static_cast<std::int64_t>(losses.counted.by_system))
        .Add("store_refused", static_cast<std::int64_t>(losses.counted.by_store))
        .Add("uid", static_cast<std::int64_t>(getuid()))
        .Add("may_force", std::int64_t{plim::bench::MayForceReceiveBuffer() ? 1 : 0})
        .Add("rcvbuf_request", static_cast<std::int64_t>(m_options.receive_buffer))
        // The receiver's own socket, as the kernel sized it.
        .Add("rcvbuf", plim::bench::ReceiveBufferOfUdpPort(plim::DISCOVERY_PORT))
        .Print();
}

int ProgramBench::Measure() {
    const std::size_t n = m_options.count;
    // A window like the main one, shown first, so that the toolkit's own
    // start-up memory is not counted as the table's. It also holds the plain
    // list control that gives the reference widths.
    auto* scratch = new wxFrame(nullptr, wxID_ANY, "bench reference");
    auto* plain = new wxListCtrl(scratch, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                 wxLC_REPORT | wxLC_EDIT_LABELS | wxLC_SINGLE_SEL | wxSUNKEN_BORDER);
    for (const char* heading : {"MAC", "IP", "Mask", "Gate", "Host"}) {
        plain->InsertColumn(plain->GetColumnCount(), heading, wxLIST_FORMAT_LEFT, 100);
    }
    // The window's rows carry a flag image of this size.
    auto* images = new wxImageList(plim::ROW_IMAGE_SIZE, plim::ROW_IMAGE_SIZE, true, 1);
    images->Add(wxBitmap(plim::ROW_IMAGE_SIZE, plim::ROW_IMAGE_SIZE));
    plain->AssignImageList(images, wxIMAGE_LIST_SMALL);
    scratch->Show();
    RunUntil([] { return false; }, MonotonicNs() + 300 * plim::bench::NS_PER_MS);
    const WidthReference reference(plain, n);
    std::vector<std::size_t> all(n);
    for (std::size_t r = 0; r < n; ++r) all[r] = n - 1 - r;
    const ExpectedTable first{n, Wave::FIRST, reference.For(all, std::vector<Wave>(n, Wave::FIRST))};
    const ExpectedTable second{n, Wave::SECOND, reference.For(all, std::vector<Wave>(n, Wave::SECOND))};
    const ExpectedTable third{n, Wave::THIRD, reference.For(all, std::vector<Wave>(n, Wave::THIRD))};
    AnalysisScratch analysis_scratch(n);
    scratch->Hide();
    RunUntil([] { return false; }, MonotonicNs() + 100 * plim::bench::NS_PER_MS);

    const std::int64_t resident_before = plim::bench::ResidentBytes();
    const std::int64_t heap_before = plim::bench::HeapInUseBytes();
    const std::int64_t kernel_drops_before = plim::bench::UdpReceiveBufferErrors();

    // First wave: the window's receiver sends the query while it is built.
    const Moment built_from = Moment::Now();
    plim::DiscoveryThread::Options receiver;
    receiver.receive_buffer_bytes = m_options.receive_buffer;
    auto* frame = new plim::MainFrame("Plim/OS Discoverer", plim::NetworkSender(), receiver);
    Losses lost{kernel_drops_before, {}};  // a new receiver counts from zero
    frame->Show();
    const Moment built = Moment::Now();
    auto* list = dynamic_cast<wxListCtrl*>(frame->FindWindow(plim::ID_NODE_LIST));
    if (list == nullptr) {
        std::fprintf(stderr, "plim-bench-program: the main window has no list control with id %d\n",
                     plim::ID_NODE_LIST);
        frame->Destroy();
        scratch->Destroy();
        return 1;
    }
    if (list->GetFont() != plain->GetFont()) {
        std::fprintf(stderr, "plim-bench-program: the node list uses another font than the reference list\n");
    }
    plim::bench::Report()
        .Add("build_ms", plim::bench::Milliseconds(built.at_ns - built_from.at_ns))
        .Add("build_cpu_ms", plim::bench::Milliseconds(built.cpu_ns - built_from.cpu_ns))
        .Add("rss_built", built.resident)
        .Print();
    WaveResult result = WaitForTable(list, first, built_from.at_ns);
    // The window is built by then; time counts from the query, CPU from the
    // end of construction (what follows is the replies' work).
    Moment start = built;
    start.at_ns = built_from.at_ns;
    Losses lost_now = Losses::Now(*frame);
    TableAnalysis analysis = Analyse(list, Wave::FIRST, reference, analysis_scratch);
    Print(1, result, analysis, start, resident_before, heap_before, lost_now.Since(lost));
    lost = lost_now;

    // Second wave: every device answers again and is known, with another IP;
    // third wave: known again, with its first IP (another gateway tells the
    // rows apart), to show memory has settled.
    // Lost replies leave a table incomplete: a figure, not a failure. A wrong
    // table or a wait that never settled is one.
    bool all_ok = result.problem.empty() && analysis.problem.empty();
    int wave_number = 1;
    for (const ExpectedTable* expected : {&second, &third}) {
        ++wave_number;
        start = Moment::Now();
        plim::SendQuery();
        result = WaitForTable(list, *expected, start.at_ns);
        lost_now = Losses::Now(*frame);
        analysis = Analyse(list, expected->wave, reference, analysis_scratch);
        Print(wave_number, result, analysis, start, resident_before, heap_before, lost_now.Since(lost));
        lost = lost_now;
        all_ok = all_ok && result.problem.empty() && analysis.problem.empty();
    }
    frame->Destroy();
    scratch->Destroy();
    return all_ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    plim::tools::RequireLab();
    Options options;
    if (!Parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "Usage: plim-bench-program --count N [--pace LABEL] [--receive-buffer BYTES] [--timeout-s S] "
                     "[--settle-ms MS]\n");
        return 2;
    }
    ProgramBench bench(options);
    return plim::bench::RunWindowBench(argc, argv, [&bench] { return bench.Measure(); });
}
