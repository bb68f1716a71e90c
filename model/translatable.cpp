/*
 * Turns English texts into what the user reads, through two function pointers that the whole
 * process shares, and puts values into the finished text. UseTranslator stores the pair without a
 * lock, so it has to run before other threads translate. While a pointer is null, the English
 * argument itself comes back. FilledIn touches no shared state and never scans an inserted value
 * again, so a '%' in a value stays as it is.
 */
#include "model/translatable.h"

#include <vector>

namespace plim {
namespace {

// Set once at start, before any window or thread reads it.
Translator g_translator;

}  // namespace

void UseTranslator(Translator translator) { g_translator = translator; }

std::string TranslatedNow(const char* text) {
    return g_translator.text != nullptr ? g_translator.text(text) : std::string(text);
}

std::string TranslatedNowPlural(const char* one, const char* many, std::uint64_t count) {
    if (g_translator.plural != nullptr) return g_translator.plural(one, many, count);
    return count == 1 ? one : many;
}

std::string FilledIn(const std::string& format, std::initializer_list<std::string> texts) {
    const std::vector<std::string> values(texts);
    std::string result;
    std::size_t next = 0;
    for (std::size_t at = 0; at < format.size(); ++at) {
        if (format[at] != '%' || at + 1 >= format.size()) {
            result += format[at];
            continue;
        }
        if (format[at + 1] == '%') {
            result += '%';
            ++at;
            continue;
        }
        if (format[at + 1] == 's') {
            if (next < values.size()) result += values[next];
            ++next;
            ++at;
            continue;
        }
        // %N$s
        std::size_t end = at + 1;
        std::size_t index = 0;
        while (end < format.size() && format[end] >= '0' && format[end] <= '9') {
            index = index * 10 + static_cast<std::size_t>(format[end] - '0');
            ++end;
        }
        // With "%2$s" at position 0, end stops at 2 and index is 2; at then moves to the 's'.
        if (end + 1 < format.size() && end > at + 1 && format[end] == '$' && format[end + 1] == 's') {
            if (index >= 1 && index <= values.size()) result += values[index - 1];
            at = end + 1;
            continue;
        }
        result += format[at];
    }
    return result;
}

}  // namespace plim
