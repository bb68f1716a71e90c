// Names for assistive technology (screen readers). The library gives GTK's
// accessible objects (AT-SPI) no names for its own generic controls (the
// lists, bitmap buttons, fields without a label), so a screen reader finds
// nameless panels; this names them on the GTK side (ATK). On Windows the
// same controls are the system's own and need only a name where they have
// no label (accessible_name_msw.cpp).
#pragma once

#include <wx/string.h>

#include "ui/accessible_list.h"

class wxListCtrl;
class wxWindow;

namespace plim {

// Gives `window` the accessible name `name`: its GTK widget and, where the
// library draws into a widget of its own inside it, that one too (that is
// the one that takes the focus, so the one a screen reader announces).
void SetAccessibleName(const wxWindow& window, const wxString& name);

// Makes `window` an information bar for assistive technology, named by the
// message it shows.
void SetAccessibleNotice(const wxWindow& window, const wxString& text);

// Makes the top-level window `dialog` a dialog for assistive technology,
// described by `text` (its question and what it says below), so that a
// screen reader announces it with its text when it opens.
void SetAccessibleDialog(const wxWindow& dialog, const wxString& text);

// The same for a (generic) list control and the window its rows are drawn
// in, which has the focus while the list has it and shows its rows as a
// table (accessible_list.h), each row described by `describe_row` where it
// is given; `headings` names the row of column headings where there is one.
void SetAccessibleListName(wxListCtrl& list, const wxString& name, const wxString& headings = wxString(),
                           RowDescriber describe_row = {});

}  // namespace plim
