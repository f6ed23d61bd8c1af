#pragma once
// Typing dates into the page's date fields, as in the browsers that the page is made for: a click puts the
// caret in the part clicked (day, month or year), digits fill the day, then the month, then the year, and the
// calendar stays at hand.
//
// WebKitGTK falls short in two ways. Its calendar, which drops down under a date field at a click, is modal:
// it takes every key, so the digits typed after the click went nowhere. And a part of a date field does not
// hand on to the next one when it is full: "01032025" typed into the day part left "25" there. So the
// calendar shown for a date field here leaves the keyboard to the field (it follows what is typed, a click on
// a day still picks it, Escape closes it, Space or Enter in the field opens it again), and after two digits
// typed into a part the host moves the field on to its next part, as the Right key would.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace tarnivo::platform {

class DateFieldTyping {
 public:
  /// Takes over the view's date fields as described above. Call once, before the page loads; this object stays
  /// at one place and outlives the view.
  void attach(WebKitWebView* view);

 private:
  static gboolean on_widget_shown(GSignalInvocationHint*, guint, const GValue* params, gpointer self);
  static void on_calendar_gone(GtkWidget* popover, gpointer self);
  static void on_focus_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self);
  static gboolean on_key(GtkWidget*, GdkEventKey* event, gpointer self);
  static gboolean on_button(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_scroll(GtkWidget*, GdkEvent*, gpointer self);

  void leave_keyboard_to_field(GtkPopover* calendar);
  bool take_key(const GdkEventKey& key);
  void move_to_next_part(const GdkEventKey& digit);
  void start_over();

  WebKitWebView* view_ = nullptr;
  GtkPopover* shown_calendar_ = nullptr;  // the calendar shown for a date field, if any; GTK owns it
  bool in_date_field_ = false;            // the page's focus is in a date field
  int digits_in_part_ = 0;                // digits typed into the part that has the caret
  int parts_moved_ = 0;                   // parts moved on since the caret was put into the field
  bool just_moved_ = false;               // the last key filled a part and the field moved on
  bool moving_ = false;                   // the host's own Right key is on its way to the view
};

}  // namespace tarnivo::platform
