#include "model/plan_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <system_error>
#include <unordered_map>

#include "discovery/platform.h"
#include "model/node_export.h"
#include "model/translatable.h"

namespace plim {
namespace {

constexpr std::string_view UTF8_MARK = "\xEF\xBB\xBF";
constexpr std::uintmax_t MOST_PLAN_BYTES = 16u << 20;

// The byte where `text` stops being UTF-8, or npos.
std::size_t NotUtf8At(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        std::size_t length = 0;
        char32_t code = 0;
        if (lead < 0x80) {
            ++at;
            continue;
        }
        if ((lead & 0xE0) == 0xC0) {
            length = 1;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 2;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 3;
            code = lead & 0x07;
        } else {
            return at;
        }
        for (std::size_t i = 1; i <= length; ++i) {
            if (at + i >= text.size()) return at;
            const auto next = static_cast<unsigned char>(text[at + i]);
            if ((next & 0xC0) != 0x80) return at;
            code = code << 6 | (next & 0x3F);
        }
        constexpr char32_t SMALLEST_OF_LENGTH[] = {0, 0x80, 0x800, 0x10000};
        if (code < SMALLEST_OF_LENGTH[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return at;
        at += length + 1;
    }
    return std::string_view::npos;
}

void AppendUtf8(std::string& text, char32_t code) {
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (code >> 18));
        text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Windows-1252 as UTF-8; its five unassigned bytes as the C1 characters of
// their values, as browsers read them.
std::string FromWindows1252(std::string_view bytes) {
    static constexpr std::array<char16_t, 32> HIGH = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::string text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        AppendUtf8(text, byte >= 0x80 && byte < 0xA0 ? HIGH[byte - 0x80] : byte);
    }
    return text;
}

// A cell's text as a message shows it: control characters as their
// symbols, a long text cut.
std::string Shown(std::string_view utf8) {
    constexpr std::size_t MOST = 40;
    std::string shown;
    std::size_t characters = 0;
    for (std::size_t at = 0; at < utf8.size(); ++at) {
        const auto byte = static_cast<unsigned char>(utf8[at]);
        if ((byte & 0xC0) != 0x80 && ++characters > MOST) {
            shown += "…";
            break;
        }
        if (byte < 0x20) {
            AppendUtf8(shown, 0x2400u + byte);
        } else if (byte == 0x7F) {
            AppendUtf8(shown, 0x2421u);
        } else if (byte == 0xC2 && at + 1 < utf8.size() && static_cast<unsigned char>(utf8[at + 1]) < 0xA0) {
            AppendUtf8(shown, 0xFFFDu);  // a C1 control character
            ++at;
        } else {
            shown += utf8[at];
        }
    }
    return shown;
}

std::string Quoted(std::string_view utf8) { return "\"" + Shown(utf8) + "\""; }

enum class Column { MAC, IP, MASK, GATE, CONFIG_IP, HOST };

std::optional<Column> ColumnNamed(std::string_view heading) {
    std::string lower(heading);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    static const std::map<std::string, Column, std::less<>> NAMES = {
        {"mac", Column::MAC},   {"ip", Column::IP},          {"mask", Column::MASK},
        {"gate", Column::GATE}, {"config_ip", Column::CONFIG_IP}, {"host", Column::HOST}};
    const auto named = NAMES.find(lower);
    if (named == NAMES.end()) return std::nullopt;
    return named->second;
}

const char* const KNOWN_COLUMNS = TranslatedLater("mac, ip, mask, gate, config_ip and host");

// One device's cells as the file gives them, before they are checked.
struct Cell {
    Column column;
    std::string heading;
    std::string text;
};
struct Entry {
    std::size_t line = 0;
    std::vector<Cell> cells;  // those with a value
    // It has config_ip as a column or key, with a value or not: the saved
    // list's form, whose ip is the address in use.
    bool saved_list = false;
};

class Reader {
public:
    explicit Reader(PlanFile& file) : m_file(file) {}

    void Problem(std::size_t line, std::string column, std::string text) {
        m_file.wrong_lines.push_back({line, std::move(column), std::move(text)});
    }

    // Checks the cells of one device and adds it.
    void Take(const Entry& entry) {
        PlanFile::Line line;
        line.line = entry.line;
        bool has_mac = false;
        bool wrong = false;
        for (const Cell& cell : entry.cells) {
            std::optional<SetupLine> setup_line;
            switch (cell.column) {
                case Column::MAC: {
                    SetupValues read;
                    if (const auto problem = ReadSetupLine(SetupLine::MAC, cell.text, read)) {
                        Invalid(entry.line, cell, problem->expected);
                        wrong = true;
                    } else {
                        line.mac = *read.mac;
                        has_mac = true;
                    }
                    continue;
                }
                case Column::HOST:
                    line.host = cell.text;
                    line.host_column = cell.heading;
                    continue;
                case Column::IP:
                    if (entry.saved_list) continue;  // the address in use; config_ip is set
                    setup_line = SetupLine::IP;
                    break;
                case Column::CONFIG_IP: setup_line = SetupLine::IP; break;
                case Column::MASK: setup_line = SetupLine::MASK; break;
                case Column::GATE: setup_line = SetupLine::GATE; break;
            }
            if (const auto problem = ReadSetupLine(*setup_line, cell.text, line.values)) {
                Invalid(entry.line, cell, problem->expected);
                wrong = true;
            }
        }
        if (!has_mac) {
            if (!wrong) Problem(entry.line, "mac", TranslatedNow("no MAC address: the line names no device"));
            return;
        }
        const auto earlier = m_line_of_mac.find(FormatMac(line.mac));
        if (earlier != m_line_of_mac.end()) {
            Problem(entry.line, "mac",
                    FilledIn(TranslatedNow("the MAC address of line %s again: a device may be planned once only"),
                             {std::to_string(earlier->second)}));
            return;
        }
        m_line_of_mac.emplace(FormatMac(line.mac), entry.line);
        if (!wrong) m_file.lines.push_back(std::move(line));
    }

private:
    void Invalid(std::size_t line, const Cell& cell, const std::string& expected) {
        Problem(line, cell.heading,
                FilledIn(TranslatedNow("%s is not valid; expected %s"), {Quoted(cell.text), TranslatedNow(expected.c_str())}));
    }

    PlanFile& m_file;
    std::unordered_map<std::string, std::size_t> m_line_of_mac;
};

// ---- CSV

struct Record {
    std::size_t line = 0;
    std::vector<std::string> fields;
};

// The records of `text`; false with the problem when a quote is wrong.
bool ReadRecords(std::string_view text, char separator, std::vector<Record>& records, Reader& reader) {
    std::size_t line = 1;
    std::size_t at = 0;
    while (at < text.size()) {
        Record record;
        record.line = line;
        while (true) {
            std::string field;
            if (at < text.size() && text[at] == '"') {
                const std::size_t opened_on = line;
                ++at;
                while (true) {
                    if (at >= text.size()) {
                        reader.Problem(opened_on, "", TranslatedNow("a quote opened here is never closed"));
                        return false;
                    }
                    if (text[at] == '"') {
                        if (at + 1 < text.size() && text[at + 1] == '"') {
                            field += '"';
                            at += 2;
                            continue;
                        }
                        ++at;
                        break;
                    }
                    if (text[at] == '\n') ++line;
                    field += text[at++];
                }
                if (at < text.size() && text[at] != separator && text[at] != '\r' && text[at] != '\n') {
                    reader.Problem(line, "", TranslatedNow("text after a closing quote: a quote inside a quoted cell is "
                                                           "written twice"));
                    return false;
                }
            } else {
                while (at < text.size() && text[at] != separator && text[at] != '\r' && text[at] != '\n') {
                    if (text[at] == '"') {
                        reader.Problem(line, "", TranslatedNow("a quote inside a cell that does not begin with one: "
                                                               "such a cell is written in quotes, its quotes twice"));
                        return false;
                    }
                    field += text[at++];
                }
            }
            record.fields.push_back(std::move(field));
            if (at < text.size() && text[at] == separator) {
                ++at;
                continue;
            }
            break;
        }
        // The line's end: CRLF, LF, or a CR alone.
        if (at < text.size() && text[at] == '\r') ++at;
        if (at < text.size() && text[at] == '\n') ++at;
        ++line;
        records.push_back(std::move(record));
    }
    return true;
}

// The separator that the heading line uses, the first line with more than
// separators: the one it has more of outside quotes.
char SeparatorOf(std::string_view text) {
    // (A file of separators only is blank whichever it uses.)
    const std::size_t heading = text.find_first_not_of(",; \t\r\n");
    const bool blank = heading == std::string_view::npos;
    if (!blank) {
        const std::size_t line_start = text.find_last_of("\r\n", heading);
        text.remove_prefix(line_start == std::string_view::npos ? 0 : line_start + 1);
    }
    std::size_t commas = 0;
    std::size_t semicolons = 0;
    bool quoted = false;
    for (const char c : text) {
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (!blank && (c == '\n' || c == '\r')) break;
        if (c == ',') ++commas;
        if (c == ';') ++semicolons;
    }
    return semicolons > commas ? ';' : ',';
}

bool Blank(const Record& record) {
    return std::all_of(record.fields.begin(), record.fields.end(), [](const std::string& field) { return field.empty(); });
}

std::string Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

void ReadCsv(std::string_view text, Reader& reader) {
    std::vector<Record> records;
    if (!ReadRecords(text, SeparatorOf(text), records, reader)) return;
    const auto heading = std::find_if_not(records.begin(), records.end(), Blank);
    if (heading == records.end()) {
        reader.Problem(1, "", TranslatedNow("the plan is empty: it needs a heading line and a line for each device"));
        return;
    }
    // The columns: known, empty (cells there must be empty too) or wrong.
    std::vector<std::optional<Column>> columns;
    std::vector<std::string> headings;
    bool wrong = false;
    bool has_mac = false;
    for (std::size_t i = 0; i < heading->fields.size(); ++i) {
        std::string name = Shown(Trimmed(heading->fields[i]));
        std::optional<Column> column;
        if (!name.empty()) {
            column = ColumnNamed(name);
            if (!column) {
                reader.Problem(heading->line, name,
                               FilledIn(TranslatedNow("a column the plan does not know; the columns are %s"),
                                        {TranslatedNow(KNOWN_COLUMNS)}));
                wrong = true;
            } else if (std::find(columns.begin(), columns.end(), column) != columns.end()) {
                reader.Problem(heading->line, name, TranslatedNow("this column twice"));
                wrong = true;
            }
            has_mac = has_mac || column == Column::MAC;
        } else {
            name = FilledIn(TranslatedNow("column %s"), {std::to_string(i + 1)});
        }
        columns.push_back(column);
        headings.push_back(std::move(name));
    }
    if (!wrong && !has_mac) {
        reader.Problem(heading->line, "",
                       FilledIn(TranslatedNow("no column mac in the heading line; the columns are %s"),
                                {TranslatedNow(KNOWN_COLUMNS)}));
        wrong = true;
    }
    if (wrong) return;
    const bool saved_list = std::find(columns.begin(), columns.end(), Column::CONFIG_IP) != columns.end();
    for (auto record = heading + 1; record != records.end(); ++record) {
        if (Blank(*record)) continue;
        Entry entry{record->line, {}, saved_list};
        bool fits = true;
        for (std::size_t i = 0; i < record->fields.size(); ++i) {
            const std::string& field = record->fields[i];
            if (field.empty()) continue;  // kept
            if (i >= columns.size()) {
                reader.Problem(record->line, "",
                               FilledIn(TranslatedNowPlural("more cells than the heading line has: it names %s column",
                                                            "more cells than the heading line has: it names %s columns",
                                                            columns.size()),
                                        {std::to_string(columns.size())}));
                fits = false;
                break;
            }
            if (!columns[i]) {
                reader.Problem(record->line, headings[i], TranslatedNow("a value in a column without a heading"));
                fits = false;
                continue;
            }
            entry.cells.push_back({*columns[i], headings[i], field});
        }
        if (fits) reader.Take(entry);
    }
}

// ---- JSON

class JsonReader {
public:
    JsonReader(std::string_view text, Reader& reader) : m_text(text), m_reader(reader) {}

    void Read() {
        Blanks();
        if (!Expect('[')) return;
        Blanks();
        if (Peek(']')) {
            ++m_at;
        } else {
            while (true) {
                Blanks();
                Entry entry;
                if (!Object(entry)) return;
                m_reader.Take(entry);
                Blanks();
                if (Peek(',')) {
                    ++m_at;
                    continue;
                }
                if (!Expect(']')) return;
                break;
            }
        }
        Blanks();
        if (m_at < m_text.size()) Fail(TranslatedNow("text after the end of the list"));
    }

private:
    // The line of m_at, counted on from where it was last asked.
    std::size_t Line() {
        for (; m_counted_to < m_at; ++m_counted_to) m_line += m_text[m_counted_to] == '\n' ? 1 : 0;
        return m_line;
    }

    void Fail(const std::string& text, const std::string& column = {}) {
        m_reader.Problem(Line(), column,
                         FilledIn(TranslatedNow("not JSON as a saved list holds it: %s"), {text}));
    }

    void Blanks() {
        while (m_at < m_text.size() && std::string_view(" \t\r\n").find(m_text[m_at]) != std::string_view::npos) ++m_at;
    }
    bool Peek(char c) const { return m_at < m_text.size() && m_text[m_at] == c; }
    bool Expect(char c) {
        if (Peek(c)) {
            ++m_at;
            return true;
        }
        Fail(FilledIn(TranslatedNow("expected %s"), {std::string("\"") + c + "\""}));
        return false;
    }

    bool Hex4(std::uint32_t& value) {
        if (m_at + 4 > m_text.size()) return false;
        value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = m_text[m_at++];
            value <<= 4;
            if (c >= '0' && c <= '9') {
                value |= static_cast<std::uint32_t>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                value |= static_cast<std::uint32_t>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                value |= static_cast<std::uint32_t>(c - 'A' + 10);
            } else {
                return false;
            }
        }
        return true;
    }

    // A string at m_at (its opening quote), as UTF-8.
    bool String(std::string& text, const std::string& column = {}) {
        if (!Expect('"')) return false;
        while (true) {
            if (m_at >= m_text.size()) {
                Fail(TranslatedNow("a text that is never closed"), column);
                return false;
            }
            const char c = m_text[m_at++];
            if (c == '"') return true;
            if (static_cast<unsigned char>(c) < 0x20) {
                Fail(TranslatedNow("a control character inside a text"), column);
                return false;
            }
            if (c != '\\') {
                text += c;
                continue;
            }
            if (m_at >= m_text.size()) break;
            const char escaped = m_text[m_at++];
            static constexpr std::string_view FROM = "\"\\/bfnrt";
            static constexpr std::string_view TO = "\"\\/\b\f\n\r\t";
            if (const auto known = FROM.find(escaped); known != std::string_view::npos) {
                text += TO[known];
                continue;
            }
            std::uint32_t code = 0;
            if (escaped != 'u' || !Hex4(code)) break;
            if (code >= 0xD800 && code <= 0xDBFF) {
                std::uint32_t low = 0;
                if (m_at + 2 > m_text.size() || m_text[m_at] != '\\' || m_text[m_at + 1] != 'u') break;
                m_at += 2;
                if (!Hex4(low) || low < 0xDC00 || low > 0xDFFF) break;
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            } else if (code >= 0xDC00 && code <= 0xDFFF) {
                break;
            }
            AppendUtf8(text, code);
        }
        Fail(TranslatedNow("a wrong escape inside a text"), column);
        return false;
    }

    bool Object(Entry& entry) {
        entry.line = Line();
        if (!Expect('{')) return false;
        Blanks();
        if (Peek('}')) {
            ++m_at;
            return true;
        }
        std::vector<std::string> keys;
        while (true) {
            Blanks();
            std::string key;
            if (!String(key)) return false;
            Blanks();
            if (!Expect(':')) return false;
            Blanks();
            const auto column = ColumnNamed(key);
            if (!column || key != Lower(key)) {
                Fail(FilledIn(TranslatedNow("a key the plan does not know; the keys are %s"), {TranslatedNow(KNOWN_COLUMNS)}),
                     Shown(key));
                return false;
            }
            if (std::find(keys.begin(), keys.end(), key) != keys.end()) {
                Fail(TranslatedNow("this key twice in one object"), key);
                return false;
            }
            keys.push_back(key);
            if (column == Column::CONFIG_IP) entry.saved_list = true;
            if (m_text.substr(m_at, 4) == "null") {
                m_at += 4;
            } else if (Peek('"')) {
                std::string value;
                if (!String(value, key)) return false;
                if (!value.empty()) entry.cells.push_back({*column, key, std::move(value)});
            } else {
                Fail(TranslatedNow("a value that is neither a text nor null"), key);
                return false;
            }
            Blanks();
            if (Peek(',')) {
                ++m_at;
                continue;
            }
            return Expect('}');
        }
    }

    static std::string Lower(std::string text) {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
        return text;
    }

    std::string_view m_text;
    Reader& m_reader;
    std::size_t m_at = 0;
    std::size_t m_line = 1;
    std::size_t m_counted_to = 0;
};

std::size_t LineOf(std::string_view text, std::size_t at) {
    return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

}  // namespace

PlanFile ReadPlanFile(std::string_view bytes) {
    PlanFile file;
    Reader reader(file);
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
        reader.Problem(1, "", TranslatedNow("the file is in UTF-16; save it as CSV in UTF-8 or Windows-1252, or as JSON"));
        return file;
    }
    const bool marked = bytes.starts_with(UTF8_MARK);
    if (marked) bytes.remove_prefix(UTF8_MARK.size());
    const std::size_t first = bytes.find_first_not_of(" \t\r\n");
    file.form = first != std::string_view::npos && bytes[first] == '[' ? PlanFile::Form::JSON : PlanFile::Form::CSV;

    std::string decoded;
    const std::size_t wrong_at = NotUtf8At(bytes);
    if (wrong_at != std::string_view::npos) {
        if (marked || file.form == PlanFile::Form::JSON) {
            reader.Problem(LineOf(bytes, wrong_at), "",
                           marked ? TranslatedNow("a byte that is not UTF-8, though the file begins with UTF-8's "
                                                  "byte-order mark")
                                  : TranslatedNow("a byte that is not UTF-8: JSON is written in UTF-8"));
            return file;
        }
        decoded = FromWindows1252(bytes);
        bytes = decoded;
    }
    if (file.form == PlanFile::Form::JSON) {
        JsonReader(bytes, reader).Read();
    } else {
        ReadCsv(bytes, reader);
    }
    std::stable_sort(file.wrong_lines.begin(), file.wrong_lines.end(),
                     [](const PlanLineProblem& a, const PlanLineProblem& b) { return a.line < b.line; });
    return file;
}

Plan ResolvePlan(const PlanFile& file, std::span<const NodeRecord> found) {
    std::unordered_map<std::string, const NodeRecord*> by_mac;
    for (const NodeRecord& record : found) by_mac[record->mac] = &record;
    Plan plan;
    plan.wrong_lines = file.wrong_lines;
    for (const PlanFile::Line& line : file.lines) {
        const auto device = by_mac.find(FormatMac(line.mac));
        if (device == by_mac.end()) {
            plan.not_found.push_back({line.mac, line.line});
            continue;
        }
        const NodeInfo& has = **device->second;
        SetupValues values = line.values;
        if (line.host) {
            const bool unchanged = file.form == PlanFile::Form::CSV
                                       ? *line.host == CsvHostText(has.host)
                                       : *line.host == HostAsUtf8(has.host) || *line.host == VisibleHost(has.host);
            if (!unchanged) {
                std::string_view name = *line.host;
                if (file.form == PlanFile::Form::CSV && name.starts_with('\'')) name.remove_prefix(1);
                if (const auto problem = ReadSetupLine(SetupLine::HOST, name, values)) {
                    plan.wrong_lines.push_back(
                        {line.line, line.host_column,
                         FilledIn(TranslatedNow("%s is not valid; expected %s"),
                                  {Quoted(*line.host), TranslatedNow(problem->expected.c_str())})});
                    continue;
                }
            }
        }
        plan.changes.push_back(PlanChange(*device->second, std::move(values), line.line));
    }
    std::stable_sort(plan.wrong_lines.begin(), plan.wrong_lines.end(),
                     [](const PlanLineProblem& a, const PlanLineProblem& b) { return a.line < b.line; });
    return plan;
}

std::optional<std::string> ReadPlanBytes(const std::string& path, std::string& error) {
    const std::filesystem::path file(std::u8string(path.begin(), path.end()));
    std::error_code code;
    const auto size = std::filesystem::file_size(file, code);
    if (code) {
        error = FilledIn(TranslatedNow("cannot read the plan %s: %s"), {path, ErrorText(code)});
        return std::nullopt;
    }
    if (size > MOST_PLAN_BYTES) {
        error = FilledIn(TranslatedNow("cannot read the plan %s: larger than 16 MiB"), {path});
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.eof() && in.fail()) {
        error = FilledIn(TranslatedNow("cannot read the plan %s: %s"),
                         {path, ErrorText(std::error_code(errno, std::system_category()))});
        return std::nullopt;
    }
    return bytes;
}

std::string DescribeLineProblem(const PlanLineProblem& problem) {
    if (problem.column.empty()) {
        return FilledIn(TranslatedNow("Line %s: %s"), {std::to_string(problem.line), problem.text});
    }
    return FilledIn(TranslatedNow("Line %s, column %s: %s"), {std::to_string(problem.line), problem.column, problem.text});
}

}  // namespace plim
