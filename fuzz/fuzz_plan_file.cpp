// A plan file of any content, as plim-discover apply and the window's
// Apply plan read it: reading never fails, every device and every wrong
// line is named by a line of the file, a message holds no control
// character (it goes to a terminal or a window), and the plan for the
// devices found sends only set telegrams built from their replies.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "discovery/telegram.h"
#include "fuzz/fuzz_check.h"
#include "model/plan_file.h"
#include "model/set_telegram.h"

namespace {

// Three devices a plan may name, one of them with a 16-byte host name.
std::vector<plim::NodeRecord> Found() {
    std::vector<plim::NodeRecord> found;
    const char* hosts[] = {"press-1", "=x", "conveyor-control"};
    for (std::uint8_t id = 1; id <= 3; ++id) {
        plim::TelegramBytes reply{};
        reply[plim::TYPE_OFFSET] = plim::TELE_REPLY;
        const std::uint8_t mac[plim::MAC_SIZE] = {0x02, 0x00, 0x5E, 0x00, 0x00, id};
        std::copy(mac, mac + plim::MAC_SIZE, reply.begin() + plim::MAC_OFFSET);
        const std::string_view host = hosts[id - 1];
        std::copy(host.begin(), host.end(), reply.begin() + plim::HOST_OFFSET);
        found.push_back(std::make_shared<const plim::NodeInfo>(reply, id));
    }
    return found;
}

void CheckVisible(const std::string& text) {
    FUZZ_CHECK(std::none_of(text.begin(), text.end(),
                            [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\x7F'; }));
}

std::size_t Lines(std::string_view bytes) {
    return 1 + static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) +
           static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\r'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const plim::PlanFile file = plim::ReadPlanFile(bytes);
    const std::size_t lines = Lines(bytes);
    for (const plim::PlanFile::Line& line : file.lines) FUZZ_CHECK(line.line >= 1 && line.line <= lines);
    for (const plim::PlanLineProblem& problem : file.wrong_lines) {
        FUZZ_CHECK(problem.line >= 1 && problem.line <= lines);
        CheckVisible(plim::DescribeLineProblem(problem));
    }
    static const std::vector<plim::NodeRecord> found = Found();
    const plim::Plan plan = plim::ResolvePlan(file, found);
    FUZZ_CHECK(plan.changes.size() + plan.not_found.size() <= file.lines.size());
    FUZZ_CHECK(plan.wrong_lines.size() >= file.wrong_lines.size());
    for (const plim::PlanLineProblem& problem : plan.wrong_lines) CheckVisible(plim::DescribeLineProblem(problem));
    for (const plim::PlannedChange& change : plan.changes) {
        FUZZ_CHECK(change.set_telegram == plim::BuildSetTelegram(change.device->telegram, change.values));
        FUZZ_CHECK(!change.values.mac);
        if (change.values.host) FUZZ_CHECK(change.values.host->size() <= plim::MAX_HOST_CHARACTERS);
    }
    return 0;
}
