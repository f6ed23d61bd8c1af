#include "app/named_thread.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <string>

namespace {

TEST(named_thread, runs_the_work_on_a_thread_with_the_asked_name_and_stack) {
  std::string name;
  std::size_t stack = 0;
  bool other_thread = false;
  const pthread_t caller = pthread_self();
  const auto failure = tarnivo::app::run_on_named_thread("tarnivo-context", tarnivo::app::kContextThreadStack, [&] {
    char buffer[16] = {};
    pthread_getname_np(pthread_self(), buffer, sizeof buffer);
    name = buffer;
    pthread_attr_t attributes;
    pthread_getattr_np(pthread_self(), &attributes);
    pthread_attr_getstacksize(&attributes, &stack);
    pthread_attr_destroy(&attributes);
    other_thread = !pthread_equal(caller, pthread_self());
  });
  EXPECT_EQ(failure, std::nullopt);
  EXPECT_TRUE(other_thread);
  EXPECT_EQ(name, "tarnivo-context");
  EXPECT_EQ(stack, 8u * 1024 * 1024);
}

TEST(named_thread, reports_a_stack_the_system_refuses_and_runs_nothing) {
  bool ran = false;
  const auto failure = tarnivo::app::run_on_named_thread("tiny", 1, [&] { ran = true; });
  ASSERT_TRUE(failure.has_value());
  EXPECT_FALSE(failure->empty());
  EXPECT_FALSE(ran);
}

}  // namespace
