#include "script_dialogs.h"

#include <gtk/gtk.h>

#include <string>  // std::string

#include "app/dialog_text.h"

namespace tarnivo::platform {
namespace {

constexpr char kCancelLabel[] = "Annuler";
constexpr char kOkLabel[] = "OK";
constexpr char kFallbackTitle[] = "Tarnivo";
// A page may leave the text of its leave-the-page question empty; browsers word it themselves.
constexpr char kLeavePageQuestion[] = "Quitter la page ?";
// GTK sizes a message dialog to its text: a short text gave a window so narrow that the window manager cut
// the title. Wide enough for the title, a short text and the buttons; a longer text widens it further.
constexpr int kMinimumWidthPx = 320;
// The web view's dialog that a GTK dialog answers, kept on the GTK dialog (referenced) until it closes.
constexpr char kScriptDialogKey[] = "tarnivo-script-dialog";

// The answer goes back to the page, whose script has been waiting at alert, confirm or prompt.
void answer_page(GtkDialog* dialog, gint response, gpointer prompt_entry) {
  auto* script = static_cast<WebKitScriptDialog*>(g_object_get_data(G_OBJECT(dialog), kScriptDialogKey));
  const bool accepted = response == GTK_RESPONSE_OK;
  switch (webkit_script_dialog_get_dialog_type(script)) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(script, accepted);
      break;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
      // Left unset, prompt gives the page null, as a cancelled prompt does.
      if (accepted) webkit_script_dialog_prompt_set_text(script, gtk_entry_get_text(GTK_ENTRY(prompt_entry)));
      break;
    case WEBKIT_SCRIPT_DIALOG_ALERT:
      break;
  }
  webkit_script_dialog_close(script);
  gtk_widget_destroy(GTK_WIDGET(dialog));  // drops the reference to the script dialog
}

// A word longer than a line (an address, a name without spaces) is broken too, rather than widening the
// dialog beyond the screen.
void break_long_words(GtkMessageDialog* dialog) {
  GList* children = gtk_container_get_children(GTK_CONTAINER(gtk_message_dialog_get_message_area(dialog)));
  for (GList* child = children; child; child = child->next) {
    if (GTK_IS_LABEL(child->data)) gtk_label_set_line_wrap_mode(GTK_LABEL(child->data), PANGO_WRAP_WORD_CHAR);
  }
  g_list_free(children);
}

const char* text_of(WebKitScriptDialog* script) {
  const char* message = webkit_script_dialog_get_message(script);
  if (webkit_script_dialog_get_dialog_type(script) == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM &&
      (!message || !*message)) {
    return kLeavePageQuestion;
  }
  return message ? message : "";
}

// Answered later, from the dialog's response: the handler returns at once and no nested event loop runs
// inside the web view's signal, while the page's script waits for the answer.
gboolean show_app_dialog(WebKitWebView* view, WebKitScriptDialog* script, gpointer) {
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  GtkWindow* parent = gtk_widget_is_toplevel(top) ? GTK_WINDOW(top) : nullptr;
  const auto type = webkit_script_dialog_get_dialog_type(script);
  const bool asks = type != WEBKIT_SCRIPT_DIALOG_ALERT;

  // The page's text as plain text, never as markup.
  const std::string text = app::dialog_text_shown(text_of(script));
  GtkWidget* dialog = gtk_message_dialog_new(parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             asks ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO, GTK_BUTTONS_NONE, "%s",
                                             text.c_str());
  gtk_widget_set_size_request(dialog, kMinimumWidthPx, -1);
  break_long_words(GTK_MESSAGE_DIALOG(dialog));
  const char* title = parent ? gtk_window_get_title(parent) : nullptr;
  gtk_window_set_title(GTK_WINDOW(dialog), title ? title : kFallbackTitle);
  if (asks) gtk_dialog_add_button(GTK_DIALOG(dialog), kCancelLabel, GTK_RESPONSE_CANCEL);
  GtkWidget* ok = gtk_dialog_add_button(GTK_DIALOG(dialog), kOkLabel, GTK_RESPONSE_OK);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);

  GtkWidget* entry = nullptr;
  if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) {
    entry = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(entry), webkit_script_dialog_prompt_get_default_text(script));
    gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
    gtk_container_add(GTK_CONTAINER(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog))), entry);
  }
  // Enter answers OK (Escape closes the dialog, which cancels).
  gtk_widget_grab_focus(entry ? entry : ok);

  g_object_set_data_full(G_OBJECT(dialog), kScriptDialogKey, webkit_script_dialog_ref(script),
                         reinterpret_cast<GDestroyNotify>(webkit_script_dialog_unref));
  g_signal_connect(dialog, "response", G_CALLBACK(answer_page), entry);
  gtk_widget_show_all(dialog);
  return TRUE;
}

}  // namespace

void show_script_dialogs_as_app_dialogs(WebKitWebView* view) {
  g_signal_connect(view, "script-dialog", G_CALLBACK(show_app_dialog), nullptr);
}

}  // namespace tarnivo::platform
