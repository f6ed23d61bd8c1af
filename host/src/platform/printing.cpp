#include "printing.h"

#include <gtk/gtk.h>
#include <sys/stat.h>  // chmod

#include <memory>  // std::unique_ptr

#include "app/print_target.h"
#include "commands/private_files.h"
#include "glib_ptr.h"

namespace tarnivo::platform {
namespace {

// The page's print margins. WebKitGTK takes the margins from the dialog's page setup, not from the page's
// @page rule, so the page's own values are given here.
constexpr double kTopBottomMarginMm = 10;
constexpr double kSideMarginMm = 12;

GObjectPtr<GtkPageSetup> page_with_margins() {
  GObjectPtr<GtkPageSetup> page(gtk_page_setup_new());
  gtk_page_setup_set_top_margin(page.get(), kTopBottomMarginMm, GTK_UNIT_MM);
  gtk_page_setup_set_bottom_margin(page.get(), kTopBottomMarginMm, GTK_UNIT_MM);
  gtk_page_setup_set_left_margin(page.get(), kSideMarginMm, GTK_UNIT_MM);
  gtk_page_setup_set_right_margin(page.get(), kSideMarginMm, GTK_UNIT_MM);
  return page;
}

// The file the dialog's file printer offers: without it GTK offers "output.pdf", in the documents folder
// or else the working folder, and replaces the file there.
void offer_file_named_after_title(WebKitWebView* view, WebKitPrintOperation* operation) {
  const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
  const char* title = webkit_web_view_get_title(view);
  const auto path = app::print_destination(app::documents_folder(documents ? documents : "", g_get_home_dir()),
                                           title ? title : "");
  if (!path.ok()) {
    g_printerr("print file not named: %s\n", path.error().c_str());
    return;
  }
  std::unique_ptr<char, decltype(&g_free)> uri(g_filename_to_uri(path.value().c_str(), nullptr, nullptr), g_free);
  if (!uri) {
    g_printerr("print file not named: %s cannot be written as an address\n", path.value().c_str());
    return;
  }
  GObjectPtr<GtkPrintSettings> settings(gtk_print_settings_new());
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, uri.get());
  webkit_print_operation_set_print_settings(operation, settings.get());
}

// The web view's processes create files for their owner alone; a printed PDF is the user's own copy.
void give_print_file_user_mode(WebKitPrintOperation* operation, gpointer) {
  GtkPrintSettings* settings = webkit_print_operation_get_print_settings(operation);
  const char* uri = settings ? gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_URI) : nullptr;
  if (!uri) return;
  std::unique_ptr<char, decltype(&g_free)> path(g_filename_from_uri(uri, nullptr, nullptr), g_free);
  if (path) ::chmod(path.get(), tarnivo::commands::user_file_mode());
}

gboolean prepare_print(WebKitWebView* view, WebKitPrintOperation* operation, gpointer) {
  webkit_print_operation_set_page_setup(operation, page_with_margins().get());
  offer_file_named_after_title(view, operation);
  g_signal_connect(operation, "finished", G_CALLBACK(give_print_file_user_mode), nullptr);
  return FALSE;  // the web view's own handler then shows the dialog with these defaults
}

}  // namespace

void offer_named_print_files(WebKitWebView* view) {
  g_signal_connect(view, "print", G_CALLBACK(prepare_print), nullptr);
}

}  // namespace tarnivo::platform
