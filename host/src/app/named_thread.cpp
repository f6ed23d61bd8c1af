/*
 * Starts a POSIX thread with the wanted stack size, lets it name itself and call the work, and
 * joins it, handing back error text only when setup fails.
 */
#include "named_thread.h"

#include <pthread.h>  // pthread_create, pthread_attr_setstacksize, pthread_setname_np

#include <cstring>  // std::strerror

namespace tarnivo::app {
namespace {

struct ThreadStart {
  std::string name;
  const std::function<void()>* work;
};

void* thread_main(void* start_pointer) {
  const auto* start = static_cast<ThreadStart*>(start_pointer);
  // Linux rejects a name over 15 characters; the work then runs under the inherited name.
  pthread_setname_np(pthread_self(), start->name.c_str());
  (*start->work)();
  return nullptr;
}

// Owns the attribute object for the time of one thread creation.
class ThreadAttributes {
 public:
  ThreadAttributes() { pthread_attr_init(&attributes_); }
  ~ThreadAttributes() { pthread_attr_destroy(&attributes_); }
  ThreadAttributes(const ThreadAttributes&) = delete;
  ThreadAttributes& operator=(const ThreadAttributes&) = delete;
  pthread_attr_t* get() { return &attributes_; }

 private:
  pthread_attr_t attributes_{};
};

}  // namespace

std::optional<std::string> run_on_named_thread(const std::string& name, std::size_t stack_size,
                                               const std::function<void()>& work) {
  ThreadAttributes attributes;
  // pthread calls return the error number instead of setting errno.
  if (const int error = pthread_attr_setstacksize(attributes.get(), stack_size); error != 0) {
    return std::strerror(error);
  }
  ThreadStart start{name, &work};
  pthread_t thread{};
  if (const int error = pthread_create(&thread, attributes.get(), thread_main, &start); error != 0) {
    return std::strerror(error);
  }
  // `start` lives on this stack and points to the caller's `work`, so returning before the thread
  // ends would leave it reading dead objects.
  pthread_join(thread, nullptr);
  return std::nullopt;
}

}  // namespace tarnivo::app
