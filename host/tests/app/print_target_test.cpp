#include "app/print_target.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "commands/private_files.h"

namespace {

namespace fs = std::filesystem;
using tarnivo::app::documents_folder;
using tarnivo::app::print_destination;
using tarnivo::app::print_file_name;

TEST(print_target, folder_is_the_desktop_documents_dir_else_the_home_folder) {
  struct Case {
    const char* desktop;
    const char* expected;
  };
  const Case cases[] = {
      {"/home/u/Documents", "/home/u/Documents"},
      {"/data/docs", "/data/docs"},
      {"", "/home/u"},           // unset
      {"/home/u", "/home/u"},    // set to the home folder: disabled
      {"Documents", "/home/u"},  // relative: not usable
  };
  for (const auto& [desktop, expected] : cases) {
    SCOPED_TRACE(desktop);
    EXPECT_EQ(documents_folder(desktop, "/home/u"), fs::path(expected));
  }
}

TEST(print_target, the_title_becomes_one_plain_pdf_file_name) {
  struct Case {
    std::string title;
    std::string expected;
  };
  const Case cases[] = {
      {"Fiche LIT-0001", "Fiche LIT-0001.pdf"},
      {"Rapport exécutif 2026-03-05", "Rapport exécutif 2026-03-05.pdf"},
      {"  Fiche LIT-0001 \n", "Fiche LIT-0001.pdf"},
      {"Fiche 24/01 ../x", "Fiche 24_01 .._x.pdf"},
      {"Jugement T.G.I. Paris", "Jugement T.G.I. Paris.pdf"},
      {"", "Tarnivo.pdf"},
      {" \t ", "Tarnivo.pdf"},
      {"..", "Tarnivo.pdf"},
      {". .config", "config.pdf"},
      {"Jugement Lorvic.pdf", "Jugement Lorvic.pdf"},  // a PDF attachment shown on its own
      {"Scan.PDF", "Scan.PDF"},
      {"Note pdf", "Note pdf.pdf"},
      {".pdf", "pdf.pdf"},
  };
  for (const auto& [title, expected] : cases) {
    SCOPED_TRACE(title);
    EXPECT_EQ(print_file_name(title), expected);
  }
}

TEST(print_target, a_long_title_is_cut_ahead_of_the_extension) {
  const std::string name = print_file_name(std::string(300, 'a'));
  EXPECT_EQ(name, std::string(251, 'a') + ".pdf");
}

class print_target_on_disk : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("tarnivo-print-test-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_;
};

TEST_F(print_target_on_disk, creates_the_missing_folder_and_never_names_an_existing_file) {
  const fs::path folder = root_ / "home" / "Documents";
  auto first = print_destination(folder, "Fiche LIT-0001");
  ASSERT_TRUE(first.ok()) << first.error();
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(first.value(), folder / "Fiche LIT-0001.pdf");

  std::ofstream(folder / "Fiche LIT-0001.pdf") << "%PDF-";
  auto second = print_destination(folder, "Fiche LIT-0001");
  ASSERT_TRUE(second.ok()) << second.error();
  EXPECT_EQ(second.value(), folder / "Fiche LIT-0001 (1).pdf");
}

TEST_F(print_target_on_disk, a_documents_folder_it_creates_has_the_users_mode) {
  const mode_t before = ::umask(022);
  tarnivo::commands::make_new_files_private();
  const fs::path folder = root_ / "Mes documents";
  const auto offered = print_destination(folder, "Fiche LIT-0001");
  ::umask(before);
  ASSERT_TRUE(offered.ok()) << offered.error();
  EXPECT_EQ(fs::status(folder).permissions(), fs::perms(0755));
}

TEST_F(print_target_on_disk, a_file_in_place_of_the_folder_is_a_failure) {
  std::ofstream(root_ / "Documents") << "x";
  EXPECT_FALSE(print_destination(root_ / "Documents", "Fiche LIT-0001").ok());
}

}  // namespace
