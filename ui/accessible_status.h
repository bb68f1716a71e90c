// A status line that a screen reader finds and reads whole. The library
// draws its status bar itself on GTK, which shows assistive technology a
// nameless panel; this makes it a status bar whose children are its
// fields' texts. The system's status bar on Windows is accessible by
// itself: there this does nothing.
#pragma once

class wxStatusBar;

namespace plim {

// Makes `bar` a status bar for screen readers: one text a field, read whole
// (also where the field shows it cut), told when it changes. Nothing is
// built until the accessibility stack first asks; the bar is read through
// its public interface (its fields, their texts and rectangles).
void MakeStatusAccessible(wxStatusBar& bar);

}  // namespace plim
