// GTK only: accessible objects of the program's own for widgets that the
// library draws itself (the generic list's rows, the status line), which
// GTK's accessibility would show as nameless panels.
#pragma once

#include <gtk/gtk.h>

#include <functional>

namespace plim {

// Makes `widget`'s accessible object (a GtkAccessible of it) with `make`
// when the accessibility stack first asks for it (nothing is made before);
// the widget holds it until it goes. A `make` that returns null leaves the widget to GTK. A
// widget keeps the first maker it is given.
void ReplaceAccessible(GtkWidget* widget, std::function<AtkObject*(GtkWidget*)> make);

}  // namespace plim
