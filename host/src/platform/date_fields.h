#pragma once
// Typing dates into the page's date fields, as in the browsers that the page is made for: a click puts the
// caret in the part clicked (day, month or year), digits fill the day, then the month, then the year, and the
// calendar stays at hand.
//
// WebKitGTK falls short in three ways. Its calendar, which drops down under a date field at a click, is modal:
// it takes every key, so the digits typed after the click went nowhere. A part of a date field does not hand
// on to the next one when it is full: "01032025" typed into the day part left "25" there. And Space in a date
// field scrolled the page or dialog as well as opening the calendar, while Enter did nothing. So the calendar
// shown for a date field here leaves the keyboard to the field (it follows what is typed, a click on a day
// still picks it, Escape closes it, Space or Enter in the field opens it again under the field), and after two
// digits typed into a part the host moves the field on to its next part, as the Right key would.
//
// Whether the focus is in a date field is the page's to say, and its word comes by another route than the
// keys, in no fixed order with them. So after each event that may move the focus (a click, Tab, Enter,
// Escape) the keys and clicks that follow wait in the host, in their order, until the page has said where the
// focus went.

#include <deque>   // std::deque
#include <memory>  // std::unique_ptr

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace tarnivo::platform {

struct GdkEventFree {
  void operator()(GdkEvent* event) const { gdk_event_free(event); }
};
using GdkEventPtr = std::unique_ptr<GdkEvent, GdkEventFree>;

class DateFieldTyping {
 public:
  /// Takes over the view's date fields as described above. Call once, before the page loads; this object stays
  /// at one place and outlives the view.
  void attach(WebKitWebView* view);

 private:
  // What becomes of a key pressed in the view.
  struct KeyOutcome {
    bool kept_from_page = false;  // the host used it (Escape closing the calendar)
    bool fills_part = false;      // the field moves on to its next part right after it
  };

  static gboolean on_widget_shown(GSignalInvocationHint*, guint, const GValue* params, gpointer self);
  static void on_calendar_hidden(GtkWidget* popover, gpointer self);
  static void on_calendar_destroyed(GtkWidget* popover, gpointer self);
  static void on_focus_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self);
  static void on_windowing_event(GdkEvent* event, gpointer self);
  static gboolean on_key(GtkWidget*, GdkEventKey* event, gpointer self);
  static gboolean on_button(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean on_scroll(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_no_answer(gpointer self);

  void leave_keyboard_to_field(GtkPopover* calendar);
  void close_calendar();
  void repaint_under_calendar();

  bool events_wait() const { return answers_awaited_ > 0 || !waiting_events_.empty(); }
  void await_answer();
  void take_answer(bool in_date_field);
  void let_waiting_events_through();
  void pass_on(GdkEventPtr event);
  void take_button(const GdkEventButton& button);

  KeyOutcome take_key(const GdkEventKey& key);
  void move_to_next_part_later(const GdkEventKey& digit);
  void start_over();

  WebKitWebView* view_ = nullptr;
  GtkPopover* shown_calendar_ = nullptr;  // the calendar shown for a date field, if any; GTK owns it
  bool in_date_field_ = false;            // the page's focus is in a date field
  int digits_in_part_ = 0;                // digits typed into the part that has the caret
  int parts_moved_ = 0;                   // parts moved on since the caret was put into the field
  bool just_moved_ = false;               // the last key filled a part and the field moved on
  bool passing_own_ = false;              // a key the host sends or lets through is on its way to the view
  const GdkEvent* windowing_event_ = nullptr;  // the event from the windowing system that GTK is handling
  int answers_awaited_ = 0;               // events that may move the focus, not yet answered by the page
  guint no_answer_timer_ = 0;             // gives up waiting for an answer that does not come
  std::deque<GdkEventPtr> waiting_events_;  // keys and clicks held until the page has answered, in order
};

}  // namespace tarnivo::platform
