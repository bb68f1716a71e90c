#include "tools/discover/translated.h"

#include <libintl.h>

#include <clocale>
#include <filesystem>
#include <system_error>

namespace plim::cli {
namespace {

constexpr const char* MESSAGE_CATALOGUE = "plim-discoverer";

}  // namespace

void UseUserLanguage() {
    std::setlocale(LC_MESSAGES, "");
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return;
    // Installed in PREFIX/bin; in a build tree two levels below its top.
    const std::filesystem::path folder = program.parent_path();
    for (const auto& locale : {folder / "../share/locale", folder / "../../locale"}) {
        if (std::filesystem::is_directory(locale, error)) {
            bindtextdomain(MESSAGE_CATALOGUE, locale.c_str());
            break;
        }
    }
    // Written as UTF-8 whatever LC_CTYPE says, as host names already are.
    bind_textdomain_codeset(MESSAGE_CATALOGUE, "UTF-8");
}

const char* Translated(const char* text) { return dgettext(MESSAGE_CATALOGUE, text); }

const char* TranslatedPlural(const char* one, const char* many, unsigned long count) {
    return dngettext(MESSAGE_CATALOGUE, one, many, count);
}

}  // namespace plim::cli
