#include "ui/about_box.h"

#include <wx/aboutdlg.h>
#include <wx/generic/aboutdlgg.h>
#include <wx/translation.h>

#include "language/catalogues.h"
#include "ui/program_icon.h"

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
    const wxIconBundle icons = ProgramIcons();
    info.SetIcon(icons.GetIcon(wxSize(48, 48), wxIconBundle::FALLBACK_NEAREST_LARGER));
#ifdef __WXMSW__
    // Windows has no about box of its own for all of this: the library's,
    // with the program's icon in its frame too.
    wxGenericAboutDialog dialog(info, parent);
    dialog.SetIcons(icons);
    dialog.ShowModal();
#else
    wxAboutBox(info, parent);
#endif
}

}  // namespace plim
