// The widget class's accessible lookup sees to the widgets that were given
// a maker and leaves every other one to GTK. Classes share one lookup each,
// so all the program's accessible objects go through this one.
#include "ui/accessible_object_gtk.h"

#include <map>
#include <memory>
#include <utility>

namespace plim {
namespace {

using AccessibleLookup = AtkObject* (*)(GtkWidget*);
using Maker = std::function<AtkObject*(GtkWidget*)>;

GQuark MakerQuark() {
    static const GQuark quark = g_quark_from_static_string("plim-accessible-maker");
    return quark;
}
GQuark MadeQuark() {
    static const GQuark quark = g_quark_from_static_string("plim-accessible-made");
    return quark;
}

std::map<GType, AccessibleLookup>& OriginalLookups() {
    static std::map<GType, AccessibleLookup> lookups;
    return lookups;
}

AtkObject* AccessibleOf(GtkWidget* widget) {
    if (void* made = g_object_get_qdata(G_OBJECT(widget), MadeQuark())) return ATK_OBJECT(made);
    if (const auto* make = static_cast<const Maker*>(g_object_get_qdata(G_OBJECT(widget), MakerQuark()))) {
        if (AtkObject* made = (*make)(widget)) {
            g_object_set_qdata_full(G_OBJECT(widget), MadeQuark(), made, g_object_unref);
            return made;
        }
    }
    // Classes made after the lookup was replaced inherit it: the nearest
    // class whose own lookup was kept.
    for (GType type = G_OBJECT_TYPE(widget); type != 0; type = g_type_parent(type)) {
        if (const auto found = OriginalLookups().find(type); found != OriginalLookups().end()) {
            return found->second(widget);
        }
    }
    return nullptr;
}

void LookUpOwnObjectsFor(GtkWidget* widget) {
    auto* klass = GTK_WIDGET_GET_CLASS(widget);
    if (klass->get_accessible == AccessibleOf) return;
    OriginalLookups().emplace(G_OBJECT_TYPE(widget), klass->get_accessible);
    klass->get_accessible = AccessibleOf;
}

void OnWidgetDestroyed(GtkWidget* widget, gpointer) {
    // As GTK lets go of a widget's own accessible object.
    if (void* made = g_object_get_qdata(G_OBJECT(widget), MadeQuark())) {
        gtk_accessible_set_widget(GTK_ACCESSIBLE(made), nullptr);
        g_object_set_qdata(G_OBJECT(widget), MadeQuark(), nullptr);
    }
    g_object_set_qdata(G_OBJECT(widget), MakerQuark(), nullptr);
}

}  // namespace

void ReplaceAccessible(GtkWidget* widget, std::function<AtkObject*(GtkWidget*)> make) {
    if (widget == nullptr || g_object_get_qdata(G_OBJECT(widget), MakerQuark()) != nullptr) return;
    auto maker = std::make_unique<Maker>(std::move(make));
    g_object_set_qdata_full(G_OBJECT(widget), MakerQuark(), maker.release(),
                            [](gpointer data) { delete static_cast<Maker*>(data); });
    g_signal_connect(widget, "destroy", G_CALLBACK(OnWidgetDestroyed), nullptr);
    LookUpOwnObjectsFor(widget);
}

}  // namespace plim
