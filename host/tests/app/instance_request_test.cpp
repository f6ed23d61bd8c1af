#include "app/instance_request.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using tarnivo::app::ActivationRequest;
using tarnivo::app::kMaxActivationTokenBytes;
using tarnivo::app::kMaxRequestBytes;
using tarnivo::app::read_request;
using tarnivo::app::request_line;
using tarnivo::app::RequestReader;

const std::string kStartupId = "openbox-1234-host-tarnivo-0_TIME56789";

TEST(instance_request, a_message_is_one_short_line_holding_a_usable_token_or_nothing) {
  const std::string longest_token(kMaxActivationTokenBytes, 'a');
  struct Case {
    const char* name;
    std::string message;
    std::optional<ActivationRequest> request;
  };
  const Case cases[] = {
      {"no token", "\n", ActivationRequest{""}},
      {"a startup id", kStartupId + "\n", ActivationRequest{kStartupId}},
      {"the longest token", longest_token + "\n", ActivationRequest{longest_token}},
      {"what follows the line is not read", "t\nmore\n", ActivationRequest{"t"}},
      {"no line break yet", kStartupId, std::nullopt},
      {"a token too long", longest_token + "a\n", std::nullopt},
      {"a space", "a b\n", std::nullopt},
      {"a carriage return", "ab\r\n", std::nullopt},
      {"a NUL byte", std::string("a\0b\n", 4), std::nullopt},
      {"a control character", "a\x1b[2Jb\n", std::nullopt},
      {"bytes beyond ASCII", "\xc3\xa9t\xc3\xa9\n", std::nullopt},
      {"DEL", "a\x7f\n", std::nullopt},
      {"a line of the most bytes read, still too long a token", std::string(kMaxRequestBytes - 1, 'x') + "\n",
       std::nullopt},
      {"16 MiB on one line", std::string(16 << 20, 'x') + "\n", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_request(c.message), c.request);
  }
}

TEST(instance_request, the_reader_keeps_at_most_the_limit_and_decides_as_early_as_it_can) {
  RequestReader endless;
  const std::string block(4096, 'x');
  std::size_t given = 0;
  while (endless.take(block) == RequestReader::State::reading) given += block.size();
  EXPECT_LE(given, kMaxRequestBytes) << "refused once more than the limit arrived without a line break";
  EXPECT_EQ(endless.take("t\n"), RequestReader::State::refused) << "refused stays refused";
  EXPECT_FALSE(endless.request());

  // The same request, whatever pieces the bytes arrive in.
  const std::string message = kStartupId + "\n";
  for (std::size_t piece = 1; piece <= message.size(); ++piece) {
    RequestReader reader;
    for (std::size_t at = 0; at < message.size(); at += piece) reader.take(std::string_view(message).substr(at, piece));
    EXPECT_EQ(reader.request(), ActivationRequest{kStartupId}) << "pieces of " << piece;
  }
}

TEST(instance_request, a_later_start_sends_its_token_only_when_the_running_copy_would_take_it) {
  EXPECT_EQ(request_line(kStartupId), kStartupId + "\n");
  EXPECT_EQ(request_line(""), "\n");
  EXPECT_EQ(request_line("two\nlines"), "\n");
  EXPECT_EQ(request_line(std::string(kMaxActivationTokenBytes + 1, 'a')), "\n");
  for (const std::string& token : {kStartupId, std::string(), std::string("a b")}) {
    EXPECT_TRUE(read_request(request_line(token))) << token;
  }
}

}  // namespace
