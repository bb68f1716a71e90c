#include "tools/discover/apply_plan.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/change_check.h"
#include "model/commissioning.h"
#include "model/plan_file.h"
#include "tools/discover/apply_output.h"
#include "tools/discover/command_search.h"
#include "tools/discover/list_search.h"
#include "tools/discover/node_output.h"

namespace plim::cli {
namespace {

constexpr const char* PREFIX = "plim-discover: ";

std::string Preview(const Plan& plan, OutputFormat format) {
    return format == OutputFormat::JSON ? PreviewAsJson(plan) : FormatPreview(plan);
}

}  // namespace

ApplyOutcome ApplyPlan(const ApplyRequest& request, const DiscoveryThread::Options& receiver, std::ostream& out,
                       std::ostream& errors) {
    using Clock = CommandSearch::Clock;
    ApplyOutcome outcome;
    const auto fail = [&](int status, const std::string& message) {
        errors << PREFIX << message << "\n";
        outcome.status = status;
        return outcome;
    };
    std::string error;
    const std::optional<std::string> bytes = ReadPlanBytes(request.plan, error);
    if (!bytes) return fail(EXIT_PLAN_WRONG, error);
    const PlanFile file = ReadPlanFile(*bytes);
    if (!file.wrong_lines.empty()) {
        // Nothing could be sent: no datagram at all, not even the search.
        Plan wrong;
        wrong.wrong_lines = file.wrong_lines;
        out << Preview(wrong, request.format) << std::flush;
        outcome.status = EXIT_PLAN_WRONG;
        return outcome;
    }

    // The search as list's: every device of the segments, so that the check
    // knows every address in use.
    Search::Options options;
    options.follow_up_longest = request.wait;
    CommandSearch command(receiver, options);
    if (!command.Start(&error)) return fail(EXIT_NETWORK, error);
    Search& search = command.Searching();
    const Clock::time_point start = Clock::now();
    ListenAsList(command, request.listen_at_least, request.timeout);
    outcome.searched = Clock::now() - start;
    const bool lost_replies = search.Rounds().LastTally().Lost() > 0;
    if (lost_replies) errors << PREFIX << DropsMessage(search.Rounds().LastTally().lost) << "\n";

    const std::vector<NodeRecord> listed = command.Nodes().AllRecords();
    Plan plan = ResolvePlan(file, listed);
    CheckPlan(plan, listed, search.Cards());
    const bool json = request.format == OutputFormat::JSON;
    const bool sending = !request.dry_run && QuestionFor(plan).may_send;
    // With --json a script gets one document: the report when sent, else the
    // preview that says why not.
    if (!json || !sending) out << Preview(plan, request.format) << std::flush;
    if (!sending) {
        outcome.status = ApplyExitStatus(plan, nullptr, lost_replies);
        return outcome;
    }

    const Clock::time_point searched = Clock::now();
    Commissioning batch(search, std::move(plan), Search::Current());
    while (batch.Sending()) {
        batch.Advance(Search::Current());
        // The search takes the replies meanwhile.
        if (const auto next = batch.NextDeadline()) command.RunUntil([] { return false; }, *next);
    }
    const Clock::time_point last_sent = Clock::now();
    outcome.sending = last_sent - searched;
    outcome.sent = batch.Sender().Count().sent;
    errors << PREFIX << batch.Sender().ProgressText() << std::endl;
    // Each device is followed for --wait after its telegram, the last one
    // the longest.
    command.RunUntil([&] { return batch.Settled(); },
                     Clock::now() + request.wait + SetFollowUp::ANSWER_WAIT + std::chrono::seconds(1));
    outcome.settled_after_last = Clock::now() - last_sent;
    const CommissionReport report = batch.Report();
    out << (json ? ReportAsJson(report) : FormatReport(report)) << std::flush;
    outcome.status = ApplyExitStatus(batch.ThePlan(), &report, lost_replies);
    return outcome;
}

}  // namespace plim::cli
