#include "printing.h"

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

#include <filesystem>  // std::filesystem::path
#include <memory>      // std::unique_ptr
#include <optional>    // std::optional
#include <string>      // std::string
#include <variant>     // std::get_if

#include "app/facility_answers.h"
#include "app/print_file_mode.h"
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

constexpr char kNextPrintTitleKey[] = "tarnivo-next-print-title";

// The name the page gave the print starting now, used once; else the document's title.
std::string take_print_title(WebKitWebView* view) {
  std::unique_ptr<char, decltype(&g_free)> named(
      static_cast<char*>(g_object_steal_data(G_OBJECT(view), kNextPrintTitleKey)), g_free);
  if (named) return named.get();
  const char* title = webkit_web_view_get_title(view);
  return title ? title : "";
}

// The file the dialog's file printer offers: without it GTK offers "output.pdf", in the documents folder
// or else the working folder, and replaces the file there.
void offer_file_named_after_title(WebKitWebView* view, WebKitPrintOperation* operation) {
  const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
  const auto path = app::print_destination(app::documents_folder(documents ? documents : "", g_get_home_dir()),
                                           take_print_title(view));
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

// What the host knows of one print, kept on the print operation until it is gone.
struct PrintRecord {
  gulong dialog_answered_hook = 0;             // watches the print dialog's answers while the dialog is shown
  GtkPrintUnixDialog* dialog = nullptr;        // the print's dialog, once it has been answered
  std::optional<app::PrintFileOutput> output;  // the file printed to, as it stood when the dialog was answered
};

constexpr char kRecordKey[] = "tarnivo-print";

// A class's signals exist once the class is made, which may not have happened before the first dialog: the
// class is made here and kept, as GTK keeps every class it has made.
guint dialog_response_signal() {
  static const guint signal = [] {
    g_type_class_ref(GTK_TYPE_DIALOG);
    return g_signal_lookup("response", GTK_TYPE_DIALOG);
  }();
  return signal;
}

void stop_watching_the_dialog(PrintRecord& record) {
  if (record.dialog_answered_hook) g_signal_remove_emission_hook(dialog_response_signal(), record.dialog_answered_hook);
  record.dialog_answered_hook = 0;
}

void forget_print(gpointer data) {
  std::unique_ptr<PrintRecord> record(static_cast<PrintRecord*>(data));
  stop_watching_the_dialog(*record);
}

// The output file of the dialog's settings, or none for a print that is not to a local file.
std::optional<std::filesystem::path> output_file_of(GtkPrintUnixDialog* dialog) {
  GObjectPtr<GtkPrintSettings> settings(gtk_print_unix_dialog_get_settings(dialog));
  const char* uri = gtk_print_settings_get(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI);
  if (!uri) return std::nullopt;
  std::unique_ptr<char, decltype(&g_free)> path(g_filename_from_uri(uri, nullptr, nullptr), g_free);
  if (!path) return std::nullopt;
  return std::filesystem::path(path.get());
}

void dialog_gone(GtkWidget*, gpointer operation) {
  if (auto* record = static_cast<PrintRecord*>(g_object_get_data(G_OBJECT(operation), kRecordKey))) {
    stop_watching_the_dialog(*record);
  }
}

// Runs at each answer of a dialog while a print's dialog is shown, before the dialog's own handlers: before
// GTK asks whether to replace an existing file, and before anything is written. The last answer "Print" of the
// print's dialog tells where the print goes (an answer can be taken back: the question to replace a file
// declined, the dialog stays open).
gboolean note_print_dialog_answer(GSignalInvocationHint*, guint count, const GValue* values, gpointer operation) {
  if (count < 2 || !GTK_IS_PRINT_UNIX_DIALOG(g_value_get_object(&values[0]))) return TRUE;
  auto* dialog = GTK_PRINT_UNIX_DIALOG(g_value_get_object(&values[0]));
  auto& record = *static_cast<PrintRecord*>(g_object_get_data(G_OBJECT(operation), kRecordKey));
  if (!record.dialog) {
    record.dialog = dialog;
    g_signal_connect_object(dialog, "destroy", G_CALLBACK(dialog_gone), operation, GConnectFlags(0));
  }
  if (dialog != record.dialog || g_value_get_int(&values[1]) != GTK_RESPONSE_OK) return TRUE;
  const auto file = output_file_of(dialog);
  record.output = file ? std::optional(app::print_file_output(*file)) : std::nullopt;
  return TRUE;
}

// The web view's processes create files for their owner alone; a PDF that the print created is the user's own
// copy. A file it overwrote keeps its mode, and nothing is changed through a symbolic link.
void give_print_file_user_mode(WebKitPrintOperation* operation, gpointer) {
  const auto* record = static_cast<PrintRecord*>(g_object_get_data(G_OBJECT(operation), kRecordKey));
  if (!record) return;
  const auto given = app::give_new_print_file_mode(record->output, commands::user_file_mode());
  if (!given.ok()) {
    g_printerr("print file %s left with its mode: %s\n", record->output->path.c_str(), given.error().c_str());
  }
}

// Watches the print's dialog until it goes, to learn where the print goes before it is written.
void watch_print_dialog(WebKitPrintOperation* operation) {
  auto owned = std::make_unique<PrintRecord>();
  PrintRecord* record = owned.get();
  // The operation owns its record from here on.
  g_object_set_data_full(G_OBJECT(operation), kRecordKey, owned.release(), forget_print);
  record->dialog_answered_hook =
      g_signal_add_emission_hook(dialog_response_signal(), 0, note_print_dialog_answer, operation, nullptr);
  g_signal_connect(operation, "finished", G_CALLBACK(give_print_file_user_mode), nullptr);
}

gboolean prepare_print(WebKitWebView* view, WebKitPrintOperation* operation, gpointer) {
  webkit_print_operation_set_page_setup(operation, page_with_margins().get());
  offer_file_named_after_title(view, operation);
  watch_print_dialog(operation);
  return FALSE;  // the web view's own handler then shows the dialog with these defaults
}

}  // namespace

void offer_named_print_files(WebKitWebView* view) {
  g_signal_connect(view, "print", G_CALLBACK(prepare_print), nullptr);
}

commands::Answer name_next_print(WebKitWebView* view, const commands::CallArgs& args) {
  auto title = app::text_argument(args, "title", kNamePrintCall);
  if (auto* refused = std::get_if<commands::Answer>(&title)) return std::move(*refused);
  g_object_set_data_full(G_OBJECT(view), kNextPrintTitleKey, g_strdup(std::get<std::string>(title).c_str()), g_free);
  return app::json_answer(nullptr);
}

}  // namespace tarnivo::platform
