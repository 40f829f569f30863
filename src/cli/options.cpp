#include "cli/options.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <vector>

#include "cli/plain_numbers.h"

namespace inhibition::cli {
namespace {

constexpr unsigned kMostJobs = 1024;

struct KnownOption {
  std::string name;             // with its leading "--"
  std::optional<Command> only;  // none: both commands take it
  std::function<void(Options&, const std::string& value)> apply;
};

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

template <typename Whole>
Whole WholeValue(const std::string& option, const std::string& text, std::uint64_t least,
                 std::uint64_t most = std::numeric_limits<Whole>::max()) {
  const std::optional<std::uint64_t> value = ParseWhole(text, least, most);
  if (!value) {
    throw UsageError(option + " takes a whole number from " + std::to_string(least) + " to " +
                     std::to_string(most) + ", not " + Quoted(text));
  }
  return static_cast<Whole>(*value);
}

// One character, one byte or one UTF-8 sequence, that is no part of a number
// otherwise: not a digit, a sign, an exponent letter or a blank.
bool IsSeparator(std::string_view text) {
  if (text.empty()) {
    return false;
  }
  const auto lead = static_cast<unsigned char>(text.front());
  if (lead < 0x80) {
    return text.size() == 1 &&
           std::string_view("0123456789+-eE ").find(text.front()) == std::string_view::npos;
  }
  return text.size() == (lead >= 0xF0 ? 4u : lead >= 0xE0 ? 3u : 2u);
}

std::vector<KnownOption> KnownOptions() {
  std::vector<KnownOption> known;
  for (const ParameterId id : kParameterOrder) {
    known.push_back({"--" + std::string(ParameterLabel(id)), std::nullopt,
                     [id](Options& o, const std::string& v) { o.parameterTexts.Set(id, v); }});
  }
  known.push_back({"--decimal-separator", std::nullopt, [](Options& o, const std::string& v) {
                     if (!IsSeparator(v)) {
                       throw UsageError(
                           "--decimal-separator takes one character other than a digit, a sign, "
                           "E or a blank, not " +
                           Quoted(v));
                     }
                     o.decimalSeparator = v;
                   }});
  known.push_back(
      {"--output", std::nullopt, [](Options& o, const std::string& v) { o.outputPath = v; }});
  known.push_back({"--max-passes", std::nullopt, [](Options& o, const std::string& v) {
                     o.maxPasses = WholeValue<std::int64_t>("--max-passes", v, 1);
                   }});
  known.push_back({"--series", Command::Series, [](Options& o, const std::string& v) {
                     o.seriesCount = WholeValue<std::uint32_t>("--series", v, 1);
                   }});
  known.push_back({"--reactions", Command::Series, [](Options& o, const std::string& v) {
                     o.reactionsPerSeries = WholeValue<std::int32_t>("--reactions", v, 1);
                   }});
  known.push_back({"--seed", Command::Series, [](Options& o, const std::string& v) {
                     o.seed = WholeValue<std::uint32_t>("--seed", v, 0);
                   }});
  known.push_back({"--jobs", Command::Series, [](Options& o, const std::string& v) {
                     o.jobs = WholeValue<unsigned>("--jobs", v, 1, kMostJobs);
                   }});
  known.push_back(
      {"--trace", Command::Series, [](Options& o, const std::string& v) { o.tracePath = v; }});
  known.push_back(
      {"--draws", Command::Replay, [](Options& o, const std::string& v) { o.drawsPath = v; }});
  known.push_back({"--start", Command::Replay, [](Options& o, const std::string& v) {
                     o.startLevel = ParseNumber(v);
                     if (!o.startLevel) {
                       throw UsageError("--start takes a number such as 7.25, not " + Quoted(v));
                     }
                   }});
  return known;
}

Command ReadCommand(const std::string& word) {
  if (word == "series") return Command::Series;
  if (word == "replay") return Command::Replay;
  throw UsageError(word.starts_with("-") ? "the command (series or replay) comes first"
                                         : "unknown command " + Quoted(word));
}

std::string_view CommandName(Command command) {
  return command == Command::Series ? "series" : "replay";
}

}  // namespace

Options ParseOptions(std::span<const std::string> arguments) {
  Options options;
  for (const std::string& argument : arguments) {
    if (argument == "--help" || argument == "-h") {
      options.help = true;
      return options;
    }
  }
  if (arguments.empty()) {
    throw UsageError("missing command: series or replay");
  }
  options.command = ReadCommand(arguments.front());
  const std::vector<KnownOption> known = KnownOptions();
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const std::size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    const auto option = std::find_if(known.begin(), known.end(),
                                     [&](const KnownOption& o) { return o.name == name; });
    if (!argument.starts_with("--") || option == known.end()) {
      throw UsageError((argument.starts_with("-") ? "unknown option " : "unexpected argument ") +
                       Quoted(argument));
    }
    if (option->only && *option->only != options.command) {
      throw UsageError(name + " does not apply to " + std::string(CommandName(options.command)));
    }
    if (equals != std::string::npos) {
      option->apply(options, argument.substr(equals + 1));
    } else if (i + 1 < arguments.size()) {
      option->apply(options, arguments[++i]);
    } else {
      throw UsageError(name + " needs a value");
    }
  }
  if (options.command == Command::Replay && options.drawsPath.empty()) {
    throw UsageError("replay needs --draws FILE");
  }
  return options;
}

std::string_view HelpText() {
  return R"(Usage: inhibition-sim series [options]
       inhibition-sim replay --draws FILE [options]

Simulates reactions of the inhibition model without the window, on the same
model and series code: the same parameter check, messages and reactions.

Commands:
  series   Runs S independent series of N chained reactions, each series as
           "Begin new RT series" followed by N clicks of "Start Reaction
           Time": its first reaction starts at y0, each later one where the
           previous one completed. Writes CSV, one row per reaction:
             series,reaction,reaction_time,start_level,completion_level,
             passes,stationary_mean
           Numbers use "." and read back exactly. A summary goes to standard
           error: the number of reactions, the mean, standard deviation,
           minimum and maximum of their reaction times, the stationary mean
           and the seed.
  replay   Runs one reaction from the given uniform draws and prints its trace
           lines as the window shows them, a blank line, every point of its
           inhibition path under the header "x,y", a blank line, and
           "reaction_time,T" and "completion_level,Y".

Model parameters (both commands):
  --A TEXT, --a1 TEXT, --a0 TEXT, --c1 TEXT, --c0 TEXT, --M TEXT, --y0 TEXT
           The text of that parameter's edit in the window (start texts: 5, 1,
           1, 0.5, 0.5, 10, 5). Each text goes through the window's conversion
           and check, from the values the window starts with (a1 = 1, the
           others 0): a text that is not a number keeps that value. The
           window's messages are printed to standard error, one a line, in the
           window's order and words.
  --decimal-separator C
           The decimal separator of the parameter texts and the trace lines.
           Default: that of the user's locale (LC_ALL, LC_NUMERIC, LANG), "."
           when it has none.

Options of series:
  --series S     Number of series (default 1).
  --reactions N  Reactions per series (default 100).
  --seed N       Seed of the run, from 0 to 4294967295: the same seed gives the
                 same output whatever --jobs is. The first series draws what
                 the window draws when seeded with N; every series has its own
                 generator, seeded from N and its index. Default: the time of
                 day in milliseconds, as the window; the summary shows it.
  --jobs J       Series run at once, each on its own thread (default: one per
                 core). The output stays in series order.
  --trace FILE   Also writes the trace lines of every reaction to FILE, each
                 reaction after a line "# series S, reaction R". FILE must
                 not be where the CSV goes (a usage error).

Options of replay:
  --draws FILE   The draws, "-" for standard input: one a line, decimal or
                 hexadecimal floating point (0.25, 0x1p-2), each in [0, 1),
                 a line at most 1024 bytes long. A pass takes two: the W
                 draw, then the D draw.
  --start LEVEL  Starts the reaction at LEVEL, as a later reaction of a series
                 whose previous one completed there (a completion_level of
                 series). Default: y0, as the first reaction of a series.

Both commands:
  --output FILE  Writes the data to FILE instead of standard output.
  --max-passes N Ends a reaction that has begun N passes without completing
                 with the error "the reaction did not complete within N
                 passes", as any other reaction error (default 100000000,
                 about a minute of one reaction). A reaction of exactly N
                 passes completes.
  --help, -h     Shows this help.

Options take their value as the next argument or after "=" (--A=5).

A progress bar is shown on standard error when it is a terminal and a series
run takes more than a second; a reaction that runs longer than a second
shows its passes on it.

Exit status:
  0  done
  1  a reaction ended with an error (such as "Floating point division by
     zero", "Floating point overflow" or the pass limit of --max-passes), the
     draws ran out, or an output could not be written; the rows written
     before it stay, and series says which reaction failed
  2  a usage error, unreadable draws, or parameters that fail the check
     (nothing is written)
  130, 143
     stopped by SIGINT or SIGTERM: the output ends after its last whole row
     (or line), and series prints the summary of the rows written; a second
     such signal ends the program at once
)";
}

}  // namespace inhibition::cli
