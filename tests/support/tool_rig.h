#pragma once

// Runs inhibition-sim in-process on string streams, or as a program, and
// reads back what it wrote.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "support/text_fields.h"

namespace inhibition::testing {

// ThreadSanitizer holds a signal back until the thread that took it calls a
// function that may block; a worker that steps reactions without waiting
// never does, and the program never sees the signal. Tests that stop the
// program by a signal are skipped under it.
#if defined(__SANITIZE_THREAD__)
inline constexpr bool kSignalsHeldBack = true;
#else
inline constexpr bool kSignalsHeldBack = false;
#endif
inline constexpr const char* kSignalsHeldBackReason =
    "ThreadSanitizer holds signals back from threads that never wait";

struct Run {
  int status = -1;
  std::string out;
  std::string err;

  std::vector<std::string> ErrLines() const { return Lines(err); }
  std::vector<std::string> OutLines() const { return Lines(out); }

  static std::vector<std::string> Lines(const std::string& text) { return testing::Lines(text); }
};

inline Run RunTool(const std::vector<std::string>& arguments, const std::string& input = "") {
  std::istringstream in(input);
  std::ostringstream out;
  std::ostringstream err;
  Run run;
  run.status = cli::RunCommandLine(arguments, cli::Console{in, out, err});
  run.out = out.str();
  run.err = err.str();
  return run;
}

// Starts the program's executable with `words` after its name, standard
// output and error going to the files `out` and `err`; returns its process.
inline pid_t SpawnTool(const std::string& executable, std::vector<std::string> words,
                       const std::filesystem::path& out, const std::filesystem::path& err) {
  words.insert(words.begin(), executable);
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT, 0644);
  posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT, 0644);
  pid_t child = 0;
  EXPECT_EQ(posix_spawn(&child, argv[0], &files, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&files);
  return child;
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// An empty folder of the running test's own, removed afterwards.
class ScratchFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // Tests of different suites may share a name and run at once.
    const ::testing::TestInfo& test = *::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "inhibition-sim-" + std::string(test.test_suite_name()) + "." + test.name() +
                       "-" + std::to_string(getpid());
    std::replace(name.begin(), name.end(), '/', '_');
    dir_ = std::filesystem::path(::testing::TempDir()) / name;
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path Path(const std::string& name) const { return dir_ / name; }
  std::string File(const std::string& name) const { return ReadFile(Path(name)); }

  std::filesystem::path dir_;
};

}  // namespace inhibition::testing
