#include "ui/open_dialogs.h"

#include <algorithm>

#include <wx/dialog.h>

namespace plim {

void OpenDialogs::EndAll() const {
    // A copy: ending one may run its Exit at once.
    const std::vector<wxDialog*> open = m_open;
    std::for_each(open.rbegin(), open.rend(), [](wxDialog* dialog) { EndAsCancelled(*dialog); });
}

int OpenDialogs::Enter(wxDialog* dialog) {
    m_open.push_back(dialog);
    return wxID_NONE;
}

void OpenDialogs::Exit(wxDialog* dialog) { std::erase(m_open, dialog); }

}  // namespace plim
