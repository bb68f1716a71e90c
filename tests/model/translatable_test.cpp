// The model's texts with numbers or names in them: filled in whatever order a
// translation puts them in, and translated through the program's translator.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/setup_values.h"
#include "model/translatable.h"

namespace plim {
namespace {

struct Filling {
    const char* format;
    std::vector<std::string> texts;
    const char* expected;
};

TEST(FilledIn, TakesTheTextsInTurnOrByNumber) {
    const Filling cases[] = {
        {"%s device · last query %s", {"3", "10:42:13"}, "3 device · last query 10:42:13"},
        {"%2$s: %1$s", {"a", "b"}, "b: a"},
        // A singular that leaves its number out.
        {"IP %1$s is used by another device too", {"198.18.0.1", "1"}, "IP 198.18.0.1 is used by another device too"},
        {"100%% of %s", {"x"}, "100% of x"},
        // More places than texts, a lone "%" at the end, a number beyond the texts: nothing invented.
        {"%s and %s", {"one"}, "one and "},
        {"50%", {}, "50%"},
        {"%3$s|%x", {"a"}, "|%x"},
        // A text that looks like a place stays as it is.
        {"%s then %s", {"%s", "b"}, "%s then b"},
    };
    for (const Filling& filling : cases) {
        std::string result;
        switch (filling.texts.size()) {
            case 0: result = FilledIn(filling.format, {}); break;
            case 1: result = FilledIn(filling.format, {filling.texts[0]}); break;
            default: result = FilledIn(filling.format, {filling.texts[0], filling.texts[1]}); break;
        }
        EXPECT_EQ(result, filling.expected) << filling.format;
    }
}

// A translator that marks what it was asked, and picks the form by count.
std::string Marked(const char* text) { return std::string("[") + text + "]"; }
std::string MarkedPlural(const char* one, const char* many, std::uint64_t count) {
    return std::string(count == 1 ? "[1]" : "[n]") + (count == 1 ? one : many);
}

TEST(Translator, TheModelsCountedTextsGoThroughItWholeAndStayEnglishWithoutOne) {
    SetupValues values;
    const auto english = ReadSetupLine(SetupLine::HOST, "sixteen-chars-ab", values);
    ASSERT_TRUE(english);
    EXPECT_EQ(english->expected, "at most 15 characters, not 16");

    UseTranslator({Marked, MarkedPlural});
    const auto counted = ReadSetupLine(SetupLine::HOST, "sixteen-chars-ab", values);
    const auto named = ReadSetupLine(SetupLine::HOST, "\xC5\x81", values);
    UseTranslator({});
    ASSERT_TRUE(counted);
    EXPECT_EQ(counted->expected, "[n]at most 15 characters, not 16");
    ASSERT_TRUE(named);
    EXPECT_EQ(named->expected, "[Latin-1 characters only (up to U+00FF); \"\xC5\x81\" (U+0141) is not one]");
    EXPECT_EQ(TranslatedNowPlural("%s device", "%s devices", 1), "%s device");
}

}  // namespace
}  // namespace plim
