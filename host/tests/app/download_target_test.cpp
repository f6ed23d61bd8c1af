/*
 * Checks how a download gets its path. A name suggested by the page is first reduced to one plain
 * file name, then numbered if it is taken, and download_destination joins this with a folder that
 * it creates when missing. The early tests call the single steps on plain strings, with a
 * predicate that says which names are taken; the fixture's tests run the whole path in a temporary
 * folder on disk.
 */
#include "app/download_target.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "commands/private_files.h"

namespace {

namespace fs = std::filesystem;
using tarnivo::app::download_destination;
using tarnivo::app::download_folder;
using tarnivo::app::safe_download_name;
using tarnivo::app::unused_file_name;

TEST(download_target, folder_is_the_desktop_download_dir_else_downloads_in_home) {
  struct Case {
    const char* desktop;
    const char* expected;
  };
  const Case cases[] = {
      {"/home/u/Téléchargements", "/home/u/Téléchargements"},
      {"/data/dl", "/data/dl"},
      {"", "/home/u/Downloads"},               // unset
      {"/home/u", "/home/u/Downloads"},        // set to the home folder: disabled
      {"/home/u/", "/home/u/Downloads"},       // the same, written with a slash
      {"/home/./u", "/home/u/Downloads"},      // the same, written otherwise
      {"Downloads", "/home/u/Downloads"},      // relative: not usable
      {"/home/u/Downloads", "/home/u/Downloads"},
  };
  for (const auto& [desktop, expected] : cases) {
    SCOPED_TRACE(desktop);
    EXPECT_EQ(download_folder(desktop, "/home/u"), fs::path(expected));
  }
}

TEST(download_target, page_names_become_one_plain_file_name) {
  struct Case {
    // A std::string rather than a literal pointer. One row's literal is split after \x01 because
    // the following c is a hexadecimal digit and would be read as part of the escape.
    std::string suggested;
    std::string expected;
  };
  // Slashes, backslashes and control characters become one underscore each, so "\r\n" inside a
  // name gives two. Blanks and control characters at the ends are dropped instead:
  // "\tacte\t.pdf\r\n" keeps only the mark of its inner tab. A result that is empty, "." or ".."
  // turns into "download".
  const Case cases[] = {
      {"jugement.pdf", "jugement.pdf"},
      {"Décision TC Paris 2024.pdf", "Décision TC Paris 2024.pdf"},
      {"  espaces.pdf  ", "espaces.pdf"},
      {"../../.bashrc", ".._.._.bashrc"},
      {"/etc/passwd", "_etc_passwd"},
      {"dossier\\pièce.pdf", "dossier_pièce.pdf"},
      {std::string("a\nb\x01" "c\x7f.pdf"), "a_b_c_.pdf"},
      {"Relevé\r\nmars.pdf", "Relevé__mars.pdf"},
      {"\tacte\t.pdf\r\n", "acte_.pdf"},
      {"a/b\\c\r.pdf", "a_b_c_.pdf"},
      {"\r\n", "download"},
      {"", "download"},
      {"   ", "download"},
      {".", "download"},
      {"..", "download"},
      {".hidden", ".hidden"},
  };
  for (const auto& [suggested, expected] : cases) {
    SCOPED_TRACE(suggested);
    EXPECT_EQ(safe_download_name(suggested), expected);
  }
}

TEST(download_target, long_names_are_cut_before_the_extension_at_a_character_boundary) {
  // The limit is 255 bytes: 251 letters and the 4 bytes of ".pdf".
  const std::string ascii = safe_download_name(std::string(300, 'a') + ".pdf");
  EXPECT_EQ(ascii, std::string(251, 'a') + ".pdf");

  // "é" is two bytes: 125 of them are 250 bytes, and 251 bytes would split the 126th.
  std::string accented;
  for (int i = 0; i < 200; ++i) accented += "é";
  const std::string cut = safe_download_name(accented + ".pdf");
  // 250 bytes of whole characters and 4 of extension, one below the limit.
  EXPECT_EQ(cut.size(), 254u);
  EXPECT_EQ(cut, accented.substr(0, 250) + ".pdf");
}

TEST(download_target, a_taken_name_gets_the_first_free_number_before_its_extension) {
  struct Case {
    std::string name;
    std::set<std::string> taken;
    std::string expected;
  };
  // The lowest free number wins, even below a taken one: with "acte (2).pdf" present the answer is
  // still (1). The number goes before the last dot's extension, but a leading dot, a final dot and
  // a dot followed by " Paris" start no extension, so there it goes at the end.
  const Case cases[] = {
      {"acte.pdf", {}, "acte.pdf"},
      {"acte.pdf", {"acte.pdf"}, "acte (1).pdf"},
      {"acte.pdf", {"acte.pdf", "acte (1).pdf"}, "acte (2).pdf"},
      {"acte.pdf", {"acte.pdf", "acte (2).pdf"}, "acte (1).pdf"},
      {"acte", {"acte"}, "acte (1)"},
      {"archive.tar.gz", {"archive.tar.gz"}, "archive.tar (1).gz"},
      {".hidden", {".hidden"}, ".hidden (1)"},
      {"Jugement T.G.I. Paris", {"Jugement T.G.I. Paris"}, "Jugement T.G.I. Paris (1)"},
      {"fin.", {"fin."}, "fin. (1)"},
  };
  for (const auto& [name, taken, expected] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(unused_file_name(name, [&](const std::string& n) { return taken.contains(n); }), expected);
  }
}

TEST(download_target, numbered_names_stay_within_the_file_system_limit) {
  // The name already fills 255 bytes. " (1)" needs 4 more, so the stem shrinks from 251 to 247:
  // 247 + 4 + 4 = 255.
  const std::string name = std::string(251, 'a') + ".pdf";
  const auto numbered = unused_file_name(name, [&](const std::string& n) { return n == name; });
  EXPECT_EQ(numbered, std::string(247, 'a') + " (1).pdf");
  EXPECT_EQ(numbered.size(), 255u);
}

TEST(download_target, no_name_is_given_when_every_number_is_taken) {
  // The search has to end even if the predicate never yields; the empty string is the sign of
  // failure.
  EXPECT_EQ(unused_file_name("x.pdf", [](const std::string&) { return true; }), "");
}

class download_target_on_disk : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep test processes running side by side out of each other's
    // folders.
    root_ = fs::temp_directory_path() / ("tarnivo-download-test-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // An earlier process with the same id may have left a folder behind.
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  // The temporary stream is closed at the end of the statement, so the file exists when this
  // returns.
  static void write_file(const fs::path& path) { std::ofstream(path) << "x"; }

  fs::path root_;
};

TEST_F(download_target_on_disk, creates_the_missing_folder_and_keeps_existing_files) {
  // Two levels are missing, so the parent has to be created as well.
  const fs::path folder = root_ / "home" / "Downloads";
  auto first = download_destination(folder, "acte.pdf", {});
  ASSERT_TRUE(first.ok()) << first.error();
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(first.value(), folder / "acte.pdf");

  write_file(folder / "acte.pdf");
  write_file(folder / "acte (1).pdf");
  auto third = download_destination(folder, "acte.pdf", {});
  ASSERT_TRUE(third.ok()) << third.error();
  EXPECT_EQ(third.value(), folder / "acte (2).pdf");
}

// The download folder is the user's, not the application's: made under the application's private mask, it
// still gets the mode the user's mask gives.
TEST_F(download_target_on_disk, a_folder_it_creates_has_the_users_mode) {
  // 022 takes write permission from group and others, which turns 0777 into the 0755 expected
  // below.
  const mode_t before = ::umask(022);
  tarnivo::commands::make_new_files_private();
  const fs::path folder = root_ / "home" / "Downloads";
  const auto chosen = download_destination(folder, "acte.pdf", {});
  ::umask(before);
  // Checked only after the mask is restored: a failed ASSERT leaves the test at once, and the mask
  // applies to the whole process.
  ASSERT_TRUE(chosen.ok()) << chosen.error();
  for (const fs::path& made : {root_ / "home", folder}) {
    SCOPED_TRACE(made);
    EXPECT_EQ(fs::status(made).permissions(), fs::perms(0755));
  }
}

TEST_F(download_target_on_disk, names_held_by_downloads_in_progress_and_dangling_links_are_taken) {
  // The link's target does not exist, so a check that follows links would call the name free. With
  // (1) claimed by the predicate, (2) is the first left.
  fs::create_symlink(root_ / "nowhere", root_ / "acte.pdf");
  auto chosen = download_destination(root_, "acte.pdf", [](const std::string& n) { return n == "acte (1).pdf"; });
  ASSERT_TRUE(chosen.ok()) << chosen.error();
  EXPECT_EQ(chosen.value(), root_ / "acte (2).pdf");
}

TEST_F(download_target_on_disk, a_file_in_place_of_the_folder_is_a_failure) {
  write_file(root_ / "Downloads");
  auto chosen = download_destination(root_ / "Downloads", "acte.pdf", {});
  ASSERT_FALSE(chosen.ok());
  // The message has to name the path that is in the way.
  EXPECT_NE(chosen.error().find((root_ / "Downloads").string()), std::string::npos);
}

TEST_F(download_target_on_disk, a_hostile_name_stays_inside_the_folder) {
  auto chosen = download_destination(root_, "../../outside.pdf", {});
  ASSERT_TRUE(chosen.ok()) << chosen.error();
  // With its slashes turned into underscores, the name can no longer climb out of the folder.
  EXPECT_EQ(chosen.value().parent_path(), root_);
  EXPECT_EQ(chosen.value().filename(), ".._.._outside.pdf");
}

}  // namespace
