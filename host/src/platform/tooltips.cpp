#include "tooltips.h"

#include <cairo.h>
#include <gtk/gtk.h>

#include <memory>  // std::unique_ptr

namespace tarnivo::platform {
namespace {

struct RegionRelease {
  void operator()(cairo_region_t* region) const { cairo_region_destroy(region); }
};

constexpr const char* kClickThroughMark = "tarnivo-tooltip-clicks-through";

/// An empty input shape on the window's own X window: drawn, but every pointer event goes to the window below.
void empty_input_shape(GtkWidget* window) {
  GdkWindow* drawn = gtk_widget_get_window(window);
  if (drawn == nullptr) return;
  std::unique_ptr<cairo_region_t, RegionRelease> nothing(cairo_region_create());
  gdk_window_input_shape_combine_region(drawn, nothing.get(), 0, 0);
}

void on_tooltip_shown(GtkWidget* window, gpointer) { empty_input_shape(window); }

/// Without a compositor the area a tooltip covered keeps its picture until the window below draws it again,
/// which the web view does not always do by itself (a tooltip that goes while a dialog of the page opens left
/// a white box): the view's window is drawn again whenever a tooltip goes.
void on_tooltip_gone(GtkWidget* view) { gtk_widget_queue_draw(gtk_widget_get_toplevel(view)); }

/// The shape is set again whenever GTK may have made the window anew (realize) or shown it (map), and on every
/// query, since the pointer moves before each click and GTK asks on every move.
void make_click_through(GtkWidget* window, GtkWidget* view) {
  if (g_object_get_data(G_OBJECT(window), kClickThroughMark) == nullptr) {
    g_object_set_data(G_OBJECT(window), kClickThroughMark, GINT_TO_POINTER(1));
    g_signal_connect(window, "realize", G_CALLBACK(on_tooltip_shown), nullptr);
    g_signal_connect(window, "map", G_CALLBACK(on_tooltip_shown), nullptr);
    // Tied to the view, so that nothing reaches it once it is gone.
    g_signal_connect_object(window, "unmap", G_CALLBACK(on_tooltip_gone), view, G_CONNECT_SWAPPED);
  }
  empty_input_shape(window);
}

// GTK makes its tooltip window before it first asks the view for a tooltip, and keeps it; this runs before the
// view answers, and leaves the answer to it.
gboolean before_tooltip_query(GtkWidget* view, gint, gint, gboolean, GtkTooltip*, gpointer) {
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item != nullptr; item = item->next) {
    GtkWindow* window = GTK_WINDOW(item->data);
    if (gtk_window_get_type_hint(window) == GDK_WINDOW_TYPE_HINT_TOOLTIP) make_click_through(GTK_WIDGET(window), view);
  }
  g_list_free(windows);
  return FALSE;
}

}  // namespace

void let_clicks_through_tooltips(WebKitWebView* view) {
  g_signal_connect(view, "query-tooltip", G_CALLBACK(before_tooltip_query), nullptr);
}

}  // namespace tarnivo::platform
