// Host names and edited texts are 8-bit byte strings; the windows show them
// as Latin-1, under which every byte 0x00-0xFF maps to one character and back.
#pragma once

#include <string>

#include <wx/string.h>

namespace plim {

wxString BytesToText(const std::string& bytes);

// Characters above U+00FF have no byte of their own and become '?'.
std::string TextToBytes(const wxString& text);

}  // namespace plim
