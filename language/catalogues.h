// The message catalogues of every program of the project, the window and
// plim-discover alike: where they lie beside the running program, and the
// library's translations that read them. Needs the base library of
// wxWidgets only (no windows), so that plim-discover can use it too.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

class wxTranslations;

namespace plim {

// The program's own catalogue ("plim-discoverer.mo"), shared by the window
// and plim-discover.
inline constexpr const char* MESSAGE_CATALOGUE = "plim-discoverer";

// Where catalogues may lie (FOLDER/LANG/LC_MESSAGES/DOMAIN.mo) for a program
// in `program_folder`, in the order they are tried: installed
// (PREFIX/bin and PREFIX/share/locale), in a build tree (a program one or
// two levels below the build's locale/ folder), beside the program (as on
// Windows); then the library's own install prefix, where its catalogue
// ("wxstd") lies on Linux. Without a program folder only the last.
std::vector<std::filesystem::path> CatalogueFolders(const std::filesystem::path& program_folder);

enum class LibraryTexts { LEFT_OUT, TRANSLATED };

// Translations in the user's language that read the program's catalogue
// and, with LibraryTexts::TRANSLATED, the library's own (its buttons and
// messages) from CatalogueFolders() of the running program. Without a
// catalogue for the language, texts stay English. Hand it to
// wxTranslations::Set().
std::unique_ptr<wxTranslations> MakeTranslations(LibraryTexts library);

}  // namespace plim
