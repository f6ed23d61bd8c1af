#include "single_instance.h"

#include <gio/gio.h>
#include <gio/gunixsocketaddress.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>

#include <cstring>  // std::strchr
#include <string>   // std::string
#include <utility>  // std::move

#include "glib_ptr.h"

namespace tarnivo::platform {
namespace {

namespace fs = std::filesystem;

constexpr char kLockName[] = "instance.lock";
constexpr char kSocketName[] = "instance.socket";
// What the running copy answers once it has brought its window forward.
constexpr char kShown[] = "shown";
// The running copy may still be starting: it has the lock a moment before it listens.
constexpr int kConnectAttempts = 20;
constexpr int kConnectPauseMs = 100;
constexpr guint kAnswerTimeoutSeconds = 5;

// The token that a launcher gives a program so that its window may take the focus (X11 startup
// notification, Wayland activation); passed on to the running copy, which uses it for its own window.
std::string activation_token() {
  for (const char* name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
    const char* token = g_getenv(name);
    if (token && *token && !std::strchr(token, '\n')) return token;
  }
  return {};
}

// --- The running copy ---

void bring_windows_forward(const std::string& token) {
  GList* windows = gtk_window_list_toplevels();  // the windows are not referenced
  for (GList* item = windows; item; item = item->next) {
    auto* window = GTK_WINDOW(item->data);
    // The main window; its dialogs stay above it by themselves.
    if (!gtk_widget_get_visible(GTK_WIDGET(window)) || gtk_window_get_window_type(window) != GTK_WINDOW_TOPLEVEL ||
        gtk_window_get_transient_for(window)) {
      continue;
    }
    if (!token.empty()) gtk_window_set_startup_id(window, token.c_str());
    gtk_window_deiconify(window);
    gtk_window_present(window);
  }
  g_list_free(windows);
}

void request_read(GObject* source, GAsyncResult* result, gpointer connection_pointer) {
  GObjectPtr<GSocketConnection> connection(static_cast<GSocketConnection*>(connection_pointer));
  gsize length = 0;
  std::unique_ptr<char, decltype(&g_free)> line(
      g_data_input_stream_read_line_finish(G_DATA_INPUT_STREAM(source), result, &length, nullptr), g_free);
  g_object_unref(source);
  if (!line) return;  // the other start went away
  bring_windows_forward(line.get());
  const std::string answer = std::string(kShown) + "\n";
  GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(connection.get()));
  g_output_stream_write_all(out, answer.data(), answer.size(), nullptr, nullptr, nullptr);
  g_io_stream_close(G_IO_STREAM(connection.get()), nullptr, nullptr);
}

// Read without blocking: a client that connects and says nothing must not stop the window.
gboolean request_arrived(GSocketService*, GSocketConnection* connection, GObject*, gpointer) {
  auto* lines = g_data_input_stream_new(g_io_stream_get_input_stream(G_IO_STREAM(connection)));
  g_data_input_stream_set_newline_type(lines, G_DATA_STREAM_NEWLINE_TYPE_LF);
  g_data_input_stream_read_line_async(lines, G_PRIORITY_DEFAULT, nullptr, request_read, g_object_ref(connection));
  return TRUE;
}

}  // namespace

struct InstanceGuard::Listener {
  GObjectPtr<GSocketService> service;
  fs::path socket_path;

  ~Listener() {
    g_socket_service_stop(service.get());
    g_socket_listener_close(G_SOCKET_LISTENER(service.get()));
    g_unlink(socket_path.c_str());
  }
};

namespace {

// Listens for later starts. Nothing when the socket cannot be made (a later start then only ends).
std::unique_ptr<InstanceGuard::Listener> listen_for_later_starts(const fs::path& socket_path) {
  g_unlink(socket_path.c_str());  // left by a copy that ended without cleaning up; the lock says none runs
  GObjectPtr<GSocketAddress> address(g_unix_socket_address_new(socket_path.c_str()));
  GObjectPtr<GSocketService> service(g_socket_service_new());
  GError* raw_error = nullptr;
  if (!g_socket_listener_add_address(G_SOCKET_LISTENER(service.get()), address.get(), G_SOCKET_TYPE_STREAM,
                                     G_SOCKET_PROTOCOL_DEFAULT, nullptr, nullptr, &raw_error)) {
    GErrorPtr error(raw_error);
    g_printerr("a second start cannot bring this window forward: %s\n", error ? error->message : "no socket");
    return nullptr;
  }
  g_chmod(socket_path.c_str(), 0600);
  g_signal_connect(service.get(), "incoming", G_CALLBACK(request_arrived), nullptr);
  g_socket_service_start(service.get());
  return std::unique_ptr<InstanceGuard::Listener>(new InstanceGuard::Listener{std::move(service), socket_path});
}

// --- A later start ---

GObjectPtr<GSocketConnection> connect_to_running_copy(const fs::path& socket_path) {
  GObjectPtr<GSocketAddress> address(g_unix_socket_address_new(socket_path.c_str()));
  GObjectPtr<GSocketClient> client(g_socket_client_new());
  g_socket_client_set_timeout(client.get(), kAnswerTimeoutSeconds);
  for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
    if (auto* connection = g_socket_client_connect(client.get(), G_SOCKET_CONNECTABLE(address.get()), nullptr, nullptr)) {
      return GObjectPtr<GSocketConnection>(connection);
    }
    g_usleep(kConnectPauseMs * 1000);
  }
  return nullptr;
}

RunningElsewhere ask_to_come_forward(const fs::path& data_folder) {
  RunningElsewhere running{.data_folder = data_folder};
  auto connection = connect_to_running_copy(data_folder / kSocketName);
  if (!connection) return running;
  const std::string request = activation_token() + "\n";
  GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(connection.get()));
  if (!g_output_stream_write_all(out, request.data(), request.size(), nullptr, nullptr, nullptr)) return running;
  GObjectPtr<GDataInputStream> answers(g_data_input_stream_new(g_io_stream_get_input_stream(G_IO_STREAM(connection.get()))));
  std::unique_ptr<char, decltype(&g_free)> answer(
      g_data_input_stream_read_line(answers.get(), nullptr, nullptr, nullptr), g_free);
  running.brought_forward = answer && std::string(answer.get()) == kShown;
  return running;
}

}  // namespace

InstanceGuard::InstanceGuard(app::InstanceLock lock, std::unique_ptr<Listener> listener)
    : lock_(std::move(lock)), listener_(std::move(listener)) {}
InstanceGuard::InstanceGuard(InstanceGuard&&) noexcept = default;
InstanceGuard& InstanceGuard::operator=(InstanceGuard&&) noexcept = default;
InstanceGuard::~InstanceGuard() = default;

commands::Result<InstanceClaim> claim_data_folder(const fs::path& data_folder) {
  auto lock = app::take_instance_lock(data_folder / kLockName);
  if (!lock.ok()) return lock.failure();
  if (std::holds_alternative<app::HeldElsewhere>(lock.value())) {
    return InstanceClaim(ask_to_come_forward(data_folder));
  }
  auto listener = listen_for_later_starts(data_folder / kSocketName);
  return InstanceClaim(InstanceGuard(std::get<app::InstanceLock>(std::move(lock.value())), std::move(listener)));
}

}  // namespace tarnivo::platform
