/*
 * Checks that splitting input into lines gives the same result from a regular file and from a
 * pipe. Lines are handed out as writable bytes, so each one is overwritten before the next is
 * requested: this must disturb neither the lines still to come nor the file on disk.
 */
#include "commands/driver/input_lines.h"

#include <fcntl.h>   // open
#include <unistd.h>  // pipe, write, close, lseek

#include <gtest/gtest.h>

#include <fstream>   // std::ofstream, std::ifstream
#include <iterator>  // std::istreambuf_iterator
#include <thread>    // std::thread
#include <vector>    // std::vector

#include "test_support.h"

namespace tarnivo::commands::driver {
namespace {

using testing::TempFolder;

/// Every line the reader gives, each then overwritten in place (as the in-place JSON reading does).
std::vector<std::string> read_and_overwrite(int fd) {
  InputLines input(fd);
  std::vector<std::string> lines;
  while (std::optional<InputLine> line = input.next()) {
    // The copy has to be taken first, as the loop below destroys the line's bytes.
    lines.emplace_back(line->bytes.data(), line->bytes.size());
    for (char& byte : line->bytes) byte = '#';
  }
  return lines;
}

std::vector<std::string> through_a_pipe(const std::string& content) {
  int ends[2];
  EXPECT_EQ(::pipe(ends), 0);
  // Writing needs its own thread: a pipe holds far less than the longest content, so a write with
  // no reader running would block for ever. Closing the write end afterwards is what lets the
  // reader see the end of input.
  std::thread writer([&] {
    std::size_t done = 0;
    while (done < content.size()) {
      const ssize_t n = ::write(ends[1], content.data() + done, content.size() - done);
      if (n <= 0) break;
      // A write may take only part of the bytes, so the next one goes on from where it stopped.
      done += static_cast<std::size_t>(n);
    }
    ::close(ends[1]);
  });
  std::vector<std::string> lines = read_and_overwrite(ends[0]);
  writer.join();
  ::close(ends[0]);
  return lines;
}

TEST(InputLinesTest, GivesTheSameLinesFromAFileAsFromAPipeAndLeavesTheFileAsItWas) {
  const std::string long_line(2'500'000, 'z');  // across the pipe's read blocks
  struct Case {
    const char* name;
    std::string content;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"lines", "a\nbc\n", {"a", "bc"}},
      {"no final line break", "a\nbc", {"a", "bc"}},
      {"blank lines kept", "\n\na\n \n", {"", "", "a", " "}},
      {"one long line", long_line + "\n", {long_line}},
      {"a long line between short ones", "x\n" + long_line + "\ny", {"x", long_line, "y"}},
      {"escapes near the start of long lines (their pages copied beforehand)", "a\\\"b\n\\" + long_line + "\nc\\",
       {"a\\\"b", "\\" + long_line, "c\\"}},
      {"empty", "", {}},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = folder.path() / "input.jsonl";
    std::ofstream(path, std::ios::binary) << c.content;
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(read_and_overwrite(fd), c.lines);
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), static_cast<off_t>(c.content.size()));  // read to its end
    ::close(fd);
    std::ifstream file(path, std::ios::binary);
    // The file must still hold its original bytes although every line was overwritten in memory.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), c.content);
    EXPECT_EQ(through_a_pipe(c.content), c.lines);
  }
}

TEST(InputLinesTest, StartsAFileWhereItsReadingStands) {
  TempFolder folder;
  const auto path = folder.path() / "input.jsonl";
  std::ofstream(path, std::ios::binary) << "skipped\nfirst\nsecond";
  const int fd = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  // Offset 8 is just past "skipped" and its line break, so reading must begin at "first" and not
  // at the start of the file.
  ASSERT_EQ(::lseek(fd, 8, SEEK_SET), 8);
  EXPECT_EQ(read_and_overwrite(fd), (std::vector<std::string>{"first", "second"}));
  ::close(fd);
}

}  // namespace
}  // namespace tarnivo::commands::driver
