#include "file_chooser.h"

#include <gtk/gtk.h>

#include <string>  // std::string
#include <vector>  // std::vector

namespace tarnivo::platform {
namespace {

// The web view's own words for its file dialog's title, in the desktop's language, so the dialog reads as
// the one the web view would have shown.
constexpr const char* kWebViewTextDomain = "WebKitGTK-4.1";
constexpr const char* kAllFilesName = "Tous les fichiers";

/// "PDF document" (in the desktop's language) for application/pdf; several types are joined by commas.
std::string accepted_types_name(const gchar* const* types) {
  std::string name;
  for (const gchar* const* type = types; *type != nullptr; ++type) {
    gchar* description = g_content_type_get_description(*type);
    if (!name.empty()) name += ", ";
    name += description != nullptr ? description : *type;
    g_free(description);
  }
  return name;
}

GtkFileFilter* accepted_types_filter(const gchar* const* types) {
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, accepted_types_name(types).c_str());
  for (const gchar* const* type = types; *type != nullptr; ++type) gtk_file_filter_add_mime_type(filter, *type);
  return filter;
}

GtkFileFilter* all_files_filter() {
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, kAllFilesName);
  gtk_file_filter_add_pattern(filter, "*");
  return filter;
}

/// Hands the chosen files to the page, or tells it nothing was chosen; then lets the dialog and request go.
void answer_request(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* request = static_cast<WebKitFileChooserRequest*>(data);
  GSList* files = response == GTK_RESPONSE_ACCEPT ? gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog)) : nullptr;
  if (files != nullptr) {
    std::vector<const gchar*> names;
    for (GSList* item = files; item != nullptr; item = item->next) names.push_back(static_cast<const gchar*>(item->data));
    names.push_back(nullptr);
    webkit_file_chooser_request_select_files(request, names.data());
    g_slist_free_full(files, g_free);
  } else {
    webkit_file_chooser_request_cancel(request);
  }
  g_object_unref(request);
  g_object_unref(dialog);
}

gboolean run_file_chooser(WebKitWebView* view, WebKitFileChooserRequest* request, gpointer) {
  const gchar* const* types = webkit_file_chooser_request_get_mime_types(request);
  if (types == nullptr || types[0] == nullptr) return FALSE;

  const bool multiple = webkit_file_chooser_request_get_select_multiple(request) != FALSE;
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  GtkWindow* parent = gtk_widget_is_toplevel(top) ? GTK_WINDOW(top) : nullptr;
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      g_dgettext(kWebViewTextDomain, multiple ? "Select Files" : "Select File"), parent, GTK_FILE_CHOOSER_ACTION_OPEN,
      nullptr, nullptr);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  auto* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_select_multiple(chooser, multiple ? TRUE : FALSE);
  GtkFileFilter* accepted = accepted_types_filter(types);
  gtk_file_chooser_add_filter(chooser, accepted);
  gtk_file_chooser_add_filter(chooser, all_files_filter());
  gtk_file_chooser_set_filter(chooser, accepted);

  g_object_ref(request);
  g_signal_connect(dialog, "response", G_CALLBACK(answer_request), request);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  return TRUE;
}

}  // namespace

void offer_accepted_types_first(WebKitWebView* view) {
  g_signal_connect(view, "run-file-chooser", G_CALLBACK(run_file_chooser), nullptr);
}

}  // namespace tarnivo::platform
