#include "single_instance.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <array>    // std::array
#include <string>   // std::string
#include <utility>  // std::move

#include "app/instance_request.h"
#include "glib_ptr.h"

namespace tarnivo::platform {
namespace {

constexpr std::chrono::milliseconds kAnswerWait{5000};
// A later start sends its line at once; a connection that has not sent it by then is closed.
constexpr guint kRequestSeconds = 3;
// Connections read at the same time; more are closed at once, so that no number of clients grows memory.
constexpr int kMaxPendingRequests = 8;

// The token that a launcher gives a program so that its window may take the focus (X11 startup
// notification, Wayland activation); passed on to the running copy, which uses it for its own window.
std::string activation_token() {
  for (const char* name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
    const char* token = g_getenv(name);
    if (token && app::is_activation_token(token)) return token;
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

int pending_requests = 0;

// One connection being read, from its arrival until it is answered or dropped. Nothing waits on it: the
// reads are asynchronous and a timer drops a client that says too little.
struct PendingRequest {
  GObjectPtr<GSocketConnection> connection;
  GObjectPtr<GCancellable> cancellable{g_cancellable_new()};
  guint timer = 0;
  app::RequestReader reader;
  std::array<char, 256> buffer{};
};

void finish(std::unique_ptr<PendingRequest> request) {
  if (request->timer) g_source_remove(request->timer);
  g_io_stream_close(G_IO_STREAM(request->connection.get()), nullptr, nullptr);
  --pending_requests;
}

void read_more(std::unique_ptr<PendingRequest> request);

void request_read(GObject* source, GAsyncResult* result, gpointer request_pointer) {
  std::unique_ptr<PendingRequest> request(static_cast<PendingRequest*>(request_pointer));
  const gssize length = g_input_stream_read_finish(G_INPUT_STREAM(source), result, nullptr);
  if (length <= 0) return finish(std::move(request));  // gone, failed or too slow
  switch (request->reader.take(std::string_view(request->buffer.data(), static_cast<std::size_t>(length)))) {
    case app::RequestReader::State::reading:
      return read_more(std::move(request));
    case app::RequestReader::State::refused:
      return finish(std::move(request));
    case app::RequestReader::State::complete:
      break;
  }
  bring_windows_forward(request->reader.request()->token);
  const std::string answer = std::string(app::kShownAnswer) + "\n";
  GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(request->connection.get()));
  g_output_stream_write_all(out, answer.data(), answer.size(), nullptr, nullptr, nullptr);
  finish(std::move(request));
}

void read_more(std::unique_ptr<PendingRequest> request) {
  GInputStream* in = g_io_stream_get_input_stream(G_IO_STREAM(request->connection.get()));
  PendingRequest* reading = request.release();  // back in request_read
  g_input_stream_read_async(in, reading->buffer.data(), reading->buffer.size(), G_PRIORITY_DEFAULT,
                            reading->cancellable.get(), request_read, reading);
}

gboolean request_too_slow(gpointer request_pointer) {
  auto* request = static_cast<PendingRequest*>(request_pointer);
  request->timer = 0;
  g_cancellable_cancel(request->cancellable.get());  // the pending read then ends the request
  return G_SOURCE_REMOVE;
}

gboolean request_arrived(GSocketService*, GSocketConnection* connection, GObject*, gpointer) {
  const int fd = g_socket_get_fd(g_socket_connection_get_socket(connection));
  if (pending_requests >= kMaxPendingRequests || !app::peer_is_this_user(fd)) {
    g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
    return TRUE;
  }
  ++pending_requests;
  auto request = std::make_unique<PendingRequest>();
  request->connection.reset(G_SOCKET_CONNECTION(g_object_ref(connection)));
  request->timer = g_timeout_add_seconds(kRequestSeconds, request_too_slow, request.get());
  read_more(std::move(request));
  return TRUE;
}

}  // namespace

struct InstanceGuard::Listener {
  GObjectPtr<GSocketService> service;

  ~Listener() {
    g_socket_service_stop(service.get());
    g_socket_listener_close(G_SOCKET_LISTENER(service.get()));
  }
};

namespace {

// Listens for later starts on the one-copy socket. Nothing when it cannot, with the reason in the hold.
std::unique_ptr<InstanceGuard::Listener> listen_for_later_starts(app::DataFolderHold& hold) {
  if (!hold.socket) return nullptr;
  GError* raw_error = nullptr;
  GObjectPtr<GSocket> socket(g_socket_new_from_fd(hold.socket->fd(), &raw_error));
  GErrorPtr error(raw_error);
  GObjectPtr<GSocketService> service(g_socket_service_new());
  if (socket) {
    hold.socket->release();  // the GSocket closes it from now on
    hold.socket.reset();
    if (!g_socket_listener_add_socket(G_SOCKET_LISTENER(service.get()), socket.get(), nullptr, &raw_error)) {
      error.reset(raw_error);
      socket.reset();
    }
  }
  if (!socket) {
    hold.socket.reset();
    hold.socket_problem = std::string("cannot listen for later starts: ") + (error ? error->message : "no socket");
    return nullptr;
  }
  g_signal_connect(service.get(), "incoming", G_CALLBACK(request_arrived), nullptr);
  g_socket_service_start(service.get());
  return std::unique_ptr<InstanceGuard::Listener>(new InstanceGuard::Listener{std::move(service)});
}

}  // namespace

InstanceGuard::InstanceGuard(app::DataFolderHold hold) : hold_(std::move(hold)), listener_(listen_for_later_starts(hold_)) {}
InstanceGuard::InstanceGuard(InstanceGuard&&) noexcept = default;
InstanceGuard& InstanceGuard::operator=(InstanceGuard&&) noexcept = default;
InstanceGuard::~InstanceGuard() = default;

InstanceClaim claim_data_folder(const app::SharedFolders& folders) {
  app::DataFolderClaim claim = app::claim_data_folder(folders, activation_token(), kAnswerWait);
  if (auto* running = std::get_if<app::RunningElsewhere>(&claim)) return std::move(*running);
  return InstanceClaim(InstanceGuard(std::get<app::DataFolderHold>(std::move(claim))));
}

}  // namespace tarnivo::platform
