#include "tools/discover/translated.h"

#include <libintl.h>

#include <clocale>
#include <filesystem>
#include <system_error>

namespace plim::cli {
namespace {

constexpr const char* MESSAGE_CATALOGUE = "plim-discoverer";

std::string TextFromCatalogue(const char* text) { return Translated(text); }

std::string PluralFromCatalogue(const char* one, const char* many, std::uint64_t count) {
    // Every plural rule tells a huge count by its last digits.
    return TranslatedPlural(one, many, static_cast<unsigned long>(count <= 1000000 ? count : 1000000 + count % 1000000));
}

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
    // The model's texts with numbers in them, as the setup values' check says them.
    UseTranslator({TextFromCatalogue, PluralFromCatalogue});
}

const char* Translated(const char* text) { return dgettext(MESSAGE_CATALOGUE, text); }

const char* TranslatedPlural(const char* one, const char* many, unsigned long count) {
    return dngettext(MESSAGE_CATALOGUE, one, many, count);
}

}  // namespace plim::cli
