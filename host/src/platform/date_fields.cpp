#include "date_fields.h"

#include <string>   // std::string
#include <utility>  // std::move

#include "glib_ptr.h"

namespace tarnivo::platform {
namespace {

// The channel through which the script below tells the host where the page's focus is.
constexpr char kFocusChannel[] = "tarnivoDateField";

// Runs in every frame of the page before any of its scripts: a click or key inside a frame (the PDF viewer's
// search field) reaches that frame's document alone, and must be answered from there. Focus moving between the parts of one date field
// stays inside the field and says nothing here. Each click, Tab, Enter or Escape that the page receives is
// answered once it has done its work (the timer runs after the event's own action, focus moves included):
// the host holds the keys typed after such an event until that answer. Space and Enter in a date field open
// its calendar under it, and nothing else: WebKitGTK would also scroll the page or dialog by Space, and then
// point the calendar at where the field was.
constexpr char kFocusScript[] = R"JS((function () {
  'use strict';
  var channel = window.webkit.messageHandlers.tarnivoDateField;
  var post = channel.postMessage.bind(channel);
  function isDateField(node) { return node instanceof HTMLInputElement && node.type === 'date'; }
  function tell(inDateField, answer) { post({ dateField: inDateField, answer: answer }); }
  function answerOnceDone(e) {
    if (!e.isTrusted) return;
    setTimeout(function () { tell(isDateField(document.activeElement), true); }, 0);
  }
  function opensCalendar(e) {
    return isDateField(e.target) && (e.key === ' ' || e.key === 'Enter') &&
      !(e.ctrlKey || e.altKey || e.metaKey || e.shiftKey);
  }
  document.addEventListener('focusin', function (e) { tell(isDateField(e.target), false); }, true);
  document.addEventListener('focusout', function (e) { if (isDateField(e.target)) tell(false, false); }, true);
  window.addEventListener('mousedown', answerOnceDone, true);
  window.addEventListener('mouseup', answerOnceDone, true);
  window.addEventListener('keydown', function (e) {
    if (e.key === 'Tab' || e.key === 'Enter' || e.key === 'Escape') answerOnceDone(e);
    if (e.isTrusted && opensCalendar(e)) {
      e.preventDefault();
      try { e.target.showPicker(); } catch (notShown) { /* a read-only or disabled field keeps it closed */ }
    }
  }, true);
})();
)JS";

// How long keys wait for the page's answer before they go on without it (an event that the page never saw,
// such as a click on a disabled control). The answer takes milliseconds, but seconds on a machine whose every
// core is busy; keys let through before it may fill the wrong part of a date.
constexpr guint kAnswerTimeoutMs = 5000;

// A part of a date field (day, month) holds two digits; the year's four are two pairs, and the year is last.
constexpr int kDigitsPerPart = 2;
constexpr int kPartsAfterFirst = 2;

// WebKitGTK's date picker: a pop-over pointing into the view that holds a calendar and nothing else.
GtkCalendar* date_picker_calendar(GtkWidget* widget, WebKitWebView* view) {
  if (!GTK_IS_POPOVER(widget) || gtk_popover_get_relative_to(GTK_POPOVER(widget)) != GTK_WIDGET(view)) return nullptr;
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget));
  return GTK_IS_CALENDAR(child) ? GTK_CALENDAR(child) : nullptr;
}

bool is_digit(guint keyval) {
  return (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) || (keyval >= GDK_KEY_KP_0 && keyval <= GDK_KEY_KP_9);
}

// What a user types between the parts of a date.
bool is_separator(guint keyval) {
  switch (keyval) {
    case GDK_KEY_slash:
    case GDK_KEY_period:
    case GDK_KEY_comma:
    case GDK_KEY_minus:
    case GDK_KEY_semicolon:
    case GDK_KEY_colon:
    case GDK_KEY_KP_Divide:
    case GDK_KEY_KP_Decimal:
    case GDK_KEY_KP_Subtract:
      return true;
    default:
      return false;
  }
}

// A press or release of the Right key, on the same window and keyboard as the key `like`.
GdkEventPtr right_key(const GdkEventKey& like, GdkEventType type) {
  GdkEventPtr event(gdk_event_copy(reinterpret_cast<const GdkEvent*>(&like)));
  GdkEventKey& key = event->key;
  key.type = type;
  key.keyval = GDK_KEY_Right;
  key.state &= ~(GDK_SHIFT_MASK | GDK_LOCK_MASK);
  key.is_modifier = 0;
  g_free(key.string);
  key.string = g_strdup("");
  key.length = 0;
  GdkKeymapKey* entries = nullptr;
  gint count = 0;
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_window_get_display(key.window)),
                                        GDK_KEY_Right, &entries, &count) &&
      count > 0) {
    key.hardware_keycode = static_cast<guint16>(entries[0].keycode);
    key.group = static_cast<guint8>(entries[0].group);
  }
  g_free(entries);
  return event;
}

// Keys after which the page's focus may be elsewhere; the page answers each of them.
bool may_move_focus(guint keyval) {
  switch (keyval) {
    case GDK_KEY_Tab:
    case GDK_KEY_ISO_Left_Tab:
    case GDK_KEY_KP_Tab:
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
    case GDK_KEY_Escape:
      return true;
    default:
      return false;
  }
}

GdkEventPtr copy_of(const GdkEvent* event) { return GdkEventPtr(gdk_event_copy(event)); }

}  // namespace

void DateFieldTyping::attach(WebKitWebView* view) {
  view_ = view;
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  g_signal_connect(content, (std::string("script-message-received::") + kFocusChannel).c_str(),
                   G_CALLBACK(on_focus_message), this);
  webkit_user_content_manager_register_script_message_handler(content, kFocusChannel);
  WebKitUserScript* script = webkit_user_script_new(kFocusScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);

  g_signal_add_emission_hook(g_signal_lookup("show", GTK_TYPE_WIDGET), 0, on_widget_shown, this, nullptr);
  gdk_event_handler_set(on_windowing_event, this, nullptr);
  g_signal_connect(view, "key-press-event", G_CALLBACK(on_key), this);
  g_signal_connect(view, "key-release-event", G_CALLBACK(on_key), this);
  g_signal_connect(view, "button-press-event", G_CALLBACK(on_button), this);
  g_signal_connect(view, "button-release-event", G_CALLBACK(on_button), this);
  g_signal_connect(view, "scroll-event", G_CALLBACK(on_scroll), this);
}

// --- The calendar ---

// Runs after GTK has shown any widget. A modal pop-over has just taken the keyboard; made modeless, it gives the
// focus back to the view, where the date field still has it. The calendar itself never takes the focus, so a
// click on a day leaves the keyboard with the field too.
gboolean DateFieldTyping::on_widget_shown(GSignalInvocationHint*, guint, const GValue* params, gpointer self) {
  auto& typing = *static_cast<DateFieldTyping*>(self);
  auto* widget = GTK_WIDGET(g_value_get_object(&params[0]));
  if (GtkCalendar* calendar = date_picker_calendar(widget, typing.view_)) {
    gtk_widget_set_can_focus(GTK_WIDGET(calendar), FALSE);
    typing.leave_keyboard_to_field(GTK_POPOVER(widget));
  }
  return TRUE;  // stays installed
}

// WebKitGTK destroys its pop-over as soon as it closes, possibly in the middle of a GTK call that closes it; the
// host forgets it then and never reaches it again.
void DateFieldTyping::leave_keyboard_to_field(GtkPopover* calendar) {
  gtk_popover_set_modal(calendar, FALSE);
  shown_calendar_ = calendar;
  g_signal_connect(calendar, "hide", G_CALLBACK(on_calendar_hidden), this);
  g_signal_connect(calendar, "destroy", G_CALLBACK(on_calendar_destroyed), this);
}

void DateFieldTyping::on_calendar_hidden(GtkWidget* popover, gpointer self) {
  auto& typing = *static_cast<DateFieldTyping*>(self);
  if (typing.shown_calendar_ == GTK_POPOVER(popover)) typing.shown_calendar_ = nullptr;
  typing.repaint_under_calendar();
}

void DateFieldTyping::on_calendar_destroyed(GtkWidget* popover, gpointer self) {
  auto& typing = *static_cast<DateFieldTyping*>(self);
  if (typing.shown_calendar_ == GTK_POPOVER(popover)) typing.shown_calendar_ = nullptr;
  g_signal_handlers_disconnect_by_data(popover, self);
}

// Closing destroys the pop-over inside GTK's own closing (WebKitGTK ends its picker when told it closed); the
// reference held here keeps the object valid until GTK has finished with it.
void DateFieldTyping::close_calendar() {
  GObjectPtr<GtkPopover> calendar(GTK_POPOVER(g_object_ref(shown_calendar_)));
  shown_calendar_ = nullptr;
  gtk_popover_popdown(calendar.get());
}

// Without a compositor, what the pop-over covered stays on the screen until the window draws it again.
void DateFieldTyping::repaint_under_calendar() {
  gtk_widget_queue_draw(gtk_widget_get_toplevel(GTK_WIDGET(view_)));
}

// A modeless pop-over does not hold the page still either: a scroll would leave it pointing at where the field
// was.
gboolean DateFieldTyping::on_scroll(GtkWidget*, GdkEvent*, gpointer self) {
  auto& typing = *static_cast<DateFieldTyping*>(self);
  if (typing.shown_calendar_) typing.close_calendar();
  return FALSE;
}

// --- Where the focus is ---

void DateFieldTyping::on_focus_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self) {
  auto& typing = *static_cast<DateFieldTyping*>(self);
  JSCValue* message = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_object(message)) return;
  GObjectPtr<JSCValue> in_date_field(jsc_value_object_get_property(message, "dateField"));
  GObjectPtr<JSCValue> answer(jsc_value_object_get_property(message, "answer"));
  if (jsc_value_to_boolean(answer.get())) {
    typing.take_answer(jsc_value_to_boolean(in_date_field.get()));
  } else {
    typing.in_date_field_ = jsc_value_to_boolean(in_date_field.get());
    typing.start_over();
  }
}

// A click waits behind the keys typed before it, so that the page gets both in their order.
gboolean DateFieldTyping::on_button(GtkWidget*, GdkEventButton* event, gpointer self) {
  auto& typing = *static_cast<DateFieldTyping*>(self);
  if (typing.passing_own_) return FALSE;
  if (typing.events_wait()) {
    typing.waiting_events_.push_back(copy_of(reinterpret_cast<const GdkEvent*>(event)));
    return TRUE;
  }
  typing.take_button(*event);
  return FALSE;
}

// A click may move the focus, or put the caret into another part.
void DateFieldTyping::take_button(const GdkEventButton& button) {
  if (button.type == GDK_BUTTON_PRESS || button.type == GDK_BUTTON_RELEASE) await_answer();
  if (button.type == GDK_BUTTON_PRESS) start_over();
}

void DateFieldTyping::await_answer() {
  if (answers_awaited_++ == 0) no_answer_timer_ = g_timeout_add(kAnswerTimeoutMs, on_no_answer, this);
}

void DateFieldTyping::take_answer(bool in_date_field) {
  in_date_field_ = in_date_field;
  if (answers_awaited_ == 0 || --answers_awaited_ > 0) return;
  g_source_remove(no_answer_timer_);
  no_answer_timer_ = 0;
  let_waiting_events_through();
}

gboolean DateFieldTyping::on_no_answer(gpointer self) {
  auto& typing = *static_cast<DateFieldTyping*>(self);
  g_printerr("date fields: no word from the page on its focus after %u ms; %zu held events go on\n", kAnswerTimeoutMs,
             typing.waiting_events_.size());
  typing.no_answer_timer_ = 0;
  typing.answers_awaited_ = 0;
  typing.let_waiting_events_through();
  return G_SOURCE_REMOVE;
}

// In their order, until one of them may move the focus again; the rest wait for that answer.
void DateFieldTyping::let_waiting_events_through() {
  while (answers_awaited_ == 0 && !waiting_events_.empty()) {
    GdkEventPtr event = std::move(waiting_events_.front());
    waiting_events_.pop_front();
    pass_on(std::move(event));
  }
}

// --- Typing ---

// Every event from the windowing system goes through here to GTK. The view hands a key press that the page
// left alone (a digit typed with no field focused, an Escape with nothing to close) back to GTK a second time,
// once the page has said so, for the window's own key bindings; only events that come through here are keys
// typed by the user.
void DateFieldTyping::on_windowing_event(GdkEvent* event, gpointer self) {
  auto& typing = *static_cast<DateFieldTyping*>(self);
  const GdkEvent* outer = typing.windowing_event_;
  typing.windowing_event_ = event;
  gtk_main_do_event(event);
  typing.windowing_event_ = outer;
}

// Runs before the view passes the key to the page; true keeps it from the page (for now or for good).
gboolean DateFieldTyping::on_key(GtkWidget*, GdkEventKey* event, gpointer self) {
  auto& typing = *static_cast<DateFieldTyping*>(self);
  // A key handed back by the view is no new key: held, it would come to the page a second time, and counted, it
  // would wait for an answer that never comes.
  if (typing.passing_own_ || reinterpret_cast<const GdkEvent*>(event) != typing.windowing_event_) return FALSE;
  if (typing.events_wait()) {
    typing.waiting_events_.push_back(copy_of(reinterpret_cast<const GdkEvent*>(event)));
    return TRUE;
  }
  if (event->type != GDK_KEY_PRESS) return FALSE;
  const KeyOutcome outcome = typing.take_key(*event);
  if (outcome.fills_part) typing.move_to_next_part_later(*event);
  return outcome.kept_from_page;
}

// An event that waited goes to the view now; a key that fills a part is followed at once by the host's Right key.
void DateFieldTyping::pass_on(GdkEventPtr event) {
  KeyOutcome outcome;
  if (event->type == GDK_KEY_PRESS) outcome = take_key(event->key);
  if (event->type == GDK_BUTTON_PRESS || event->type == GDK_BUTTON_RELEASE) take_button(event->button);
  if (outcome.kept_from_page) return;
  passing_own_ = true;
  gtk_main_do_event(event.get());
  if (outcome.fills_part) {
    gtk_main_do_event(right_key(event->key, GDK_KEY_PRESS).get());
    gtk_main_do_event(right_key(event->key, GDK_KEY_RELEASE).get());
  }
  passing_own_ = false;
}

DateFieldTyping::KeyOutcome DateFieldTyping::take_key(const GdkEventKey& key) {
  // Escape, which closed the modal calendar, now reaches the view: it closes the calendar, and the page sees it
  // only when no calendar is shown (then it may close the page's dialog).
  if (key.keyval == GDK_KEY_Escape && shown_calendar_) {
    close_calendar();
    return {.kept_from_page = true};
  }
  if (may_move_focus(key.keyval)) await_answer();
  if (key.is_modifier || !in_date_field_) return {};
  const bool moved_before = just_moved_;
  just_moved_ = false;
  if (is_digit(key.keyval) && !(key.state & (GDK_CONTROL_MASK | GDK_MOD1_MASK))) {
    if (++digits_in_part_ == kDigitsPerPart) {
      digits_in_part_ = 0;
      if (parts_moved_ < kPartsAfterFirst) {
        ++parts_moved_;
        just_moved_ = true;
        return {.fills_part = true};
      }
    }
    return {};
  }
  digits_in_part_ = 0;
  if (is_separator(key.keyval)) {
    // "01/03/2025": the field has already moved on after "01", so this "/" would skip the month.
    if (moved_before) return {.kept_from_page = true};
    if (parts_moved_ < kPartsAfterFirst) ++parts_moved_;
    return {};
  }
  parts_moved_ = 0;
  return {};
}

void DateFieldTyping::start_over() {
  digits_in_part_ = 0;
  parts_moved_ = 0;
  just_moved_ = false;
}

// The Right key moves a date field's caret to its next part. It follows the digit that filled the part, before
// any key typed after it: the source runs ahead of the toolkit's next event.
void DateFieldTyping::move_to_next_part_later(const GdkEventKey& digit) {
  struct Move {
    DateFieldTyping* typing;
    GdkEventPtr press;
    GdkEventPtr release;
  };
  auto* move = new Move{this, right_key(digit, GDK_KEY_PRESS), right_key(digit, GDK_KEY_RELEASE)};
  g_idle_add_full(
      G_PRIORITY_HIGH,
      [](gpointer data) -> gboolean {
        auto& m = *static_cast<Move*>(data);
        m.typing->passing_own_ = true;
        gtk_main_do_event(m.press.get());
        gtk_main_do_event(m.release.get());
        m.typing->passing_own_ = false;
        return G_SOURCE_REMOVE;
      },
      move, [](gpointer data) { delete static_cast<Move*>(data); });
}

}  // namespace tarnivo::platform
