#include "web_view_app.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>        // std::unique_ptr
#include <optional>      // std::optional
#include <string>        // std::string
#include <system_error>  // std::system_error
#include <utility>       // std::move
#include <vector>        // std::vector

#include "app/address_rule.h"
#include "app/asset_server.h"
#include "app/call_token.h"
#include "app/facilities.h"
#include "app/graphics_device.h"
#include "app/uri_parts.h"
#include "date_fields.h"
#include "default_handler.h"
#include "download_notices.h"
#include "downloads.h"
#include "file_chooser.h"
#include "glib_ptr.h"
#include "host_internals_script.h"
#include "navigation_guard.h"
#include "pdf_viewer_frames.h"
#include "printing.h"
#include "script_dialogs.h"
#include "tooltips.h"
#include "web_view_languages.h"

namespace tarnivo::platform {
namespace {

// Everything one run needs; it outlives the event loop.
struct RunState {
  RunState(app::AppContext app_context, std::vector<app::Facility> facilities, app::CommandHandler handler,
           app::CallToken token)
      : context(std::move(app_context)),
        router(std::move(facilities), std::move(handler), context),
        call_token(std::move(token)) {}

  app::AppContext context;
  app::CallRouter router;  // answers from `context`, declared before it
  app::CallToken call_token;
  WebKitWebView* view = nullptr;
  DownloadsInProgress downloads;
  DownloadNotices download_notices;
  DateFieldTyping date_field_typing;
  std::optional<std::string> failure;
};

std::string app_address(const app::AppContext& context) {
  return std::string(app::kAppOrigin) + "/" + context.window.address;
}

// --- Serving the embedded assets under the application's scheme ---

void serve_request(WebKitURISchemeRequest* request, gpointer state_pointer) {
  const auto& state = *static_cast<RunState*>(state_pointer);
  auto served = app::serve_asset(state.context.assets, app::path_of(webkit_uri_scheme_request_get_uri(request)));
  if (!served) {
    GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no embedded asset can be served"));
    webkit_uri_scheme_request_finish_error(request, error.get());
    return;
  }
  auto* body = new std::string(std::move(served->body));
  GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                             [](gpointer text) { delete static_cast<std::string*>(text); }, body);
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  GObjectPtr<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(bytes))));
  g_bytes_unref(bytes);
  webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), served->content_type.c_str());
  // Without the header as well, fetch() of an asset sees no content type.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", served->content_type.c_str());
  if (!served->content_security_policy.empty()) {
    soup_message_headers_append(headers, "Content-Security-Policy", served->content_security_policy.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void register_app_scheme(WebKitWebContext* web_context, RunState& state) {
  const std::string scheme(app::kAppScheme);
  // Secure and CORS-enabled like a web origin; registering it as local would break same-origin fetches.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  webkit_web_context_register_uri_scheme(web_context, scheme.c_str(), serve_request, &state, nullptr);
}

// --- Calls from __HOST_INTERNALS__ ---

// A string's UTF-8 bytes, NUL characters included (jsc_value_to_string would end the text at the first).
std::optional<std::string> string_value(JSCValue* value) {
  if (!jsc_value_is_string(value)) return std::nullopt;
  std::unique_ptr<GBytes, decltype(&g_bytes_unref)> bytes(jsc_value_to_string_as_bytes(value), g_bytes_unref);
  if (!bytes) return std::nullopt;
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
  return std::string(data ? data : "", size);
}

// The long texts sent beside the JSON text: a list of [key, text] pairs, or nothing when the call has none.
std::optional<std::vector<commands::RawTextArg>> raw_texts_of(JSCValue* message) {
  GObjectPtr<JSCValue> list(jsc_value_object_get_property_at_index(message, 3));
  std::vector<commands::RawTextArg> raw_texts;
  if (jsc_value_is_undefined(list.get())) return raw_texts;
  if (!jsc_value_is_array(list.get())) return std::nullopt;
  GObjectPtr<JSCValue> length(jsc_value_object_get_property(list.get(), "length"));
  const int count = jsc_value_to_int32(length.get());
  for (int i = 0; i < count; ++i) {
    GObjectPtr<JSCValue> pair(jsc_value_object_get_property_at_index(list.get(), static_cast<guint>(i)));
    if (!jsc_value_is_array(pair.get())) return std::nullopt;
    GObjectPtr<JSCValue> key(jsc_value_object_get_property_at_index(pair.get(), 0));
    GObjectPtr<JSCValue> text(jsc_value_object_get_property_at_index(pair.get(), 1));
    auto key_text = string_value(key.get());
    auto text_text = string_value(text.get());
    if (!key_text || !text_text) return std::nullopt;
    raw_texts.push_back({.key = std::move(*key_text), .text = std::move(*text_text)});
  }
  return raw_texts;
}

std::optional<app::CallArgs> call_args_of(JSCValue* message) {
  GObjectPtr<JSCValue> args_text(jsc_value_object_get_property_at_index(message, 1));
  if (auto text = string_value(args_text.get())) {
    auto raw_texts = raw_texts_of(message);
    if (!raw_texts) return std::nullopt;
    return commands::JsonArgs{.text = std::move(*text), .raw_texts = std::move(*raw_texts)};
  }
  GObjectPtr<JSCValue> values(jsc_value_object_get_property_at_index(message, 2));
  if (!jsc_value_is_array(values.get())) return std::nullopt;
  GObjectPtr<JSCValue> length(jsc_value_object_get_property(values.get(), "length"));
  commands::BytesArgs bytes;
  bytes.bytes.resize(static_cast<std::size_t>(jsc_value_to_int32(length.get())));
  for (std::size_t i = 0; i < bytes.bytes.size(); ++i) {
    GObjectPtr<JSCValue> value(jsc_value_object_get_property_at_index(values.get(), static_cast<guint>(i)));
    bytes.bytes[i] = static_cast<std::uint8_t>(jsc_value_to_int32(value.get()));
  }
  return bytes;
}

// Every frame of the window can post to the channel, and the web view does not say which one did: only the
// host-call object of the window's own document holds the run's token, so a message without it comes from
// somewhere else and is refused before anything of it is read.
bool is_from_app_page(const RunState& state, JSCValue* message) {
  if (!jsc_value_is_array(message)) return false;
  GObjectPtr<JSCValue> token(jsc_value_object_get_property_at_index(message, 0));
  const auto text = string_value(token.get());
  return text && state.call_token.matches(*text);
}

gboolean answer_call(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                     gpointer state_pointer) {
  const auto& state = *static_cast<RunState*>(state_pointer);
  if (!is_from_app_page(state, message)) {
    webkit_script_message_reply_return_error_message(reply, "refused: not a call of the application's page");
    return TRUE;
  }
  GObjectPtr<JSCValue> call(jsc_value_object_get_property_at_index(message, 1));
  // Only the host-call object's own calls have this shape.
  if (!jsc_value_is_array(call.get())) {
    webkit_script_message_reply_return_error_message(reply, "malformed call");
    return TRUE;
  }
  GObjectPtr<JSCValue> command_value(jsc_value_object_get_property_at_index(call.get(), 0));
  std::unique_ptr<char, decltype(&g_free)> command(jsc_value_to_string(command_value.get()), g_free);
  const auto args = call_args_of(call.get());
  if (!command || !args) {
    webkit_script_message_reply_return_error_message(reply, "malformed call");
    return TRUE;
  }
  const char* page_uri = webkit_web_view_get_uri(state.view);
  const auto answer = command.get() == kNamePrintCall
                          ? name_next_print(state.view, *args)
                          : state.router.route(command.get(), *args, app::origin_of(page_uri ? page_uri : ""));
  if (answer.ok) {
    GObjectPtr<JSCValue> value(jsc_value_new_string(jsc_value_get_context(message), answer.value.c_str()));
    webkit_script_message_reply_return_value(reply, value.get());
  } else {
    webkit_script_message_reply_return_error_message(reply, answer.value.c_str());
  }
  return TRUE;
}

GObjectPtr<WebKitUserContentManager> page_contract(RunState& state) {
  GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  const std::string channel(kCallChannel);
  webkit_user_content_manager_register_script_message_handler_with_reply(content.get(), channel.c_str(), nullptr);
  const std::string signal = "script-message-with-reply-received::" + channel;
  g_signal_connect(content.get(), signal.c_str(), G_CALLBACK(answer_call), &state);
  // The window's own document alone, and only while it shows the application's page.
  const std::string page_pattern = std::string(app::kAppOrigin) + "/*";
  const char* const page_only[] = {page_pattern.c_str(), nullptr};
  WebKitUserScript* script =
      webkit_user_script_new(host_internals_script(state.call_token).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, page_only, nullptr);
  webkit_user_content_manager_add_script(content.get(), script);
  webkit_user_script_unref(script);
  hand_pdf_viewer_controls_to_page(content.get());
  return content;
}

// --- Links, new windows and navigation ---

// Web, mail and telephone addresses go to the desktop's default handler; nothing ever opens a second window.
void open_outside(WebKitNavigationAction* action) {
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (uri && app::is_openable_address(uri)) open_with_default_handler(uri);
}

gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    open_outside(webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision)));
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  return keep_main_frame_on_app_page(decision, type);
}

GtkWidget* create_window(WebKitWebView*, WebKitNavigationAction* action, gpointer) {
  open_outside(action);
  return nullptr;
}

void web_process_ended(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer state_pointer) {
  auto& state = *static_cast<RunState*>(state_pointer);
  state.failure = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "the web view's process ran out of memory"
                                                                      : "the web view's process ended unexpectedly";
  gtk_main_quit();
}

// --- The window ---

WebKitWebView* make_web_view(RunState& state) {
  WebKitWebContext* web_context = webkit_web_context_get_default();
  register_app_scheme(web_context, state);
  use_page_languages(web_context);
  save_downloads_in_download_folder(web_context, state.downloads);
  state.downloads.on_end = [&state](const app::DownloadEnd& end, const std::filesystem::path& folder) {
    state.download_notices.show(end, folder);
  };
  auto content = page_contract(state);
  auto* view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context, "user-content-manager", content.get(), nullptr));
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_javascript(settings, state.context.window.scripts_enabled);
  // window.open without a user gesture must still reach create_window, to be handed to the desktop.
  webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
  g_signal_connect(view, "decide-policy", G_CALLBACK(decide_policy), nullptr);
  g_signal_connect(view, "create", G_CALLBACK(create_window), nullptr);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(web_process_ended), &state);
  show_script_dialogs_as_app_dialogs(view);
  offer_accepted_types_first(view);
  let_clicks_through_tooltips(view);
  offer_named_print_files(view);
  state.date_field_typing.attach(view);
  return view;
}

void set_window_icon(GtkWindow* window, const app::WindowIcon& icon) {
  GBytes* bytes = g_bytes_new(icon.rgba.data(), icon.rgba.size());
  GObjectPtr<GdkPixbuf> pixbuf(
      gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height, icon.width * 4));
  g_bytes_unref(bytes);
  gtk_window_set_icon(window, pixbuf.get());
}

GtkWindow* make_window(const app::AppContext& context, GtkWidget* view) {
  const auto& options = context.window;
  auto* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window, options.title.c_str());
  gtk_widget_set_name(GTK_WIDGET(window), options.label.c_str());
  gtk_window_set_default_size(window, options.width, options.height);
  GdkGeometry limits{};
  limits.min_width = options.min_width;
  limits.min_height = options.min_height;
  gtk_window_set_geometry_hints(window, nullptr, &limits, GDK_HINT_MIN_SIZE);
  if (options.centered) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  gtk_window_set_resizable(window, options.resizable);
  gtk_window_set_deletable(window, options.closable);
  gtk_window_set_decorated(window, options.decorations);
  gtk_window_set_keep_above(window, options.always_on_top);
  gtk_window_set_skip_taskbar_hint(window, options.skip_taskbar);
  gtk_window_set_accept_focus(window, options.focused);
  set_window_icon(window, context.icon);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  if (options.maximized) gtk_window_maximize(window);
  if (options.fullscreen) gtk_window_fullscreen(window);
  return window;
}

// GLib aborts the process after logging an error (the web view does so when a helper process dies while
// starting); the failure goes to the application's own fatal-error path instead.
GLogWriterOutput write_log(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer on_fatal) {
  if (level & G_LOG_LEVEL_ERROR) {
    for (gsize i = 0; i < count; ++i) {
      if (g_strcmp0(fields[i].key, "MESSAGE") == 0) {
        const auto* text = static_cast<const char*>(fields[i].value);
        reinterpret_cast<AppBuilder::FatalError>(on_fatal)(fields[i].length < 0 ? std::string(text)
                                                                                   : std::string(text, fields[i].length));
      }
    }
    reinterpret_cast<AppBuilder::FatalError>(on_fatal)("the toolkit stopped on an error");
  }
  return g_log_writer_default(level, fields, count, nullptr);
}

// Without a graphics processor, WebKit's GPU painting of the page's layers runs on Mesa's software OpenGL: each
// frame then costs about twice the time, and the web process ~80 MB more, of Skia painting them on the
// processor, which gives the same pixels (bench/page/real-window.mjs). Compositing stays on: without it the
// dialogs' backdrop blur is not drawn. A value already in the environment is kept; the web processes inherit it.
void paint_on_processor_without_gpu() {
  if (!app::has_gpu_render_node("/dev/dri")) g_setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", FALSE);
}

std::string display_failure() {
  const char* display = g_getenv("DISPLAY");
  return display && *display ? std::string("cannot open display ") + display : "cannot open display: none is set";
}

}  // namespace

AppBuilder::AppBuilder() { facilities_.push_back(app::core_facility()); }

std::optional<std::string> AppBuilder::add_facility(app::Facility facility) {
  if (auto problem = app::check_facility(facility, facilities_)) return problem;
  facilities_.push_back(std::move(facility));
  return std::nullopt;
}

void AppBuilder::set_command_handler(app::CommandHandler handler) { command_handler_ = std::move(handler); }

std::optional<std::string> AppBuilder::run(app::AppContext context, FatalError on_fatal) && {
  g_log_set_writer_func(write_log, reinterpret_cast<gpointer>(on_fatal), nullptr);
  // The program's name names the web view's storage folder; it must not follow the executable's file name.
  g_set_prgname(std::string(app::kProgramName).c_str());
  paint_on_processor_without_gpu();
  if (!gtk_init_check(nullptr, nullptr)) return display_failure();

  // The router and the callbacks keep pointers into the state, so it stays at one place until the end.
  std::optional<app::CallToken> call_token;
  try {
    call_token = app::CallToken::generate();
  } catch (const std::system_error& error) {
    return std::string("cannot make the page's call token: ") + error.what();
  }
  auto state = std::make_unique<RunState>(std::move(context), std::move(facilities_), std::move(command_handler_),
                                          std::move(*call_token));
  state->view = make_web_view(*state);
  GtkWindow* window = make_window(state->context, state->download_notices.wrap(GTK_WIDGET(state->view)));
  webkit_web_view_load_uri(state->view, app_address(state->context).c_str());
  if (state->context.window.visible) gtk_widget_show_all(GTK_WIDGET(window));
  gtk_main();
  return state->failure;
}

}  // namespace tarnivo::platform
