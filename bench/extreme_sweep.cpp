// inhibition-sim on random extreme parameters (magnitudes from 1e-300 to
// 1e300, subnormals, y0 far below 0): every run must complete, end with one
// of the specified errors, or end at the pass bound. Prints the counts and
// every run that did anything else.
//
//   build/bench/extreme_sweep [--sets 10000] [--seed 1] [--jobs 2]
//                             [--max-passes N] [--trace]
//
// Without --max-passes the tool's default bound applies. --trace also writes
// the trace lines (to /dev/null).

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Draws every command line up front from one seeded generator, then runs the tool on them as child
// processes. Worker threads take the next run from a shared atomic index, capture the child's
// error output in a file of their own, and judge the run by its exit status and the last line of
// that output. The tallies and the printing share one mutex, and main reads the tallies only after
// joining the workers. As the drawing is finished before a thread starts, the number of jobs
// changes neither the runs nor their parameters.
extern char** environ;

namespace {

struct Settings {
  int sets = 10'000;
  std::uint64_t seed = 1;
  int jobs = 2;
  // Kept as text and handed on unread; when empty, the option is left off the command line.
  std::optional<std::string> maxPasses;
  bool trace = false;
};

Settings ReadSettings(int argc, char** argv) {
  Settings settings;
  // An option with a value needs a word after it, hence i + 1 < argc; the second half admits a
  // --trace in last place. With "--sets 5 --trace", argc is 4 and i reaches 3, where only that
  // half holds.
  for (int i = 1; i + 1 < argc || (i < argc && std::string(argv[i]) == "--trace"); ++i) {
    const std::string option = argv[i];
    if (option == "--trace") {
      settings.trace = true;
    } else if (option == "--sets") {
      settings.sets = std::stoi(argv[++i]);
    } else if (option == "--seed") {
      settings.seed = std::stoull(argv[++i]);
    } else if (option == "--jobs") {
      settings.jobs = std::stoi(argv[++i]);
    } else if (option == "--max-passes") {
      settings.maxPasses = argv[++i];
    }
  }
  return settings;
}

std::string Text(double value) {
  char text[40];
  // 17 significant digits bring any double back exactly, so a printed command line repeats the
  // very same run.
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// A positive parameter: mostly a magnitude anywhere from 1e-300 to 1e300,
// sometimes a subnormal, sometimes an ordinary value.
double Positive(std::mt19937_64& random) {
  const double kind = std::uniform_real_distribution<double>(0, 1)(random);
  // The factor is 1 to 1000 and the exponent -1074 to -1035. The smallest result is 2^-1074, the
  // least positive double, so never 0; the largest, 1000 * 2^-1035, is still below 2^-1022, where
  // normal numbers begin.
  if (kind < 0.05)
    return std::ldexp(1.0 + random() % 1000, -1074 + static_cast<int>(random() % 40));
  const double exponent = kind < 0.75 ? std::uniform_real_distribution<double>(-300, 300)(random)
                                      : std::uniform_real_distribution<double>(-3, 3)(random);
  return std::pow(10.0, exponent);
}

// y0 at most M: a share of M, 0, M itself, or far below 0.
double StartLevel(std::mt19937_64& random, double ceiling) {
  // Values 2 and 3 both reach the default, so half of the levels are negative; 0 and the ceiling
  // get an eighth each.
  switch (random() % 4) {
    case 0:
      return ceiling * std::uniform_real_distribution<double>(0, 1)(random);
    case 1:
      return random() % 2 ? 0.0 : ceiling;
    default:
      return -Positive(random);
  }
}

std::vector<std::string> RandomRun(std::mt19937_64& random, const Settings& settings) {
  std::vector<std::string> words = {INHIBITION_SIM_PATH,
                                    "series",
                                    "--reactions",
                                    "3",
                                    "--seed",
                                    std::to_string(random() % 100000),
                                    "--output",
                                    "/dev/null"};
  // Drawn once and before the rest, because --M and the bound of --y0 must be the same number.
  const double ceiling = Positive(random);
  for (const char* name : {"--A", "--a1", "--a0", "--c1", "--c0"}) {
    words.insert(words.end(), {name, Text(Positive(random))});
  }
  words.insert(words.end(), {"--M", Text(ceiling), "--y0", Text(StartLevel(random, ceiling))});
  if (settings.maxPasses) words.insert(words.end(), {"--max-passes", *settings.maxPasses});
  if (settings.trace) words.insert(words.end(), {"--trace", "/dev/null"});
  return words;
}

struct Outcome {
  // Stays -1 if the child could not be started, which Classify counts as "other".
  int status = -1;  // exit status, or -signal
  std::string err;
};

// Takes the words by value because argv needs writable characters; the pointers hold as long as
// words is left unchanged.
Outcome RunTool(std::vector<std::string> words, const std::string& errPath) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  // Opens the file as the child's descriptor 2; O_TRUNC drops what the worker's previous run
  // wrote.
  posix_spawn_file_actions_addopen(&files, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t child = 0;
  if (posix_spawn(&child, argv[0], &files, nullptr, argv.data(), environ) != 0) return {};
  posix_spawn_file_actions_destroy(&files);
  int status = 0;
  // Waiting first ensures that the child has finished writing before the file is read.
  waitpid(child, &status, 0);
  std::ifstream in(errPath);
  std::ostringstream err;
  err << in.rdbuf();
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status), err.str()};
}

bool EndsWith(const std::string& text, const std::string& end) {
  // The size test comes first, as the unsigned subtraction would wrap around for a shorter text.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// "completed", "specified error", "bounded" or "other".
std::string Classify(const Outcome& outcome) {
  if (outcome.status == 0) return "completed";
  std::istringstream lines(outcome.err);
  std::string last;
  // With no error output, last stays empty and matches none of the texts below, so a silent
  // failure is "other". So is death by a signal, whose status is negative.
  for (std::string line; std::getline(lines, line);) last = line;
  if (outcome.status == 1 &&
      last.find(": the reaction did not complete within ") != std::string::npos) {
    return "bounded";
  }
  for (const char* error : {"Floating point overflow.", "Floating point division by zero.",
                            "Invalid floating point operation."}) {
    // Floating point errors count with either status, the parameter errors below only with 2.
    if ((outcome.status == 1 || outcome.status == 2) && EndsWith(last, error)) {
      return "specified error";
    }
  }
  if (outcome.status == 2 &&
      (EndsWith(last, "less then or equal to 0") || last == "Y0 larger then M")) {
    return "specified error";
  }
  return "other";
}

}  // namespace

int main(int argc, char** argv) {
  const Settings settings = ReadSettings(argc, argv);
  std::mt19937_64 random(settings.seed);
  std::vector<std::vector<std::string>> runs;
  for (int i = 0; i < settings.sets; ++i) runs.push_back(RandomRun(random, settings));

  std::map<std::string, int> counts;
  std::mutex mutex;
  std::atomic<std::size_t> next = 0;
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> workers;
  for (int job = 0; job < settings.jobs; ++job) {
    workers.emplace_back([&, job] {
      // Process id and job number keep workers, and sweeps running at the same time, from
      // overwriting each other's file.
      const std::string errPath =
          "/tmp/extreme_sweep." + std::to_string(getpid()) + "." + std::to_string(job);
      // The atomic increment gives each index to one worker only, and a worker stops at the first
      // index past the end.
      for (std::size_t i; (i = next++) < runs.size();) {
        const Outcome outcome = RunTool(runs[i], errPath);
        const std::string kind = Classify(outcome);
        // Locked only after the child has ended, so the runs themselves stay parallel and a report
        // is not mixed with another's.
        std::lock_guard lock(mutex);
        ++counts[kind];
        if (kind == "other") {
          std::cout << "other (status " << outcome.status << "):";
          for (const std::string& word : runs[i]) std::cout << ' ' << word;
          std::cout << '\n' << outcome.err << '\n';
        }
      }
      std::remove(errPath.c_str());
    });
  }
  for (std::thread& worker : workers) worker.join();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::cout << settings.sets << " parameter sets, 3 reactions each, max passes "
            << settings.maxPasses.value_or("default") << (settings.trace ? ", traced" : "") << ", "
            << seconds << " s\n";
  for (const char* kind : {"completed", "specified error", "bounded", "other"}) {
    // A kind that never occurred is created here with a count of 0.
    std::cout << "  " << kind << ": " << counts[kind] << '\n';
  }
  return counts["other"] == 0 ? 0 : 1;
}
