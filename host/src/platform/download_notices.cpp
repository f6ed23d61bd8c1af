#include "download_notices.h"

#include <memory>  // std::unique_ptr
#include <string>  // std::string

#include "default_handler.h"

namespace tarnivo::platform {
namespace {

constexpr guint kSavedNoticeSeconds = 8;
constexpr guint kFailedNoticeSeconds = 15;
// More notices at once would cover the page; the oldest gives way.
constexpr guint kMostNoticesShown = 3;
constexpr int kMostLines = 4;

// Dark like the page's own surfaces, whatever the desktop's theme; the button in the page's gold. No rounded
// corners: the overlay's area is opaque, so anything left unpainted would show as a light patch.
constexpr char kNoticeStyle[] = R"css(
.tarnivo-download-notices {
  background-color: #262a33;
  border: 1px solid #454c5c;
}
.tarnivo-download-notice {
  color: #e8edf5;
  border-left: 4px solid #c8a94b;
  padding: 10px 10px 10px 14px;
}
.tarnivo-download-notice + .tarnivo-download-notice { border-top: 1px solid #454c5c; }
.tarnivo-download-notice.failed { border-left-color: #f87171; }
.tarnivo-download-notice label { color: #e8edf5; }
.tarnivo-download-notice button {
  background-image: none;
  box-shadow: none;
  text-shadow: none;
  border: none;
  border-radius: 6px;
}
.tarnivo-download-notice button.open-folder {
  background-color: #c8a94b;
  padding: 6px 14px;
}
.tarnivo-download-notice button.open-folder:hover { background-color: #d8bb62; }
.tarnivo-download-notice button.open-folder label { color: #1a1a1a; }
.tarnivo-download-notice button.close { background-color: transparent; padding: 4px 8px; }
.tarnivo-download-notice button.close:hover { background-color: #3a404d; }
)css";

void add_notice_style() {
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, kNoticeStyle, -1, nullptr);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);
}

void add_class(GtkWidget* widget, const char* name) {
  gtk_style_context_add_class(gtk_widget_get_style_context(widget), name);
}

// The text goes in as plain text: a file name is never read as markup.
GtkWidget* notice_label(const std::string& text) {
  GtkWidget* label = gtk_label_new(nullptr);
  gtk_label_set_text(GTK_LABEL(label), text.c_str());
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  // Long names and reasons wrap; only a very long text loses its middle.
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
  gtk_label_set_lines(GTK_LABEL(label), kMostLines);
  gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_MIDDLE);
  gtk_label_set_max_width_chars(GTK_LABEL(label), 80);
  gtk_widget_set_tooltip_text(label, text.c_str());
  gtk_widget_set_hexpand(label, TRUE);
  return label;
}

void open_folder(GtkButton* button, gpointer) {
  const auto* uri = static_cast<const char*>(g_object_get_data(G_OBJECT(button), "folder-uri"));
  if (!uri) return;
  if (auto failure = open_with_default_handler(uri)) g_printerr("cannot open %s: %s\n", uri, failure->c_str());
}

// The notice's buttons leave the keyboard focus where it was: in the page, with the field being typed in.
GtkWidget* notice_button(const char* label, const char* style_class) {
  GtkWidget* button = gtk_button_new_with_label(label);
  gtk_widget_set_focus_on_click(button, FALSE);
  add_class(button, style_class);
  gtk_widget_set_valign(button, GTK_ALIGN_CENTER);
  return button;
}

GtkWidget* open_folder_button(const std::filesystem::path& folder) {
  GtkWidget* button = notice_button("Ouvrir le dossier", "open-folder");
  std::unique_ptr<char, decltype(&g_free)> uri(g_filename_to_uri(folder.c_str(), nullptr, nullptr), g_free);
  g_object_set_data_full(G_OBJECT(button), "folder-uri", uri.release(), g_free);
  g_signal_connect(button, "clicked", G_CALLBACK(open_folder), nullptr);
  return button;
}

GtkWidget* close_button(GtkWidget* notice) {
  GtkWidget* button = notice_button("✕", "close");
  gtk_widget_set_tooltip_text(button, "Fermer");
  g_signal_connect_swapped(button, "clicked", G_CALLBACK(gtk_widget_destroy), notice);
  return button;
}

// Each notice keeps its own time and the source of its running countdown, if one runs.
constexpr char kSecondsKey[] = "tarnivo-seconds";
constexpr char kCountdownKey[] = "tarnivo-countdown";

gboolean dismiss(gpointer notice) {
  g_object_steal_data(G_OBJECT(notice), kCountdownKey);  // this source ends here
  // The user may have closed it already.
  if (gtk_widget_get_parent(GTK_WIDGET(notice))) gtk_widget_destroy(GTK_WIDGET(notice));
  return G_SOURCE_REMOVE;
}

void stop_countdown(GtkWidget* notice) {
  if (guint source = GPOINTER_TO_UINT(g_object_steal_data(G_OBJECT(notice), kCountdownKey))) g_source_remove(source);
}

// Always the notice's full time: a notice the user has just looked at gets its whole time again.
void start_countdown(GtkWidget* notice) {
  stop_countdown(notice);
  const guint seconds = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(notice), kSecondsKey));
  const guint source = g_timeout_add_seconds_full(G_PRIORITY_DEFAULT, seconds, dismiss, g_object_ref(notice),
                                                   g_object_unref);
  g_object_set_data(G_OBJECT(notice), kCountdownKey, GUINT_TO_POINTER(source));
}

void for_each_notice(GtkWidget* column, void (*act)(GtkWidget*)) {
  GList* shown = gtk_container_get_children(GTK_CONTAINER(column));
  for (GList* item = shown; item; item = item->next) act(GTK_WIDGET(item->data));
  g_list_free(shown);
}

// The notices show only while there is one: even empty, their border would be drawn.
void hide_when_empty(GtkContainer* column, GtkWidget*, gpointer area) {
  GList* shown = gtk_container_get_children(column);
  if (!shown) gtk_widget_hide(GTK_WIDGET(area));
  g_list_free(shown);
}

void make_room(GtkWidget* column) {
  GList* shown = gtk_container_get_children(GTK_CONTAINER(column));
  if (g_list_length(shown) >= kMostNoticesShown) gtk_widget_destroy(GTK_WIDGET(shown->data));
  g_list_free(shown);
}

}  // namespace

GtkWidget* DownloadNotices::wrap(GtkWidget* view) {
  add_notice_style();
  GtkWidget* overlay = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(overlay), view);
  // The notices' area has a window of its own, the parent of its buttons' windows: the pointer going onto a
  // button stays inside it, and only leaving the notices altogether counts as leaving.
  area_ = gtk_event_box_new();
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(area_), TRUE);
  gtk_widget_set_no_show_all(area_, TRUE);
  gtk_widget_set_halign(area_, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(area_, GTK_ALIGN_END);
  gtk_widget_set_margin_bottom(area_, 24);
  g_signal_connect(area_, "enter-notify-event", G_CALLBACK(on_crossing), this);
  g_signal_connect(area_, "leave-notify-event", G_CALLBACK(on_crossing), this);
  g_signal_connect(area_, "unmap", G_CALLBACK(on_hidden), this);
  column_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  add_class(column_, "tarnivo-download-notices");
  g_signal_connect_after(column_, "remove", G_CALLBACK(hide_when_empty), area_);
  gtk_container_add(GTK_CONTAINER(area_), column_);
  gtk_widget_show(column_);
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay), area_);
  return overlay;
}

void DownloadNotices::show(const app::DownloadEnd& end, const std::filesystem::path& folder) {
  if (!column_) return;
  make_room(column_);
  GtkWidget* notice = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  add_class(notice, "tarnivo-download-notice");
  const bool saved = app::offers_folder(end);
  if (!saved) add_class(notice, "failed");
  gtk_container_add(GTK_CONTAINER(notice), notice_label(app::download_notice_text(end)));
  if (saved) gtk_container_add(GTK_CONTAINER(notice), open_folder_button(folder));
  gtk_container_add(GTK_CONTAINER(notice), close_button(notice));
  const guint seconds = saved ? kSavedNoticeSeconds : kFailedNoticeSeconds;
  g_object_set_data(G_OBJECT(notice), kSecondsKey, GUINT_TO_POINTER(seconds));
  // Closed by its button or by a newer notice: its countdown goes with it.
  g_signal_connect(notice, "destroy", G_CALLBACK(+[](GtkWidget* closed, gpointer) { stop_countdown(closed); }),
                   nullptr);
  gtk_container_add(GTK_CONTAINER(column_), notice);
  gtk_widget_show_all(notice);
  gtk_widget_show(area_);
  if (!pointer_rests_) start_countdown(notice);
}

gboolean DownloadNotices::on_crossing(GtkWidget*, GdkEventCrossing* crossing, gpointer self) {
  // Onto a button of a notice and back is still on the notices.
  if (crossing->detail == GDK_NOTIFY_INFERIOR) return FALSE;
  static_cast<DownloadNotices*>(self)->set_pointer_rests(crossing->type == GDK_ENTER_NOTIFY);
  return FALSE;
}

void DownloadNotices::on_hidden(GtkWidget*, gpointer self) {
  // The last notice closed under the pointer: the next one may come where the pointer no longer is.
  static_cast<DownloadNotices*>(self)->pointer_rests_ = false;
}

void DownloadNotices::set_pointer_rests(bool rests) {
  if (rests == pointer_rests_) return;
  pointer_rests_ = rests;
  for_each_notice(column_, rests ? stop_countdown : start_countdown);
}

}  // namespace tarnivo::platform
