// GTK: the colours are read from an information bar of GTK's own, never
// shown, so that they are the theme's whatever theme is in use, light or
// dark; its text and background sit on the box inside it (infobar >
// revealer > box), where the theme paints them.
#include "ui/info_bar_look.h"

#include <gtk/gtk.h>

#include <cmath>

#include <wx/settings.h>

namespace plim {
namespace {

GtkMessageType MessageType(StatusMessage::Kind kind) {
    switch (kind) {
        case StatusMessage::Kind::PROBLEM: return GTK_MESSAGE_ERROR;
        case StatusMessage::Kind::WARNING: return GTK_MESSAGE_WARNING;
        case StatusMessage::Kind::PROGRESS:
        case StatusMessage::Kind::DONE: break;
    }
    return GTK_MESSAGE_INFO;
}

// `colour` laid over `under`, as the theme's translucent colours show.
wxColour Over(const GdkRGBA& colour, const wxColour& under) {
    const auto mix = [&colour](double top, unsigned char bottom) {
        return static_cast<unsigned char>(std::lround(top * 255.0 * colour.alpha + bottom * (1.0 - colour.alpha)));
    };
    return wxColour(mix(colour.red, under.Red()), mix(colour.green, under.Green()), mix(colour.blue, under.Blue()));
}

}  // namespace

InfoBarLook InfoBarLookFor(StatusMessage::Kind kind) {
    const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    GtkWidget* bar = gtk_info_bar_new();
    g_object_ref_sink(bar);
    gtk_info_bar_set_message_type(GTK_INFO_BAR(bar), MessageType(kind));
    GtkWidget* content = gtk_info_bar_get_content_area(GTK_INFO_BAR(bar));
    GtkWidget* painted = content != nullptr && gtk_widget_get_parent(content) != nullptr ? gtk_widget_get_parent(content) : bar;
    GtkStyleContext* style = gtk_widget_get_style_context(painted);
    const GtkStateFlags state = gtk_style_context_get_state(style);
    GdkRGBA* background = nullptr;
    GdkRGBA* border = nullptr;
    gtk_style_context_get(style, state, "background-color", &background, "border-bottom-color", &border, nullptr);
    GdkRGBA text{};
    gtk_style_context_get_color(style, state, &text);

    InfoBarLook look;
    // A theme that paints no bar shows the window behind it.
    look.background = background != nullptr ? Over(*background, window) : window;
    look.text = Over(text, look.background);
    look.border = border != nullptr ? Over(*border, look.background) : look.background;
    if (background != nullptr) gdk_rgba_free(background);
    if (border != nullptr) gdk_rgba_free(border);
    gtk_widget_destroy(bar);
    g_object_unref(bar);
    return look;
}

}  // namespace plim
