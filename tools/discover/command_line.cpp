/*
 * Reads the command line into a Request: one of the command structs filled in, or a UsageError
 * whose message is ready to print. ParseCommandLine settles help first, then the command name, and
 * hands the same ArgumentReader on to that command's parser, which takes the rest from left to
 * right. A parser stops at the first argument it refuses; what can only be judged with all
 * arguments seen, such as a missing MAC, is checked after its loop. Nothing here opens a file or a
 * socket, so bad arguments are found before either is touched.
 */
#include "tools/discover/command_line.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <iterator>

#include "discovery/platform.h"
#include "tools/discover/translated.h"

namespace plim::cli {
namespace {

// ASCII digits only, whatever the locale, and defined for a negative char as well, which UTF-8
// bytes may be.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "2", "0.5", "1.250": whole seconds with up to three decimals.
std::optional<std::chrono::milliseconds> ParseSeconds(std::string_view text) {
    // Without a dot, find gives npos and substr(0, npos) is the whole text, so "2" has no
    // fraction. A dot needs digits on both sides: ".5" and "2." are refused, and so are a sign, a
    // space or an exponent.
    const auto dot = text.find('.');
    const std::string_view whole = text.substr(0, dot);
    const std::string_view fraction = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
    // Six digits at most keep the arithmetic far from overflow: 999999 becomes 999999000 ms. The
    // range an option accepts is narrower and is checked in SecondsValue.
    if (whole.empty() || whole.size() > 6 || !std::all_of(whole.begin(), whole.end(), IsDigit)) return std::nullopt;
    if (dot != std::string_view::npos &&
        (fraction.empty() || fraction.size() > 3 || !std::all_of(fraction.begin(), fraction.end(), IsDigit))) {
        return std::nullopt;
    }
    long long milliseconds = 0;
    std::from_chars(whole.data(), whole.data() + whole.size(), milliseconds);  // digits only, checked above
    milliseconds *= 1000;
    // The first decimal counts 100 ms, the second 10, the third 1: "1.25" gives 1000 + 2 * 100 + 5
    // * 10 = 1250. With three decimals at most, scale drops to 0 only after the last one is added.
    long long scale = 100;
    for (const char c : fraction) {
        milliseconds += (c - '0') * scale;
        scale /= 10;
    }
    return std::chrono::milliseconds(milliseconds);
}

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// Walks the arguments once, front to back. The parsers share one reader by reference, so a value
// taken for an option is not met again as an argument of its own.
class ArgumentReader {
public:
    explicit ArgumentReader(const std::vector<std::string>& arguments) : m_arguments(arguments) {}

    bool AtEnd() const { return m_next >= m_arguments.size(); }
    // Must not be called at the end: it indexes without a check, so callers ask AtEnd first. The
    // reference points into the vector and stays good while the reader moves on, which lets a
    // parser hold the option while ValueOf takes its value.
    const std::string& Take() { return m_arguments[m_next++]; }

    // The value of an option given as "--name value" or "--name=value".
    std::optional<std::string> ValueOf(const std::string& option, std::string_view name, std::string* error) {
        const std::string prefix = std::string(name) + "=";
        // What follows "=" is the value even when it is empty: "--gate=" gives "", which is not a
        // missing value.
        if (option.rfind(prefix, 0) == 0) return option.substr(prefix.size());
        if (AtEnd()) {
            *error = Formatted(Translated("%s needs a value"), name);
            return std::nullopt;
        }
        // The next argument is the value whatever it looks like: in "--host --ip", "--ip" becomes
        // the host name.
        return Take();
    }

private:
    // A reference, not a copy: the vector must outlive the reader.
    const std::vector<std::string>& m_arguments;
    std::size_t m_next = 0;
};

// "--name" or "--name=...".
bool Names(const std::string& option, std::string_view name) {
    // The character after the name decides, so "--timeouts" is not taken for "--timeout". The size
    // is tested first, which keeps option[name.size()] inside the text.
    return option == name || (option.size() > name.size() && option.compare(0, name.size(), name) == 0 &&
                              option[name.size()] == '=');
}

// The value of --timeout or --wait (as "--timeout S" or "--timeout=S"), in
// range.
std::optional<std::chrono::milliseconds> SecondsValue(ArgumentReader& reader, const std::string& option,
                                                      std::string_view name, std::string* error) {
    const auto text = reader.ValueOf(option, name, error);
    if (!text) return std::nullopt;
    const auto timeout = ParseSeconds(*text);
    // Both bounds are themselves allowed: "0.1" is 100 ms and passes, "0.05" is 50 ms and does
    // not, and "600.001" is 600001 ms, one too many. Text that is no number gets the same message.
    if (!timeout || *timeout < MIN_TIMEOUT || *timeout > MAX_TIMEOUT) {
        *error = Formatted(Translated("%s needs a number of seconds from 0.1 to 600, not %s"), name, Quoted(*text));
        return std::nullopt;
    }
    return timeout;
}

// The expected form is a message of its own, translated separately and put in as the last %s. For
// "--ip" and the text "1.2" the untranslated message begins "--ip: '1.2' is not valid".
std::string ValueError(std::string_view option, const std::string& text, const SetupProblem& problem) {
    return Formatted(Translated("%s: %s is not valid; expected %s"), option, Quoted(text),
                     Translated(problem.expected.c_str()));
}

Request ParseList(ArgumentReader& reader) {
    ListRequest request;
    // Kept apart from request.format until the loop is done, so that both options together are
    // refused in either order, while one of them given twice does no harm.
    bool json = false;
    bool csv = false;
    while (!reader.AtEnd()) {
        const std::string& argument = reader.Take();
        std::string error;
        if (argument == "--json") {
            json = true;
        } else if (argument == "--csv") {
            csv = true;
        } else if (argument == "--once") {
            request.once = true;
        } else if (Names(argument, "--timeout")) {
            const auto timeout = SecondsValue(reader, argument, "--timeout", &error);
            if (!timeout) return UsageError{error};
            request.timeout = *timeout;
            // With both limits equal the search uses the whole time: after "--timeout 5" it goes
            // on listening for 5 s even when the answers were in after one.
            request.listen_at_least = *timeout;
        } else if (!argument.empty() && argument[0] == '-') {
            return UsageError{Formatted(Translated("unknown option %s for list"), Quoted(argument))};
        } else {
            // An empty argument ends here too, since the test above looks at its first character
            // only when there is one.
            return UsageError{Formatted(Translated("list takes no argument %s"), Quoted(argument))};
        }
    }
    if (json && csv) return UsageError{Translated("--json and --csv exclude each other")};
    if (json) request.format = OutputFormat::JSON;
    if (csv) request.format = OutputFormat::CSV;
    return request;
}

// The options that give a new value, and the line of the setup window whose
// check they pass.
struct ValueOption {
    std::string_view name;
    // cppcheck-suppress unusedStructMember ; read through the iterator in ParseSet
    SetupLine line;
};
// ParseSet searches this table, so a further option that gives a value needs a row here and no
// branch of its own there.
constexpr ValueOption VALUE_OPTIONS[] = {
    {"--ip", SetupLine::IP}, {"--mask", SetupLine::MASK}, {"--gate", SetupLine::GATE}, {"--host", SetupLine::HOST}};

Request ParseSet(ArgumentReader& reader) {
    SetRequest request;
    bool have_mac = false;
    bool have_value = false;
    while (!reader.AtEnd()) {
        const std::string& argument = reader.Take();
        std::string error;
        // Looked up before the test for a leading "-" further down, which would refuse these
        // options as unknown.
        const auto option = std::find_if(std::begin(VALUE_OPTIONS), std::end(VALUE_OPTIONS),
                                         [&](const ValueOption& known) { return Names(argument, known.name); });
        if (option != std::end(VALUE_OPTIONS)) {
            const auto value = reader.ValueOf(argument, option->name, &error);
            if (!value) return UsageError{error};
            // Each value is checked as soon as it is read and goes into request.values; a result
            // that is not empty describes what is wrong, so the first bad value ends the parsing.
            if (const auto problem = ReadSetupLine(option->line, *value, request.values)) {
                return UsageError{ValueError(option->name, *value, *problem)};
            }
            have_value = true;
        } else if (Names(argument, "--timeout")) {
            const auto timeout = SecondsValue(reader, argument, "--timeout", &error);
            if (!timeout) return UsageError{error};
            request.timeout = *timeout;
        } else if (Names(argument, "--wait")) {
            const auto wait = SecondsValue(reader, argument, "--wait", &error);
            if (!wait) return UsageError{error};
            // Stays unset without --wait, and RunSet relies on that difference: it then follows
            // the device for the length of the timeout instead.
            request.wait = *wait;
        } else if (Names(argument, "--card")) {
            const auto card = reader.ValueOf(argument, "--card", &error);
            if (!card) return UsageError{error};
            // Reached by "--card=" or by an empty argument after --card; both give a value, but
            // one that names nothing.
            if (card->empty()) return UsageError{Translated("--card needs the name of a network card, e.g. eth1")};
            request.card = *card;
        } else if (!argument.empty() && argument[0] == '-') {
            return UsageError{Formatted(Translated("unknown option %s for set"), Quoted(argument))};
        } else if (have_mac) {
            // Tested before the text is read as a MAC, so any second argument without a leading
            // "-" is refused here, even one that repeats the first address.
            return UsageError{Formatted(Translated("set takes one MAC address, not also %s"), Quoted(argument))};
        } else {
            const auto mac = ReadStrictMac(argument);
            if (!mac) {
                return UsageError{Formatted(Translated("%s is not a MAC address (six pairs of hex digits joined by "
                                                       "colons, e.g. 02:00:5E:00:00:01)"),
                                            Quoted(argument))};
            }
            request.mac = *mac;
            have_mac = true;
        }
    }
    // Only after the loop is it known what is absent, since the MAC may stand before, between or
    // after the options. --timeout, --wait and --card do not count as something to set.
    if (!have_mac) return UsageError{Translated("set needs the MAC address of the device")};
    if (!have_value) return UsageError{Translated("nothing to set: give --ip, --mask, --gate or --host")};
    return request;
}

Request ParseApply(ArgumentReader& reader) {
    ApplyRequest request;
    bool have_plan = false;
    bool options_ended = false;  // after "--" a plan may begin with "-"
    while (!reader.AtEnd()) {
        const std::string& argument = reader.Take();
        std::string error;
        // A lone "-" counts as an option and is refused as unknown. An empty argument counts as
        // the plan and is refused after the loop. Once "--" was seen, everything is a plan: "apply
        // -- --json" names a file called "--json".
        const bool option = !options_ended && !argument.empty() && argument[0] == '-';
        if (!option) {
            if (have_plan) return UsageError{Formatted(Translated("apply takes one plan, not also %s"), Quoted(argument))};
            request.plan = argument;
            have_plan = true;
        } else if (argument == "--") {
            options_ended = true;
        } else if (argument == "--dry-run") {
            request.dry_run = true;
        } else if (argument == "--json") {
            // There is no branch for --csv, so apply refuses it as unknown and the format stays
            // TABLE or JSON.
            request.format = OutputFormat::JSON;
        } else if (Names(argument, "--timeout")) {
            const auto timeout = SecondsValue(reader, argument, "--timeout", &error);
            if (!timeout) return UsageError{error};
            request.timeout = *timeout;
            // Moved together with the upper limit: left at its default of 2 s, it would let the
            // search end sooner than the user asked.
            request.listen_at_least = *timeout;
        } else if (Names(argument, "--wait")) {
            const auto wait = SecondsValue(reader, argument, "--wait", &error);
            if (!wait) return UsageError{error};
            request.wait = *wait;
        } else {
            return UsageError{Formatted(Translated("unknown option %s for apply"), Quoted(argument))};
        }
    }
    // have_plan alone is not enough, because an empty argument sets it too.
    if (!have_plan || request.plan.empty()) {
        return UsageError{Translated("apply needs a plan: a CSV or JSON file naming the devices by MAC")};
    }
    return request;
}

}  // namespace

Request ParseCommandLine(const std::vector<std::string>& arguments) {
    // Windows programs take "/?" for the help.
    const bool windows = ThisSystem() == System::WINDOWS;
    // Looks at every argument before any is parsed, so "list --bad -h" gives the help and no
    // error. It also matches where a value is expected: a separate "-h" after --host gives the
    // help, while "--host=-h" is read as a host name.
    if (std::any_of(arguments.begin(), arguments.end(), [windows](const std::string& argument) {
            return argument == "-h" || argument == "--help" || (windows && argument == "/?");
        })) {
        return HelpRequest{};
    }
    // The reader refers to the caller's vector, but the parsers copy the strings they keep, so the
    // Request does not depend on that vector afterwards.
    ArgumentReader reader(arguments);
    if (reader.AtEnd()) return UsageError{Translated("no command given: use list, set or apply")};
    const std::string& command = reader.Take();
    if (command == "--version") {
        if (!reader.AtEnd()) return UsageError{Translated("--version takes no arguments")};
        return VersionRequest{};
    }
    if (command == "list") return ParseList(reader);
    if (command == "set") return ParseSet(reader);
    if (command == "apply") return ParseApply(reader);
    // An empty command is no option and falls through to the last message, where it shows as ''.
    if (!command.empty() && command[0] == '-') {
        return UsageError{Formatted(Translated("unknown option %s"), Quoted(command))};
    }
    return UsageError{Formatted(Translated("unknown command %s: use list, set or apply"), Quoted(command))};
}

// Limits, defaults and exit statuses are written out by hand in this text: 0.1 to 600 seconds, the
// defaults 2, 10 and 120, and the statuses 0 to 7 repeat the constants of command_line.h and have
// to change with them.
std::string HelpText() {
    // TRANSLATORS: keep the commands, options and values (list, set, --json,
    // MAC, 198.18.0.20 ...) as they are; they are typed as shown.
    return Translated(R"(Usage: plim-discover list [--timeout S] [--once] [--json | --csv]
       plim-discover set MAC [--ip A] [--mask A] [--gate A] [--host NAME] [--timeout S] [--wait S]
                         [--card NAME]
       plim-discover apply PLAN [--dry-run] [--json] [--timeout S] [--wait S]
       plim-discover --help | --version

Finds the Plim/OS devices on the local Ethernet segments by a UDP broadcast
on port 10999, and changes the network settings of a device, or of many.

Commands:
  list      broadcast a query and collect the replies until they stop; while
            replies to a query were lost, ask again (at most 5 queries in
            all); then print one line per device (by MAC, the latest reply
            of each), sorted by MAC: a table, or JSON (--json) or CSV
            (--csv). Fields: mac, ip (the address in use), mask, gate,
            config_ip (the configured address), host.
  set MAC   find the device with this MAC by a query, send it a set telegram
            built from its reply with the given values (the others as it
            reported them; --ip is its configured address), query again and
            report whether it now shows the new values. When two devices
            answer with the MAC, with different settings (two devices given
            one MAC, or a forged reply), nothing is sent unless --card
            names the card of the one to change.
  apply PLAN
            read the plan, a CSV or JSON file with a line for each device:
            its MAC and the values to give it (columns mac, ip, mask, gate,
            host; an empty cell or a missing column keeps the device's
            value), or a list saved by the window or by list --csv or
            --json, whose config_ip is the address to set; find the devices
            by a search as list does; check every line and the whole plan
            (addresses in use, two devices given one address, gateways
            outside the subnet, addresses not reachable from here) and show
            what changes; then send the set telegrams, paced, each through
            the network card its device answered on, follow every device
            until it shows its new values, and report what became of each.
            Nothing is sent while a line of the plan is wrong.

Options:
  --timeout S     list: how long the search takes, 0.1 to 600 seconds, its
                  repeated queries within it (default: at least 2, then
                  until a query's replies came without a loss, at most 10);
                  set: seconds to wait for the device's reply, and again
                  for its answer (default 2); apply: the search for the
                  plan's devices, as list's
  --once          list: one query, even when replies to it were lost
  --wait S        set: while the device does not answer with the new values
                  (it may apply them only after a restart), keep asking every
                  few seconds until S seconds after the set telegram;
                  apply: how long each device is followed after its set
                  telegram (default 120)
  --card NAME     set: change the device that answers on the network card
                  NAME (e.g. eth1), built from its answer there; the set
                  telegram goes out through that card only
  --dry-run       apply: check the plan and show what would change; send
                  nothing
  --json, --csv   output format of list (default: a table); apply --json:
                  the report as JSON (with --dry-run what would change)
  --ip A          configured IPv4 address
  --mask A        net mask
  --gate A        default gateway
  --host NAME     host name, at most 15 characters, all within Latin-1
                  (up to U+00FF; may be empty)
  -h, --help      this text
  --version       the version

An address is four numbers 0-255 joined by dots, without leading zeros
(198.18.0.20); a mask's one bits all come before its zero bits; an empty
--gate means no gateway (0.0.0.0). A MAC is six pairs of hex digits joined
by colons (02:00:5E:00:00:01). Arguments are read as UTF-8; the host name
goes out in Latin-1, one byte a character, as the window sends it.
Anything else is refused before anything is sent. A plan's cells are
checked by the same rules; it is read in UTF-8, with or without a
byte-order mark, else in Windows-1252, its CSV cells separated by commas
or semicolons.

Replies arrive on UDP port 10999: no other program on this computer may
use that port meanwhile (the Plim/OS Discoverer window uses it too), and
a firewall must let them in.

Exit status: 0 done (set: the device shows the new values; apply: every
device sent to shows its new values); 1 set or apply sent, but a device
does not show the new values; 2 bad arguments (or no card of that name),
nothing sent; 3 port 10999 in use or nothing could be sent; 4 set: no
device with that MAC answered (on the card --card names); apply: a
device of the plan did not answer, so it was not sent to;
5 replies were dropped (list: replies to the last query, so devices may be
missing; set: the device's reply or answer may be among them; apply: a
device not found may be among them), how many on stderr; 6 apply: the
plan cannot be read, or a line or the plan is wrong, nothing sent; 7 set:
two devices answer with the MAC, with different settings, and no --card
(or one through which both answer) tells them apart, nothing sent. apply
exits with the first of 6, 3, 1, 5 and 4 that holds.
)");
}

}  // namespace plim::cli
