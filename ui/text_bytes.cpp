#include "ui/text_bytes.h"

#include <wx/uilocale.h>

namespace plim {

wxString BytesToText(const std::string& bytes) {
    wxString text;
    text.reserve(bytes.size());
    // wxUniChar(unsigned char) would decode the byte in the current locale
    // (failing on 0x80-0xFF under UTF-8); the code point is the byte itself.
    for (const char byte : bytes) text += wxUniChar(static_cast<unsigned int>(static_cast<unsigned char>(byte)));
    return text;
}

wxString ShownInCell(const wxString& text) {
    wxString shown;
    shown.reserve(text.length());
    for (const wxUniChar character : text) {
        const auto code = character.GetValue();
        if (code < 0x20) {
            shown += wxUniChar(0x2400 + code);
        } else if (code == 0x7F) {
            shown += wxUniChar(0x2421);
        } else if (code >= 0x80 && code < 0xA0) {
            // C1 has no visible symbols of its own.
            shown += wxUniChar(0xFFFD);
        } else {
            shown += character;
        }
    }
    return shown;
}

wxString ShownBytes(const std::string& bytes) { return ShownInCell(BytesToText(bytes)); }

std::string TextToBytes(const wxString& text) {
    std::string bytes;
    bytes.reserve(text.length());
    for (const wxUniChar character : text) {
        const auto code = character.GetValue();
        bytes += code <= 0xFF ? static_cast<char>(code) : '?';
    }
    return bytes;
}

CsvStyle SpreadsheetCsvStyle() {
    const std::string decimal =
        wxUILocale::GetCurrent().GetInfo(wxLOCALE_DECIMAL_POINT, wxLOCALE_CAT_NUMBER).utf8_string();
    return CsvForSpreadsheet(decimal);
}

}  // namespace plim
