#include "ui/about_box.h"

#include <wx/aboutdlg.h>
#include <wx/translation.h>

#include "language/catalogues.h"

namespace plim {

void ShowAboutBox(wxWindow* parent) {
    wxAboutDialogInfo info;
    info.SetName("Plim/OS Discoverer");
    info.SetVersion(PLIM_VERSION);
    info.SetDescription(_("Finds Plim/OS devices on the local network and sets them up."));
    info.SetLicence("MIT License");
    // Credits only from the program's own catalogue: given none, the library
    // takes its own catalogue's, whose German one is a placeholder.
    // TRANSLATORS: your names (and addresses), one translator a line; the About box credits them.
    const wxString credits_key = wxTRANSLATE("translator-credits");
    const wxTranslations* translations = wxTranslations::Get();
    if (const wxString* credits =
            translations != nullptr ? translations->GetTranslatedString(credits_key, MESSAGE_CATALOGUE) : nullptr) {
        for (const wxString& translator : wxSplit(*credits, '\n')) {
            if (!translator.empty()) info.AddTranslator(translator);
        }
    }
    wxAboutBox(info, parent);
}

}  // namespace plim
