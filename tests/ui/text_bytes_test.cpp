// The windows' one rule for host bytes (cells, clipboard, titles) is the
// model's (the CLI's table, CSV): every byte 0x00-0xFF shown alike, one
// character for each, and no control character left.
#include <string>

#include <gtest/gtest.h>

#include "model/node_export.h"
#include "ui/text_bytes.h"

namespace plim {
namespace {

TEST(ShownBytes, ShowsEveryByteAsTheModelsVisibleHostDoes) {
    for (int value = 0; value <= 0xFF; ++value) {
        const std::string bytes = std::string("a") + static_cast<char>(value) + "z";
        const wxString shown = ShownBytes(bytes);
        EXPECT_EQ(shown, wxString::FromUTF8(VisibleHost(bytes))) << "byte " << value;
        ASSERT_EQ(shown.length(), 3u) << "byte " << value;
        const auto code = shown[1].GetValue();
        EXPECT_FALSE(code < 0x20 || (code >= 0x7F && code < 0xA0)) << "byte " << value << " left as " << code;
        // Printable bytes stay what they are.
        if (value >= 0x20 && value != 0x7F && (value < 0x80 || value >= 0xA0)) {
            EXPECT_EQ(code, static_cast<unsigned>(value));
        }
    }
}

TEST(ShownInCell, LeavesTextBeyondLatin1AsItIs) {
    EXPECT_EQ(ShownInCell(wxString::FromUTF8("\xC5\x81\xE2\x82\xAC")), wxString::FromUTF8("\xC5\x81\xE2\x82\xAC"));
    EXPECT_EQ(ShownInCell(wxString(wxUniChar(0x85))), wxString(wxUniChar(0xFFFD)));
}

}  // namespace
}  // namespace plim
