#include "date_fields.h"

#include <memory>  // std::unique_ptr
#include <string>  // std::string

namespace tarnivo::platform {
namespace {

// The channel through which the script below tells the host whether the page's focus is in a date field.
constexpr char kFocusChannel[] = "tarnivoDateField";

// Runs in the page's top frame before any of its scripts. Focus moving between the parts of one date field
// stays inside the field and says nothing here.
constexpr char kFocusScript[] = R"JS((function () {
  'use strict';
  var channel = window.webkit.messageHandlers.tarnivoDateField;
  var post = channel.postMessage.bind(channel);
  function isDateField(node) { return node instanceof HTMLInputElement && node.type === 'date'; }
  document.addEventListener('focusin', function (e) { post(isDateField(e.target)); }, true);
  document.addEventListener('focusout', function (e) { if (isDateField(e.target)) post(false); }, true);
})();
)JS";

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

struct GdkEventFree {
  void operator()(GdkEvent* event) const { gdk_event_free(event); }
};
using GdkEventPtr = std::unique_ptr<GdkEvent, GdkEventFree>;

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

}  // namespace

void DateFieldTyping::attach(WebKitWebView* view) {
  view_ = view;
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  g_signal_connect(content, (std::string("script-message-received::") + kFocusChannel).c_str(),
                   G_CALLBACK(on_focus_message), this);
  webkit_user_content_manager_register_script_message_handler(content, kFocusChannel);
  WebKitUserScript* script = webkit_user_script_new(kFocusScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);

  g_signal_add_emission_hook(g_signal_lookup("show", GTK_TYPE_WIDGET), 0, on_widget_shown, this, nullptr);
  g_signal_connect(view, "key-press-event", G_CALLBACK(on_key), this);
  g_signal_connect(view, "button-press-event", G_CALLBACK(on_button), this);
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

void DateFieldTyping::leave_keyboard_to_field(GtkPopover* calendar) {
  gtk_popover_set_modal(calendar, FALSE);
  shown_calendar_ = calendar;
  g_signal_connect(calendar, "hide", G_CALLBACK(on_calendar_gone), this);
  g_signal_connect(calendar, "destroy", G_CALLBACK(on_calendar_gone), this);
}

void DateFieldTyping::on_calendar_gone(GtkWidget* popover, gpointer self) {
  auto& typing = *static_cast<DateFieldTyping*>(self);
  if (typing.shown_calendar_ == GTK_POPOVER(popover)) typing.shown_calendar_ = nullptr;
}

// A modeless pop-over does not hold the page still either: a scroll would leave it pointing at where the field
// was.
gboolean DateFieldTyping::on_scroll(GtkWidget*, GdkEvent*, gpointer self) {
  auto& typing = *static_cast<DateFieldTyping*>(self);
  if (typing.shown_calendar_) gtk_popover_popdown(typing.shown_calendar_);
  return FALSE;
}

// --- Typing ---

void DateFieldTyping::on_focus_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self) {
  auto& typing = *static_cast<DateFieldTyping*>(self);
  typing.in_date_field_ = jsc_value_to_boolean(webkit_javascript_result_get_js_value(result));
  typing.start_over();
}

// A click may put the caret into another part.
gboolean DateFieldTyping::on_button(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<DateFieldTyping*>(self)->start_over();
  return FALSE;
}

void DateFieldTyping::start_over() {
  digits_in_part_ = 0;
  parts_moved_ = 0;
  just_moved_ = false;
}

// Runs before the view passes the key to the page; true keeps it from the page.
gboolean DateFieldTyping::on_key(GtkWidget*, GdkEventKey* event, gpointer self) {
  return static_cast<DateFieldTyping*>(self)->take_key(*event);
}

bool DateFieldTyping::take_key(const GdkEventKey& key) {
  // Escape, which closed the modal calendar, now reaches the view: it closes the calendar, and the page sees it
  // only when no calendar is shown (then it may close the page's dialog).
  if (key.keyval == GDK_KEY_Escape && shown_calendar_) {
    gtk_popover_popdown(shown_calendar_);
    return true;
  }
  if (moving_ || key.is_modifier || !in_date_field_) return false;
  const bool moved_before = just_moved_;
  just_moved_ = false;
  if (is_digit(key.keyval) && !(key.state & (GDK_CONTROL_MASK | GDK_MOD1_MASK))) {
    if (++digits_in_part_ == kDigitsPerPart) {
      digits_in_part_ = 0;
      if (parts_moved_ < kPartsAfterFirst) {
        ++parts_moved_;
        just_moved_ = true;
        move_to_next_part(key);
      }
    }
    return false;
  }
  digits_in_part_ = 0;
  if (is_separator(key.keyval)) {
    // "01/03/2025": the field has already moved on after "01", so this "/" would skip the month.
    if (moved_before) return true;
    if (parts_moved_ < kPartsAfterFirst) ++parts_moved_;
    return false;
  }
  parts_moved_ = 0;
  return false;
}

// The Right key moves a date field's caret to its next part. It follows the digit that filled the part, before
// any key typed after it: the source runs ahead of the toolkit's next event.
void DateFieldTyping::move_to_next_part(const GdkEventKey& digit) {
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
        m.typing->moving_ = true;
        gtk_main_do_event(m.press.get());
        gtk_main_do_event(m.release.get());
        m.typing->moving_ = false;
        return G_SOURCE_REMOVE;
      },
      move, [](gpointer data) { delete static_cast<Move*>(data); });
}

}  // namespace tarnivo::platform
