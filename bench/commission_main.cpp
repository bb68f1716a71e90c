// plim-bench-commission: what commissioning many devices in one go costs the
// window's thread, without a window: assigning a range and checking it,
// reading a saved list back as a plan, the paced sending (each call to the
// sender), following every device (each reply, each wait that ends), and
// the report. The clock is the benchmark's own, so that a 120 s follow-up
// takes no 120 s; the figures are the program's work alone. For contrast it
// also times a follow-up that would look at every device on every reply.
//
// With --send-in-lab the telegrams really go out, through the cards of a
// lab namespace (scripts/lab), on the real clock: the longest call to the
// sender then includes the system's sends.
//
//   plim-bench-commission [--count N]... [--send-in-lab]   (default: 1000 and 10000)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/measure.h"
#include "discovery/address_text.h"
#include "discovery/transport.h"
#include "model/address_range.h"
#include "model/batch_sender.h"
#include "model/change_check.h"
#include "model/commission_report.h"
#include "model/node_export.h"
#include "model/plan_file.h"
#include "model/set_follow_up.h"
#include "tools/common/lab_guard.h"

namespace {

using Clock = plim::SetFollowUp::Clock;

// How long after a query each device's answer comes, and how long a
// restarting device is silent after its set telegram.
constexpr std::chrono::milliseconds ANSWER_DELAY{5};
constexpr std::chrono::seconds RESTART{5};
using plim::NodeRecord;
using plim::TelegramBytes;

NodeRecord Device(std::size_t i) {
    TelegramBytes bytes{};
    bytes[plim::TYPE_OFFSET] = plim::TELE_REPLY;
    const std::uint8_t mac[plim::MAC_SIZE] = {0x02, 0x00, 0x5E, static_cast<std::uint8_t>(i >> 16),
                                             static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i)};
    std::memcpy(bytes.data() + plim::MAC_OFFSET, mac, sizeof mac);
    // 198.18.0.0/15: room for 131,070 devices.
    const std::uint32_t address = (198u << 24 | 18u << 16) + 1 + static_cast<std::uint32_t>(i);
    const std::uint8_t ip[4] = {static_cast<std::uint8_t>(address >> 24), static_cast<std::uint8_t>(address >> 16),
                                static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address)};
    std::memcpy(bytes.data() + plim::IP_OFFSET, ip, sizeof ip);
    std::memcpy(bytes.data() + plim::CONFIG_IP_OFFSET, ip, sizeof ip);
    const std::uint8_t mask[4] = {255, 254, 0, 0};
    std::memcpy(bytes.data() + plim::MASK_OFFSET, mask, sizeof mask);
    const std::uint8_t gate[4] = {198, 18, 0, 1};
    std::memcpy(bytes.data() + plim::GATE_OFFSET, gate, sizeof gate);
    char host[17];
    std::snprintf(host, sizeof host, "old-%05u", static_cast<unsigned>(i % 100000));
    std::memcpy(bytes.data() + plim::HOST_OFFSET, host, std::strlen(host));
    return std::make_shared<const plim::NodeInfo>(bytes, 2);
}

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Longest {
    double most_us = 0;
    double total_us = 0;
    std::size_t calls = 0;
    template <typename Work>
    void Time(Work&& work) {
        const auto start = Clock::now();
        work();
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        most_us = std::max(most_us, us);
        total_us += us;
        ++calls;
    }
};

std::vector<plim::InterfaceAddress> Cards() {
    return {{"lab0", 2, true, true, true, false, plim::ReadStrictIp("198.18.0.1").value(),
             plim::ReadStrictIp("255.254.0.0").value()}};
}

TelegramBytes Showing(const TelegramBytes& set) {
    plim::DiscoveryTelegram shows(set);
    shows.SetType(plim::TELE_REPLY);
    return shows.Bytes();
}

void Run(std::size_t count, bool send_in_lab) {
    std::vector<NodeRecord> listed;
    for (std::size_t i = 0; i < count; ++i) listed.push_back(Device(i));

    // A range for every device, 198.19.0.1 up, with numbered names.
    auto start = Clock::now();
    plim::RangeRequest range;
    range.first_address = plim::ReadStrictIp("198.19.0.1").value();
    std::string problem;
    range.host = plim::HostPattern::Read("press-{n:05}", problem);
    plim::Plan plan = plim::AssignRange(listed, range);
    const double assign_ms = MsSince(start);
    start = Clock::now();
    plim::CheckPlan(plan, listed, Cards());
    const double check_ms = MsSince(start);
    const plim::PlanQuestion question = plim::QuestionFor(plan);

    // The saved list read back as a plan, every line unchanged.
    const std::string saved = plim::RecordsAsCsv(listed);
    start = Clock::now();
    const plim::Plan read_back = plim::ResolvePlan(plim::ReadPlanFile(saved), listed);
    const double read_ms = MsSince(start);
    const std::string saved_json = plim::RecordsAsJson(listed);
    start = Clock::now();
    const plim::Plan json_back = plim::ResolvePlan(plim::ReadPlanFile(saved_json), listed);
    const double read_json_ms = MsSince(start);

    // Sending, paced, each telegram told to the follow-up, which the
    // devices' answers reach meanwhile: every device answers every query 5 ms
    // later, with its new values once sent; every other one restarts first
    // and is silent for 5 s after its set telegram. One clock for all, the
    // benchmark's own (with --send-in-lab the real one while sending).
    plim::SetFollowUp follow_up;
    std::size_t sent = 0;
    const plim::DeviceSender network = plim::NetworkSender();
    plim::BatchSender::Send send = [&](const TelegramBytes& set, unsigned card, Clock::time_point) {
        ++sent;
        if (send_in_lab) return network.set(set, card);
        return plim::SendResult{};
    };
    std::vector<std::optional<Clock::time_point>> sent_at(plan.changes.size());
    Clock::time_point now = Clock::now();
    plim::BatchSender sender(
        plim::BatchSender::TelegramsOf(plan), send,
        [&](const TelegramBytes& set, bool went, Clock::time_point at) {
            follow_up.SetTelegramSent(set, went, at);
            sent_at[set[plim::MAC_OFFSET + 5] | set[plim::MAC_OFFSET + 4] << 8 | set[plim::MAC_OFFSET + 3] << 16] = at;
        },
        now);
    const Clock::time_point sending_starts = now;
    Clock::time_point sending_ends = now;
    Longest advance;
    Longest reply;
    Longest wait_ends;
    Longest deadline_asked;
    std::size_t queries = 0;
    double longest_burst_ms = 0;
    std::vector<Clock::time_point> answers_due;
    bool queried_after_sending = false;
    const auto query = [&](Clock::time_point at) {
        follow_up.QuerySent(at);
        answers_due.push_back(at + ANSWER_DELAY);
    };
    while (true) {
        std::optional<Clock::time_point> next = sender.NextDeadline();
        const auto earliest = [&next](std::optional<Clock::time_point> at) {
            if (at && (!next || *at < *next)) next = at;
        };
        std::optional<Clock::time_point> followed;
        deadline_asked.Time([&] { followed = follow_up.NextDeadline(); });
        earliest(followed);
        if (!answers_due.empty()) earliest(*std::min_element(answers_due.begin(), answers_due.end()));
        if (!next) break;
        if (send_in_lab && sender.NextDeadline() == next) {
            std::this_thread::sleep_until(*next);
            now = std::max(*next, Clock::now());
        } else {
            now = std::max(now, *next);
        }
        if (!sender.Done()) {
            advance.Time([&] { sender.Advance(now); });
            if (sender.Done()) sending_ends = now;
        }
        if (sender.Done() && !queried_after_sending) {
            // As the window and plim-discover do once the last telegram is out.
            queried_after_sending = true;
            query(now);
        }
        for (auto due = answers_due.begin(); due != answers_due.end();) {
            if (*due > now) {
                ++due;
                continue;
            }
            const auto burst_start = Clock::now();
            for (std::size_t i = 0; i < plan.changes.size(); ++i) {
                const bool restarting = i % 2 == 1 && sent_at[i] && *due < *sent_at[i] + RESTART;
                if (restarting) continue;
                const TelegramBytes answer =
                    sent_at[i] ? Showing(plan.changes[i].set_telegram) : plan.changes[i].device->telegram;
                reply.Time([&] { follow_up.ReplyArrived(answer, *due); });
            }
            longest_burst_ms = std::max(longest_burst_ms, MsSince(burst_start));
            due = answers_due.erase(due);
        }
        wait_ends.Time([&] { follow_up.Advance(now); });
        if (follow_up.QueryDue()) {
            ++queries;
            query(now);
        }
    }
    const double sending_s = std::chrono::duration<double>(sending_ends - sending_starts).count();
    const double settled_s = std::chrono::duration<double>(now - sending_ends).count();

    start = Clock::now();
    const plim::CommissionReport report = plim::MakeReport(plan, sender, follow_up);
    const std::string csv = plim::ReportAsCsv(report, {';', true});
    const double report_ms = MsSince(start);

    // For contrast: a follow-up that looked at every device on every reply.
    std::vector<Clock::time_point> deadlines(count, now + plim::SetFollowUp::LONGEST);
    std::size_t due = 0;
    start = Clock::now();
    for (std::size_t r = 0; r < count; ++r) {
        for (const Clock::time_point deadline : deadlines) due += deadline <= now ? 1 : 0;
    }
    const double scan_ms = MsSince(start);

    std::printf("| %zu | %.1f | %.1f | %.1f / %.1f | %.1f | %.1f | %.2f | %.1f | %.1f | %zu | %.2f | %.1f | %.1f | %.1f | %.1f | %s |\n",
                count, assign_ms, check_ms, read_ms, read_json_ms, sending_s, advance.most_us,
                advance.total_us / static_cast<double>(std::max<std::size_t>(sent, 1)), settled_s, reply.most_us, queries,
                longest_burst_ms, wait_ends.most_us, deadline_asked.most_us, report_ms, scan_ms,
                (follow_up.Count().confirmed == count && read_back.ToSend() == 0 && json_back.ToSend() == 0 && json_back.changes.size() == count && question.may_send && due == 0 &&
                 csv.size() > count)
                    ? "all confirmed"
                    : "NOT ALL CONFIRMED");
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::size_t> counts;
    bool send_in_lab = false;
    for (int i = 1; i < argc; ++i) {
        if (const char* value = plim::bench::OptionValue(argc, argv, &i, "--count")) {
            std::size_t count = 0;
            if (!plim::bench::ParseNumber(value, 1, 100000, &count)) {
                std::fprintf(stderr, "plim-bench-commission: --count takes 1 to 100000\n");
                return 2;
            }
            counts.push_back(count);
        } else if (std::strcmp(argv[i], "--send-in-lab") == 0) {
            send_in_lab = true;
        } else {
            std::fprintf(stderr, "usage: plim-bench-commission [--count N]... [--send-in-lab]\n");
            return 2;
        }
    }
    if (counts.empty()) counts = {1000, 10000};
    // The real sends go out only inside the lab.
    if (send_in_lab) plim::tools::RequireLab();
    std::printf("| N | assign ms | check ms | read saved list ms (CSV / JSON) | sending s | longest send call µs | µs a telegram | "
                "all confirmed s after the last | longest reply µs | follow-up queries | one query's answers ms | "
                "longest Advance µs | longest NextDeadline µs | report ms | "
                "scan-every-device follow-up, one query's answers ms | |\n");
    std::printf("|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|\n");
    for (const std::size_t count : counts) Run(count, send_in_lab);
    return 0;
}
