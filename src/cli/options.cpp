/*
 * Turns the arguments after the program name into an Options, and produces the help text. One
 * CLI11 application holds a subcommand for each command; its options write through references or
 * callbacks straight into the Options they were built on, so that object must outlive the
 * application. ParseOptions looks for a help request before CLI11 sees the line, then parses,
 * rewords CLI11's errors as UsageError and last applies the checks that need more than one option.
 * HelpText builds the same application over a throwaway Options only to print it. Descriptions are
 * wrapped here before CLI11 gets them, so the width constants and the formatter's column must
 * agree.
 */
#include "cli/options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "model/round_trip_text.h"
#include "study/common/data_text.h"
#include "study/engine/precision.h"
#include "study/engine/run_limits.h"
#include "study/engine/simulated_sessions.h"
#include "study/formats/summary_text.h"
#include "study/requests/request_limits.h"
#include "study/stats/distribution.h"

namespace inhibition::cli {
using namespace study;  // the study layer is the command line's vocabulary
namespace {

// The help's widths: the whole line, and the column where an option's
// description starts.
constexpr std::size_t kHelpWidth = 79;
// Used twice: Described subtracts it from the line width and DescribeCommandLine gives it to
// CLI11's formatter. With different values the wrapped descriptions would overrun the line or
// leave it half empty.
constexpr std::size_t kOptionColumn = 24;
// Serves both as the blanks before a command's name in the overview and as the margin taken off
// the width of descriptions.
constexpr std::size_t kCommandIndent = 2;
// The overview's column where a command's summary starts, after its indentation.
constexpr std::size_t kCommandColumn = 11;

// Breaks each line that starts with a word into lines of at most `width`
// characters, at blanks; lines that start with a blank stay as they are.
std::string Wrapped(std::string_view text, std::size_t width) {
  // Works through the text one source line at a time, without changing the line breaks it already
  // has.
  std::string out;
  // The bound is <= so that an empty text, or the empty piece after a final newline, still makes a
  // pass. Past the last line, start becomes size + 1 and ends the loop before substr could throw.
  for (std::size_t start = 0; start <= text.size();) {
    // At the last line find returns npos, which min turns into the end of the text.
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = text.substr(start, end - start);
    // Each turn cuts off one full line and leaves the rest in `line`. The test for a leading blank
    // is what preserves hand-laid tables and column lists.
    while (!line.starts_with(' ') && line.size() > width) {
      // Searching back from position `width` itself, not width - 1, lets a line fill the width
      // exactly, since the blank found is dropped. With width 10, "hello big world" finds the
      // blank at 9 and gives "hello big" and "world".
      const std::size_t blank = line.rfind(' ', width);
      // A first word longer than the width has no blank to break at; the line then stays whole
      // instead of being cut inside the word or looping for ever.
      if (blank == std::string_view::npos || blank == 0) break;
      out.append(line.substr(0, blank)) += '\n';
      // Drops the blank along with the piece just written, so that a continuation line starts with
      // a word.
      line.remove_prefix(blank + 1);
    }
    out.append(line);
    // Adds a newline only where the source had one, so a text ends with a newline exactly when it
    // came with one.
    if (end < text.size()) out += '\n';
    start = end + 1;
  }
  return out;
}

// An option's description, wrapped to its column.
std::string Described(std::string_view text) {
  // 79 - 2 - 24 leaves 53 characters for each line of a description.
  return Wrapped(text, kHelpWidth - kCommandIndent - kOptionColumn);
}
// A command's description, wrapped to its indentation.
std::string CommandDescribed(std::string_view text) {
  // 79 - 2 leaves 77 characters for each line.
  return Wrapped(text, kHelpWidth - kCommandIndent);
}

// The finite number above 0 of an option's text.
double PositiveNumber(const std::string& option, const std::string& text, std::string_view such) {
  const std::optional<double> number = ParseNumber(text);
  // Written as !(x > 0) instead of x <= 0 because a NaN fails both comparisons: this form refuses
  // it, the other would let it through.
  if (!number || !(*number > 0)) {
    // Thrown from inside an option's callback, this leaves CLI11's parse as a ParseError, which
    // ParseOptions turns into a UsageError with the same text.
    throw CLI::ValidationError(option, "needs " + std::string(such) + ", not " + Quoted(text));
  }
  return *number;
}

// Refuses a text that is not a whole number of `range`; the option's typed
// conversion then always succeeds.
CLI::Validator WholeNumber(WholeRange range) {
  // The lambda takes a copy of `range` because the validator lives on in the option long after
  // this call has returned.
  return CLI::Validator(
      [range](const std::string& text) -> std::string {
        // The bounds go in as unsigned 64-bit numbers. A negative bound would wrap round to a huge
        // one, so a range given here must not start below 0.
        if (ParseWhole(text, static_cast<std::uint64_t>(range.least),
                       static_cast<std::uint64_t>(range.most))) {
          return "";
        }
        // CLI11 puts the option's name and a colon in front, so the user reads "--jobs: needs ...,
        // not ...". The range is worded from the same values that the test uses, so the two can't
        // drift apart.
        return "needs " + WholeRangeText(range) + ", not " + Quoted(text);
      },
      "");
}

// 0, no bootstrap as without the option, or enough replicates for a spread.
const CLI::Validator kBootstrapReplicates(
    [](const std::string& text) -> std::string {
      // Accepts two separate ranges: ParseWhole(text, 0, 0) takes the number 0 alone, and the
      // second call takes least to most. The counts from 1 to least - 1 fall between them and are
      // refused.
      const WholeRange replicates = kBootstrapReplicateCounts;
      if (ParseWhole(text, 0, 0) || ParseWhole(text, static_cast<std::uint64_t>(replicates.least),
                                               static_cast<std::uint64_t>(replicates.most))) {
        return "";
      }
      return "needs " + BootstrapReplicatesText() + ", not " + Quoted(text);
    },
    "");

const CLI::Validator kSeparator(
    [](const std::string& text) -> std::string {
      // Runs only when the option is given; a separator that comes from the user's locale does not
      // pass through here.
      if (IsDecimalSeparator(text)) return "";
      // A refused text may itself be a control character, so it goes through EscapedExcerpt before
      // it is quoted in the message.
      return "needs one character other than a digit, a sign, E, a blank or a control "
             "character, not " +
             Quoted(EscapedExcerpt(text));
    },
    "");

// Options with the same group text are listed under one heading in the help, which is why
// --decimal-separator, added apart from the loop, uses it as well.
constexpr const char* kParameterGroup = "Model parameters";

// `described` says what the option of a parameter takes, by its label and
// start text.
void AddParameterOptions(CLI::App& command, Options& options,
                         const std::function<std::string(std::string_view label,
                                                         std::string_view startText)>& described) {
  // The help lists the options in the order of kParameterOrder, and each takes its name from the
  // label: the label c1 makes --c1.
  for (const ParameterId id : kParameterOrder) {
    // Keeps the text as typed, without converting or refusing it: the window's own conversion and
    // check run on it later, and there a text that is not a number is no usage error. `id` is
    // captured by value since the loop variable is gone by the time the callback runs.
    command
        .add_option_function<std::string>(
            "--" + std::string(ParameterLabel(id)),
            [&options, id](const std::string& text) { options.parameterTexts.Set(id, text); },
            Described(described(ParameterLabel(id), ParameterStartText(id))))
        ->type_name("TEXT")
        ->group(kParameterGroup);
  }
  command
      .add_option("--decimal-separator", options.decimalSeparator,
                  Described("The decimal separator of the parameter texts and the trace lines. "
                            "Default: that of the user's locale (LC_ALL, LC_NUMERIC, LANG), "
                            "\".\" when it has none"))
      ->type_name("C")
      ->check(kSeparator)
      ->group(kParameterGroup);
}

// Stores "-" like a file name; ParseOptions clears it after the parse, so the rest of the program
// sees an unset path for standard output.
void AddOutputOption(CLI::App& command, Options& options) {
  command
      .add_option("--output", options.outputPath,
                  Described("Writes the data to FILE instead of standard output (\"-\")"))
      ->type_name("FILE");
}

// Adds the pass limit and the clock limit together, for series, sweep and replay. Fit must not
// call this: it has a --max-passes of its own, bound to another field, and CLI11 throws when one
// command gets the same option name twice.
void AddPassLimitOption(CLI::App& command, Options& options) {
  command
      .add_option("--max-passes", options.maxPasses,
                  Described("Ends a reaction that has begun N passes without completing with "
                            "the error \"the reaction did not complete within N passes\", as "
                            "any other reaction error (default " +
                            std::to_string(kDefaultMaxPasses) +
                            ", about a minute of one reaction at the start texts and several "
                            "minutes at extreme values such as --c1 1e308, whose passes cost "
                            "more). A reaction of exactly N passes completes. A count of "
                            "passes, so the same seed gives the same output on every machine"))
      ->type_name("N")
      ->check(WholeNumber(kPassLimits));
  // The interval of 65536 passes in this description is typed in, unlike the default pass limit
  // above, which comes from its constant. A change to how often the clock is read has to be copied
  // here by hand.
  command
      .add_option_function<std::string>(
          "--max-seconds",
          [&options](const std::string& text) {
            // The value is stored before it is checked. A bad one throws, and the Options that
            // holds it is then never returned from ParseOptions.
            options.maxSeconds = ParseNumber(text);
            if (!options.maxSeconds || !(*options.maxSeconds > 0)) {
              throw CLI::ValidationError("--max-seconds", "needs " + std::string(kMaxSecondsText) +
                                                              ", not " + Quoted(text));
            }
          },
          Described("Also ends a reaction that has run S seconds of wall-clock time without "
                    "completing, with the error \"the reaction did not complete within S "
                    "seconds\", checked every 65536 passes (default: no such limit). Unlike "
                    "--max-passes, where it ends a run depends on the machine and its load: "
                    "the same seed may give other output elsewhere"))
      ->type_name("S");
}

// Shared by series and summarize. The column names come from kSummaryCsvHeader, so the help
// follows a change to that header.
void AddSummaryOption(CLI::App& command, Options& options) {
  command
      .add_option("--summary", options.summaryPath,
                  Described("Also writes the summary to FILE as CSV: a header line, then one "
                            "row of the fields " +
                            std::string(kSummaryCsvHeader)))
      ->type_name("FILE");
}

// --shard I/N; it needs the seed, which every shard must share.
void AddShardOption(CLI::App& command, Options& options, CLI::Option* seed,
                    std::string_view items) {
  // `seed` must be the --seed option of this same command, so the caller has to add that one
  // first. Through needs(), CLI11 refuses --shard without it; otherwise each shard would take its
  // seed from the clock and the outputs would not belong to one run.
  command
      .add_option_function<std::string>(
          "--shard",
          [&options](const std::string& text) {
            // By the rule in the message below, 2/8 is taken, while 0/8 and 9/8 are refused.
            const std::optional<Shard> shard = ParseShard(text);
            if (!shard) {
              throw CLI::ValidationError(
                  "--shard",
                  "needs I/N, whole numbers with 1 <= I <= N such as 2/8, not " + Quoted(text));
            }
            options.shard = *shard;
          },
          Described("Runs block I of N contiguous blocks of the " + std::string(items) +
                    ", with the seeds that the whole run gives them; only shard 1 writes the "
                    "header. The outputs of shards 1 to N, concatenated in order, are the "
                    "whole run's"))
      ->type_name("I/N")
      ->needs(seed);
}

// --precision extended|double. Commands that run only the window's
// arithmetic take it too, to refuse double with a message of their own.
// It follows --jobs and --shard, where the command takes them.
void AddPrecisionOption(CLI::App& command, Options& options) {
  // get_option_no_throw returns null where the command lacks the option; get_option would throw.
  // Added before --jobs or --shard, this option would lose the sentence about them from its
  // description, with no error to show it.
  const bool jobs = command.get_option_no_throw("--jobs") != nullptr;
  // The text chosen when this is true names --jobs too, so a command that has --shard needs to
  // have --jobs as well. Series, sweep and fit have both, replay neither, and its description
  // therefore ends at "the other side of A".
  const bool shards = command.get_option_no_throw("--shard") != nullptr;
  command
      .add_option_function<std::string>(
          "--precision",
          [&options](const std::string& text) {
            // The IsMember check below runs before this callback and lets only the two words
            // through, so anything other than "double" here is "extended".
            options.precision = text == "double" ? Precision::Double : Precision::Extended;
          },
          Described("extended (default): the window's arithmetic, every number bit for bit as "
                    "the window computes it. double: the same model, formulas and draws in "
                    "double precision, many series at once on the processor's vector unit; "
                    "reaction times agree with extended to about 1e-15 relative, unless a "
                    "completion falls on the other side of A" +
                    std::string(shards ? ", and the output is the same whatever --jobs and "
                                         "--shard are"
                                : jobs ? ", and the output is the same whatever --jobs is"
                                       : "")))
      ->type_name("P")
      ->check(CLI::IsMember({"extended", "double"}));
}

// What runs in extended precision only refuses --precision double.
void RefuseDoubleWhereExtendedOnly(const Options& options) {
  // These rules join several options, so they run after the whole line has been parsed; that way
  // the order in which the user typed the options makes no difference.
  if (options.precision != Precision::Double) return;
  if (options.command == Command::Replay) {
    throw UsageError(std::string(kReplayExtendedOnly) + ", not with --precision double");
  }
  // Only series has --trace, so this refusal concerns that command alone.
  if (options.tracePath) {
    throw UsageError(
        "--trace writes the window's trace lines, in extended precision only: it "
        "does not run with --precision double");
  }
  // Reached by series and sweep: replay was refused above, and fit has no --max-seconds. The
  // message is given --max-passes as the option to name beside the refused one.
  if (options.maxSeconds) {
    throw UsageError(
        MaxSecondsInDoubleRefusal("--max-seconds", "--precision double", "--max-passes"));
  }
}

// Shared by series and replay, whose parameter options take a single text. Sweep and fit pass
// wordings of their own, because a text there may be a list or a range, or a starting point of a
// search.
const auto kOneText = [](std::string_view label, std::string_view startText) {
  return "The text of the " + std::string(label) + " edit (start text " + std::string(startText) +
         ")";
};

// The options that shape a run of series, of series and of sweep; `what`
// names the items that --shard cuts into blocks.
void AddRunOptions(CLI::App& command, Options& options, std::string_view seedText,
                   std::string_view what) {
  // `what` also selects the wording here: the exact word "series" gives "Number of series", and
  // sweep's "grid's points" gives "Number of series at each point". Rewording the argument in
  // AddSeriesCommand would change this line of its help too.
  command
      .add_option("--series", options.seriesCount,
                  Described("Number of series" +
                            std::string(what == "series" ? "" : " at each point") + " (default 1)"))
      ->type_name("S")
      ->check(WholeNumber(kSeriesCounts));
  command
      .add_option("--reactions", options.reactionsPerSeries,
                  Described("Reactions per series (default 100)"))
      ->type_name("N")
      ->check(WholeNumber(kReactionCounts));
  // The pointer is kept because AddShardOption, called next, ties --shard to it.
  CLI::Option* seed = command.add_option("--seed", options.seed, Described(seedText))
                          ->type_name("N")
                          ->check(WholeNumber(kSeeds));
  AddShardOption(command, options, seed, what);
  // Has to be added before the caller reaches AddPrecisionOption, which looks for it on the
  // command.
  command
      .add_option("--jobs", options.jobs,
                  Described("Series run at once, each on its own thread (default: one per "
                            "core). The output stays in order, the same whatever J is"))
      ->type_name("J")
      ->check(WholeNumber(kJobCounts));
  AddOutputOption(command, options);
  AddPassLimitOption(command, options);
}

// Ties a command's enumerator to the word typed for it and to its line in the overview. Subcommand
// names, the overview and the recognition of COMMAND --help read it, so a rename happens in one
// place, apart from kCommandList.
struct CommandName {
  Command command;
  // Needs to be shorter than kCommandColumn: the overview pads the name to 11 characters and would
  // cut a longer one. "summarize", with 9, leaves two blanks.
  std::string_view name;
  // Printed without wrapping after 2 + 11 columns, so it may have at most 66 characters if the
  // line is to stay within 79.
  std::string_view summary;  // a line of the overview
};

// The order here is the order of the overview. A new Command needs a row, or NameOf has nothing to
// find.
constexpr CommandName kCommandNames[] = {
    {Command::Series, "series", "Chained reactions from one set of parameter texts, as CSV rows"},
    {Command::Sweep, "sweep", "Series at every point of a grid of parameter texts, a row a point"},
    {Command::Replay, "replay", "One reaction from given uniform draws: its trace lines and path"},
    {Command::Summarize, "summarize", "The summary of rows that series wrote, such as shards'"},
    {Command::Fit, "fit", "The parameters fitted to observed reaction times by simulation"},
};

std::string_view NameOf(Command command) {
  // The command must have a row in the table: for one without, find_if returns the end of the
  // array, which is dereferenced at once.
  return std::find_if(std::begin(kCommandNames), std::end(kCommandNames),
                      [command](const CommandName& named) { return named.command == command; })
      ->name;
}

// Used both in the overview and as the description of the CLI11 application, wrapped in each
// place; it therefore holds no line breaks of its own.
constexpr std::string_view kToolDescription =
    "Simulates reactions of the inhibition model without the window, on the same model and "
    "series code: the same parameter check, messages and reactions.";

// Ends with a blank line, as kStreamsNote and kProgressNote do, so that Footer can append the next
// note as a new paragraph.
constexpr std::string_view kParametersNote =
    "The parameter options take the text of that parameter's edit in the window. Each text goes "
    "through the window's conversion and check, from the values the window starts with (a1 = 1, "
    "the others 0): a text that is not a number keeps that value. The window's messages are "
    "printed to standard error, one a line, in the window's order and words; control bytes and "
    "bytes that are not UTF-8 as \\xNN.\n\n";

constexpr std::string_view kOptionsNote =
    "Options follow their command and take their value as the next argument or after \"=\" "
    "(--A=5), each option once.";
// Starts with a blank because it continues the paragraph of kOptionsNote. kStreamsNote does too,
// so the paragraph reads well with or without this sentence.
constexpr std::string_view kOutputNote = " --output - is standard output.";
constexpr std::string_view kStreamsNote =
    " A file named /dev/stdout, /dev/stderr or /dev/fd/N is written to that stream, after what "
    "it holds.\n\n";

constexpr std::string_view kProgressNote =
    "A progress bar is shown on standard error when it is a terminal and a run takes more than a "
    "second; a reaction that runs longer than a second shows its passes on it.\n\n";

// Laid out by hand: the lines under the heading start with blanks, so Wrapped passes them on
// unchanged. An edit has to keep them within 79 characters itself.
constexpr std::string_view kExitStatus = R"(Exit status:
  0  done
  1  a reaction ended with an error (such as "Floating point division by
     zero", "Floating point overflow" or the pass limit of --max-passes),
     the draws ran out, a point of a sweep failed, memory ran out or threads
     could not be started, an output could not be written, or an
     unforeseen error ended the tool ("unexpected error: ..."); the rows
     written before it stay whole, and series says which reaction failed
  2  a usage error, unreadable draws or rows, a bad list or range, files
     named twice or where they cannot be written, or parameters that fail
     the check (nothing is written)
  130, 143
     stopped by SIGINT or SIGTERM: the output ends after its last whole row
     (or line), and series and sweep print the summary lines of the rows
     written; a second such signal ends the program at once. A signal that
     the program was started ignoring stays ignored.)";

// Opens with a blank line because it follows kExitStatus, which ends without a newline.
constexpr std::string_view kWholeFilesNote =
    "\n\nThe summary, the histograms and fit's row and plot are written whole or not at all, "
    "through a new file beside each that is renamed into its place.";

// What the help of `command` ends with: the notes that concern it.
std::string Footer(Command command) {
  // The conditions mirror the options each command has. Summarize, without parameter options or
  // --output, gets the notes on options, streams, exit status and whole files; replay gets those
  // on parameters, options, output, streams and exit status. A command that gains or loses such
  // options needs its condition changed here.
  std::string footer;
  if (command != Command::Summarize) footer += kParametersNote;
  footer += kOptionsNote;
  if (command != Command::Summarize) footer += kOutputNote;
  footer += kStreamsNote;
  if (command != Command::Replay && command != Command::Summarize) footer += kProgressNote;
  footer += kExitStatus;
  if (command != Command::Replay) footer += kWholeFilesNote;
  // Wraps after joining, not note by note: the notes that start with a blank would otherwise count
  // as preformatted lines, and the line breaks would ignore where the previous sentence ended.
  return Wrapped(footer, kHelpWidth);
}

// A command of the command line, bound to `options`, with its help's footer.
CLI::App& AddCommand(CLI::App& app, Options& options, Command command,
                     std::string_view description) {
  // The parent application owns the subcommand, so the returned reference is good for as long as
  // `app` lives.
  CLI::App& added =
      *app.add_subcommand(std::string(NameOf(command)), CommandDescribed(description) + '\n');
  // Runs when this command has been parsed and is what sets options.command for a normal run. It
  // captures `command` by value, since the parameter ends with this call.
  added.callback([&options, command] { options.command = command; });
  added.footer(Footer(command));
  return added;
}

// A function, not a constant like kSweepDescription, because the quantile levels are inserted from
// QuantileLevelsText. As for the memory it states, 1000 series of 100 reactions keep 100000 times,
// or 800000 bytes.
std::string SeriesDescription() {
  return "Runs S independent series of N chained reactions, each series as \"Begin new "
         "RT series\" followed by N clicks of \"Start Reaction Time\": its first reaction "
         "starts at y0, each later one where the previous one completed. Writes CSV, "
         "one row per reaction:\n"
         "  "
         "series,reaction,reaction_time,start_level,completion_level,passes,stationary_mean\n"
         "Numbers use \".\" and read back exactly. A summary goes to standard error: the "
         "number of reactions, the mean, standard deviation, minimum, quantiles " +
         QuantileLevelsText() +
         " (linear between order statistics, as numpy's and R's default) and maximum of their "
         "reaction times, the stationary mean and the seed.\n"
         "Memory: the exact quantiles keep every reaction time of the run, 8 bytes a "
         "reaction (S x N x 8 bytes), besides at most 32 MiB of rows held for writing.";
}

// The order of the calls is the order of the options in the help, except that --precision has a
// stricter reason to come last: it looks for the --jobs and --shard that AddRunOptions adds.
void AddSeriesCommand(CLI::App& app, Options& options) {
  CLI::App& series = AddCommand(app, options, Command::Series, SeriesDescription());
  AddParameterOptions(series, options, kOneText);
  AddRunOptions(series, options,
                "Seed of the run, from 0 to 4294967295: the same seed gives the same output "
                "whatever --jobs is. The first series draws what the window draws when seeded "
                "with N; every series has its own generator, seeded from N and its index. "
                "Default: the time of day in milliseconds, as the window; the summary shows it",
                "series");
  // Setting this path is also what makes RefuseDoubleWhereExtendedOnly turn down --precision
  // double.
  series
      .add_option("--trace", options.tracePath,
                  Described("Also writes the trace lines of every reaction to FILE, each "
                            "reaction after a line \"# series S, reaction R\". FILE must not be "
                            "where another output of the run goes (a usage error)"))
      ->type_name("FILE");
  AddSummaryOption(series, options);
  series
      .add_option("--histogram", options.histogramPath,
                  Described("Also draws the reaction times as a histogram in FILE (SVG), with "
                            "the stationary mean as a red vertical line and the sample mean as "
                            "a dashed blue one"))
      ->type_name("FILE.svg");
  AddPrecisionOption(series, options);
}

// The range 10:20:2.5 stands for 10, 12.5, 15, 17.5 and 20; together with --c1 0.1,0.25,0.5 that
// makes a grid of 5 x 3 = 15 points. The limits of 1000000 points and 32 MiB are typed into the
// text, so a change to either has to be repeated here.
constexpr std::string_view kSweepDescription =
    "Runs a grid of parameter texts: at every point, S series of N chained "
    "reactions, exactly as series runs them with that point's texts and with the "
    "point's seed. Each parameter option takes one text, a list of texts (--c1 "
    "0.1,0.25,0.5; when the decimal separator is \",\", \";\" separates them) or a "
    "range start:stop:step, stop included (--M 10:20:2.5), whose values are "
    "computed exactly from their decimal digits and written in the shortest text "
    "that reads back. The grid is every combination, y0 changing fastest, at most "
    "1000000 points. Writes CSV, one row per point in grid order:\n"
    "  point,A,a1,a0,c1,c0,M,y0,A_value,...,y0_value,series,reactions,seed,\n"
    "  count,mean,standard_deviation,minimum,q10,q30,q50,q70,q90,maximum,\n"
    "  stationary_mean,status\n"
    "with the point's texts, the values the check left, the seed that series would "
    "run the point with, the summary of its reaction times, and \"ok\" or the "
    "point's messages: those of the parameter check and the error that ended a "
    "reaction (\"series S, reaction R: ...\"), joined by \"; \". A point that fails "
    "goes without its reactions after the failure; the sweep goes on with the next "
    "point. The points that failed and the seed go to standard error.\n"
    "Memory: the reaction times of the point being written, 8 bytes a reaction (S "
    "x N x 8 bytes), besides at most 32 MiB of reaction times held for later "
    "points.";

void AddSweepCommand(CLI::App& app, Options& options) {
  CLI::App& sweep = AddCommand(app, options, Command::Sweep, kSweepDescription);
  // The text is stored whole, even a list or a range: what separates a list depends on the decimal
  // separator, which is an option of its own, so this callback cannot split it yet.
  AddParameterOptions(sweep, options, [](std::string_view label, std::string_view startText) {
    return "The texts of the " + std::string(label) + " edit: one, a list or a range (start text " +
           std::string(startText) + ")";
  });
  // The last argument feeds two descriptions: --shard cuts "the grid's points" into blocks, and
  // --series counts series "at each point".
  AddRunOptions(sweep, options,
                "Seed of the sweep, from 0 to 4294967295: the same seed gives the same output "
                "whatever --jobs is. The first point runs with N, every other with a seed of its "
                "own derived from N and its place in the grid. Default: the time of day in "
                "milliseconds; standard error shows it",
                "grid's points");
  sweep
      .add_option("--histograms", options.histogramsDir,
                  Described("Also draws each point's reaction times as a histogram, as series "
                            "--histogram does, in DIR/point-P.svg, P the point's number; DIR is "
                            "made when missing"))
      ->type_name("DIR");
  AddPrecisionOption(sweep, options);
}

constexpr std::string_view kReplayDescription =
    "Runs one reaction from the given uniform draws and prints its trace lines as "
    "the window shows them, a blank line, every point of its inhibition path under "
    "the header \"x,y\", a blank line, and \"reaction_time,T\" and "
    "\"completion_level,Y\".";

// Has no --seed, --jobs or --shard, as the draws are given and a single reaction runs.
void AddReplayCommand(CLI::App& app, Options& options) {
  CLI::App& replay = AddCommand(app, options, Command::Replay, kReplayDescription);
  AddParameterOptions(replay, options, kOneText);
  // Left out, this raises CLI11's RequiredError, the same type as for a missing command;
  // ParseOptions tells the two apart by whether a command was parsed.
  replay
      .add_option(
          "--draws", options.drawsPath,
          Described("The draws, \"-\" for standard input: one a line, decimal or hexadecimal "
                    "floating point (0.25, 0x1p-2), each in [0, 1), a line at most 1024 bytes "
                    "long. A pass takes two: the W draw, then the D draw"))
      ->type_name("FILE")
      ->required();
  replay
      .add_option_function<std::string>(
          "--start",
          [&options](const std::string& text) {
            // Unlike PositiveNumber, this sets no lower bound: a level of 0 or below is accepted
            // at this point.
            options.startLevel = ParseNumber(text);
            if (!options.startLevel) {
              throw CLI::ValidationError("--start",
                                         "needs a number such as 7.25, not " + Quoted(text));
            }
          },
          Described(
              "Starts the reaction at LEVEL, as a later reaction of a series whose previous one "
              "completed there (a completion_level of series). Default: y0, as the first reaction "
              "of a series"))
      ->type_name("LEVEL");
  AddOutputOption(replay, options);
  AddPassLimitOption(replay, options);
  // Here only so that --precision double meets the refusal that explains itself instead of
  // "unknown option".
  AddPrecisionOption(replay, options);
}

constexpr std::string_view kSummarizeDescription =
    "Reads CSV rows written by series, from the files in their order, and prints "
    "their summary as series does, without the seed: the rows of runs made apart, "
    "such as the shards of one run, are summarised together. Header lines and "
    "blank lines are passed over; any other line that is not such a row is refused "
    "with its file and line number. Memory: 8 bytes a row.";

void AddSummarizeCommand(CLI::App& app, Options& options) {
  CLI::App& summarize = AddCommand(app, options, Command::Summarize, kSummarizeDescription);
  // The name has no dashes, which makes it a positional argument in CLI11: the files are given as
  // they are, in the order in which they are to be read.
  summarize
      .add_option("FILE", options.rowsPaths, Described("Files of rows, \"-\" for standard input"))
      ->required();
  AddSummaryOption(summarize, options);
}

// The figures of the search come from the constants it runs with.
std::string FitDescription() {
  // Counts, shares and lags come from the constants, so the text follows them when they change.
  // The column lists are indented to keep Wrapped from joining or breaking them. For the two
  // criteria: g2 = 12.5 with 3 free parameters and 1000 reactions gives g2_aic = 18.5 and g2_bic =
  // 12.5 + 3 x 6.908 = 33.2.
  return "Fits the free parameters to observed reaction times by simulation. Reads CSV "
         "with a header line from the files in their order: the times in the column "
         "--column, and the rows grouped into sessions by --group, each session a series "
         "of chained reactions from y0 in file order (series' own rows fit as they are). "
         "Each evaluation simulates sessions of the same lengths, repeated until they "
         "hold at least --simulations reactions, each reaction with draws of its own "
         "from the same seed at every evaluation, and scores them by the quantile-bin "
         "G2 (bins cut at the data's quantiles " +
         QuantileLevelsText() +
         ", and one below the shortest time) plus a chi-square term for the "
         "autocorrelations of reaction times within a session at lags 1 to " +
         std::to_string(kComparedLags) +
         ", (r_model - r_data)' (V_data + V_model)^-1 (r_model - r_data) with V Bartlett's "
         "covariance of sample autocorrelations from the data's, over the pairs. The search "
         "makes --starts starts on 1 / " +
         std::to_string(kExploringSimulationsDivisor) +
         " of the simulations, each NLopt's CRS2 over the bounds, then Subplex from its best "
         "point (in the first also from the start texts) and again from the best point while "
         "that improves; refines the best " +
         std::to_string(kRefinedStarts) +
         " starts' ends by Subplex on all the simulations; all on the logarithms of the "
         "parameters (y0 as it is), the stationary mean A (1 + a1 / a0) in place of a0 when A "
         "and a0 are free; then polishes the estimate by Subplex on " +
         std::to_string(kPolishSimulationsFactor) +
         " times the simulations, since the objective is rough on a small scale, with the "
         "dependence term extended to the autocorrelations at lags 1 to " +
         std::to_string(kDependenceLags) +
         " and the correlations of times with squared deviations 1 to " +
         std::to_string(kCrossLags) + " reactions before and after them, the " +
         std::to_string(kDependenceStatistics) + " statistics weighed by their covariance over " +
         std::to_string(kDependenceReplicates) +
         " data sets simulated at the search's estimate, from a seed of their own, the same "
         "whatever --seed. Writes one CSV row:\n"
         "  A,a1,a0,c1,c0,M,y0,free,objective,g2,dependence_term,lag1_data,\n"
         "  lag1_model,reactions,simulated_reactions,evaluations,seed,status\n"
         "with the texts at the estimate (a free parameter's in the shortest text that "
         "reads back), and with --bootstrap, for each free parameter P, P_se, P_low, "
         "P_high, and bootstrap_replicates. The status is \"converged\", \"evaluation "
         "limit\", \"starts disagree: ...\" (the best two refined starts ended "
         "start_tolerance or more apart in objective: the search objective's standard "
         "deviation over " +
         std::to_string(kJitterSeeds + 1) + " simulation seeds at its estimate, at least " +
         RoundTrip(kStartsAgreement) +
         "), \"stopped\" (SIGINT or SIGTERM: the best estimate so far) or \"failed: ...\". "
         "at_bound names the free parameters whose estimate lies "
         "within " +
         PercentText(kAtBoundShare) +
         " of its range (on the search's scale) from a bound; k is the number of free "
         "parameters, g2_aic = g2 + 2 k and g2_bic = g2 + k ln(reactions), for comparing "
         "models on the same bins. objective_jitter is the objective's standard deviation "
         "over " +
         std::to_string(kJitterSeeds + 1) +
         " simulation seeds at the estimate: fits with other seeds agree when they end within "
         "about 4 of it. With --by, one such row for each group of the data, after "
         "the group's texts in the --by columns. The same data, options and seed give the "
         "same bytes whatever --jobs and --shard are.";
}

void AddFitCommand(CLI::App& app, Options& options) {
  // Builds its options without AddRunOptions: fit takes no --series or --reactions, and its seed,
  // jobs and shard options are described in other terms.
  CLI::App& fit = AddCommand(app, options, Command::Fit, FitDescription());
  AddParameterOptions(fit, options, [](std::string_view label, std::string_view startText) {
    return "The text of the " + std::string(label) + " edit (start text " + std::string(startText) +
           "): the fixed value, or where the search of a free one starts";
  });
  fit.add_option("--data", options.dataPaths,
                 Described("Files of observed reaction times, \"-\" for standard input: CSV "
                           "with a header line, numbers with \".\", lines at most " +
                           std::to_string(kLongestLine) + " bytes, at least " +
                           std::to_string(kFewestFitTimes) + " times in all, each from 0 to 1e60"))
      ->type_name("FILE")
      ->required();
  // The default in the help is read from a default-built DataColumns, so it stays that of the
  // field itself.
  fit.add_option("--column", options.dataColumns.time,
                 Described("The column of the reaction times (default " + DataColumns{}.time + ")"))
      ->type_name("NAME");
  fit.add_option("--group", options.dataColumns.group,
                 Described("The column, or columns such as session,block, whose texts group "
                           "rows into sessions (default " +
                           std::string(kDefaultGroupColumn) +
                           ", where the header has it; "
                           "without it each file is one session). A group whose rows come "
                           "again after another group's is chained on, with a warning"))
      ->type_name("NAMES");
  fit.add_option_function<std::string>(
         "--by",
         [&options](const std::string& text) {
           // The names are split at once. DataError is not one of the CLI11 errors that
           // ParseOptions translates, so it is turned into a usage error here, with its message
           // unchanged.
           try {
             options.dataColumns.by = study::GroupColumnNames(text, "--by");
           } catch (const study::DataError& error) {
             throw UsageError(error.what());
           }
         },
         Described("Columns, such as id,instruction, whose texts split the rows into groups "
                   "fitted one after another, each on its own as if its rows were the only "
                   "data, with the same seed; one row a group, its texts in these columns "
                   "first, the groups in the order they first appear. Sessions are the rows "
                   "of a group with the same --group texts. Every group is checked before "
                   "the first is fitted; --plot draws group N in FILE-N.svg"))
      ->type_name("NAMES");
  fit.add_option("--condition", options.conditionColumn,
                 Described("A column whose texts, such as speed and accuracy, are conditions "
                           "fitted jointly, within each --by group: one search whose objective "
                           "is the sum of the conditions' (each its own bins, dependence "
                           "statistics and sessions, simulated with the same seed), with the "
                           "parameters of --vary taking a value in each condition and the "
                           "other free ones shared; without --vary every one is shared. One "
                           "time scale for all the conditions. Not with --plot"))
      ->type_name("NAME");
  // With conditions speed and accuracy, --vary c1,c0 means four fitted values: c1[speed],
  // c1[accuracy], c0[speed] and c0[accuracy]. Without it the same two parameters would be two
  // shared values.
  fit.add_option("--vary", options.varyList,
                 Described("The free parameters, such as c1,c0, that take a value in each "
                           "--condition, in the row's columns c1[speed], c1[accuracy] (the "
                           "usual columns left empty)"))
      ->type_name("NAMES");
  // Unscored trials keep their place because a reaction starts where the previous one completed;
  // leaving them out of the chain would change the start of those after them.
  fit.add_option("--scored", options.dataColumns.scored,
                 Described("A column holding 1 (or TRUE) for the trials the objective scores "
                           "and 0 (or FALSE) for those only simulated in the chain, such as "
                           "errors, outliers and warm-ups, whose times are not read (default: "
                           "every trial scored). Simulated sessions keep the data's pattern"))
      ->type_name("NAME");
  // With times 0.05 and 0.31 and T = 0.1, the range of A ends at 0.31 instead of 0.05.
  fit.add_option_function<std::string>(
         "--min-time",
         [&options](const std::string& text) {
           options.minTime = PositiveNumber("--min-time", text, kMinTimeText);
         },
         Described("Times shorter than T are chained but not scored: anticipations "
                   "would otherwise cap A, whose range ends at the shortest scored "
                   "time"))
      ->type_name("T");
  // Because a1, a0, M and y0 scale together, one of the four has to stay fixed to set their common
  // unit; with all of them free, many parameter sets would fit equally well.
  fit.add_option("--free", options.freeList,
                 Described("The parameters estimated, by their labels (default " +
                           std::string(kDefaultFreeParameters) +
                           "). a1, a0, M and y0 scale together, so at most three of them "
                           "may be free"))
      ->type_name("LIST");
  // Left unset, the scale is taken from the data's median: 0.5 lies between 0.2 and 2, so s = 0.1,
  // and 500 lies between 200 and 2000, so s = 100. With s = 0.1 a start text of A counts a tenth
  // and one of c1 ten times its value.
  fit.add_option_function<std::string>(
         "--time-scale",
         [&options](const std::string& text) {
           options.timeScale =
               PositiveNumber("--time-scale", text, "a factor above 0 such as 0.03");
         },
         Described("The data's time unit against the start texts', s: the texts not "
                   "given and the default ranges are rescaled by it (A, M and y0 "
                   "times s, c1 and c0 divided by s), so that times in seconds or "
                   "milliseconds fit alike. Default: the power of ten 10^k whose decade "
                   "from 2 10^k to 20 10^k holds the data's median: 0.1 for times in "
                   "seconds (medians 0.2 to 2 s), 100 in milliseconds, 1 for the model's "
                   "own times; 1 takes the texts as they are"))
      ->type_name("S");
  fit.add_option("--starts", options.starts,
                 Described("Independent starts of the search, each a global stage from a stream "
                           "of its own and local searches on 1 / " +
                           std::to_string(kExploringSimulationsDivisor) +
                           " of the simulations, with --evaluations each; the best " +
                           std::to_string(kRefinedStarts) +
                           " are refined on all of them and the best polished, and the status "
                           "is \"converged\" only when the best two refined end less than "
                           "start_tolerance apart in objective (default " +
                           std::to_string(study::kDefaultFitStarts) + ")"))
      ->type_name("N")
      ->check(WholeNumber(kStartCounts));
  // Kept as a word, not an enumerator. A further objective has to be added to the IsMember list as
  // well as to the description.
  fit.add_option("--objective", options.objectiveName,
                 Described("What is minimised: quantiles-and-dependence (default: the G2 and "
                           "the dependence term) or quantiles (the G2 alone; the dependence "
                           "term is still reported)"))
      ->type_name("NAME")
      ->check(CLI::IsMember({"quantiles-and-dependence", "quantiles"}));
  // The defaults move with the time scale: at s = 0.1, c1 and c0 are searched from 0.1 to 1000 and
  // M from 0.01 to 100.
  fit.add_option("--bounds", options.boundsList,
                 Described("The ranges searched, such as c1=0.01:100,A=1:5, in the data's "
                           "time unit. Default: A from 1/100 of the shortest scored time to "
                           "that time (no reaction is shorter than A), a1 and a0 0.01:100, c1 "
                           "and c0 0.01/s:100/s, M 0.1s:1000s, y0 from 0 to M (fixed) or "
                           "1000s, s the time scale"))
      ->type_name("LIST");
  // A floor, not an exact number: whole sessions are repeated until they hold this many reactions,
  // so a run may simulate more.
  fit.add_option("--simulations", options.simulations,
                 Described("Reactions simulated at each evaluation, at least (default " +
                           std::to_string(kDefaultFitSimulations) + ")"))
      ->type_name("N")
      ->check(WholeNumber(kSimulationCounts));
  // The limit is for one start, so the work of exploring grows with --starts; refining and
  // polishing come on top of it.
  fit.add_option(
         "--evaluations", options.evaluations,
         Described("Evaluations of each start, at most: " + PercentText(kGlobalShare) +
                   " global, the rest local; then up to " + PercentText(kPolishEvaluationsShare) +
                   " as many again refining each of the best " + std::to_string(kRefinedStarts) +
                   " starts, and again polishing (default " +
                   std::to_string(kDefaultFitEvaluations) + ")"))
      ->type_name("N")
      ->check(WholeNumber(kEvaluationCounts));
  // Kept for AddShardOption, as in AddRunOptions. The blocks of a fit are made of whole --by
  // groups, so a group's fit is never divided between shards.
  CLI::Option* seed =
      fit.add_option("--seed", options.seed,
                     Described("Seed of the simulations, the same at every evaluation, and of "
                               "the search, from 0 to 4294967295 (with --by, of every group's "
                               "fit). Default: the time of day in milliseconds; the row shows "
                               "it"))
          ->type_name("N")
          ->check(WholeNumber(kSeeds));
  AddShardOption(fit, options, seed, "groups of --by");
  fit.add_option("--jobs", options.jobs,
                 Described("Series simulated at once, each on its own thread (default: one per "
                           "core); the result is the same whatever J is"))
      ->type_name("J")
      ->check(WholeNumber(kJobCounts));
  // Follows --shard and --jobs for the sake of its description; the options added after it have no
  // effect on that text.
  AddPrecisionOption(fit, options);
  // Bound to fitMaxPasses, not to the maxPasses of the other commands, since the default differs
  // and so does the outcome: here too many passes make a parameter set score badly instead of
  // ending the run with an error.
  fit.add_option("--max-passes", options.fitMaxPasses,
                 Described("Passes a simulated reaction may begin (default " +
                           std::to_string(study::kDefaultFitMaxPasses) +
                           "); a parameter set whose reactions need more scores as not fitting"))
      ->type_name("N")
      ->check(WholeNumber(kPassLimits));
  // Example of the interval: B = 100 and a standard error of 0.05 give t(0.975, 99) = 1.984, so
  // the estimate give or take 0.099.
  fit.add_option("--bootstrap", options.bootstrapReplicates,
                 Described("Also B data sets simulated at the estimate with the data's sessions, "
                           "each refitted by the local search: standard errors, and 95 % "
                           "intervals of the estimate give or take t(0.975, B - 1) of them; B is 0 "
                           "(none, the default) or at least " +
                           std::to_string(kFewestBootstrapReplicates) +
                           ". With --condition, each data set holds every condition, simulated "
                           "at its own values, and is refitted jointly: a spread for each "
                           "coordinate, c0[speed] among them"))
      ->type_name("B")
      ->check(kBootstrapReplicates);
  fit.add_option("--plot", options.plotPath,
                 Described("Also draws the fit in FILE (SVG): the data's and the model's "
                           "quantiles side by side, and the data's histogram with the fitted "
                           "distribution over it"))
      ->type_name("FILE.svg");
  AddOutputOption(fit, options);
}

// The whole command line, bound to `options`.
std::unique_ptr<CLI::App> DescribeCommandLine(Options& options) {
  // The options' callbacks and bindings refer to `options`, so the caller must keep it alive for
  // as long as it uses the returned application.
  auto app = std::make_unique<CLI::App>(Wrapped(kToolDescription, kHelpWidth), "inhibition-sim");
  // CLI11 hands the parent's formatter on to its subcommands, so this one setting holds for the
  // help of each command.
  app->get_formatter()->column_width(kOptionColumn);
  // Exactly one command. A line without one fails with RequiredError, which UsageMessage then puts
  // into words.
  app->require_subcommand(1);
  AddSeriesCommand(*app, options);
  AddSweepCommand(*app, options);
  AddReplayCommand(*app, options);
  AddSummarizeCommand(*app, options);
  AddFitCommand(*app, options);
  return app;
}

// The help of `inhibition-sim --help`: a screen, the commands a line each.
std::string Overview() {
  // Written by hand from the table instead of by CLI11, so that each command takes a single line.
  std::string text = "Usage: inhibition-sim COMMAND [OPTIONS]\n\n";
  text += Wrapped(kToolDescription, kHelpWidth) + "\n\nCommands:\n";
  for (const CommandName& named : kCommandNames) {
    std::string name(named.name);
    // Pads to a fixed column: "fit" gets 8 blanks, and each summary starts after 2 + 11
    // characters.
    name.resize(kCommandColumn, ' ');
    text += std::string(kCommandIndent, ' ') + name + std::string(named.summary) + '\n';
  }
  return text + Wrapped(
                    "\n\"inhibition-sim COMMAND --help\" shows a command's options, what it "
                    "writes and its exit status; the README's section \"Command-line tool: "
                    "inhibition-sim\" has examples.\n",
                    kHelpWidth);
}

// "--A=" gives the empty text, as "--A ''" does.
std::vector<std::string> ReversedForParsing(std::span<const std::string> arguments) {
  // CLI11's parse of a vector expects the arguments last first, and without the program name.
  std::vector<std::string> reversed;
  for (auto argument = arguments.rbegin(); argument != arguments.rend(); ++argument) {
    if (argument->starts_with("--") && argument->ends_with('=')) {
      // The value is pushed before its option because the list runs backwards. For example, series
      // --A= --M=5 becomes "--M=5", "", "--A", "series", which CLI11 reads as --A followed by an
      // empty value.
      reversed.emplace_back();
      reversed.push_back(argument->substr(0, argument->size() - 1));
    } else {
      reversed.push_back(*argument);
    }
  }
  return reversed;
}

// Repeats the names of kCommandNames as prose for the error messages, so a command added to that
// table has to be added here by hand.
constexpr std::string_view kCommandList = "series, sweep, replay, summarize or fit";

// The arguments that no option took, of the command line (`app`) or of the
// command given, in the tool's words: CLI11 found them, and `error` is its
// refusal.
std::string UsageMessage(const CLI::App& app, const CLI::ParseError& error) {
  // Without an argument, get_subcommands gives the commands that were parsed, not those defined.
  // `left` holds only what the top level could not place; what a command could not place is asked
  // from that command below.
  const std::vector<CLI::App*> parsed = app.get_subcommands();
  const std::vector<std::string> left = app.remaining();
  if (parsed.empty() && left.empty()) return "missing command: " + std::string(kCommandList);
  // A first word that is no option can only be a mistyped command, as in "serie --A 5".
  if (parsed.empty() && !left.front().starts_with("-")) {
    return "unknown command " + Quoted(left.front());
  }
  // Covers options in front of the command, such as --A 5 series, and a line of options with no
  // command.
  if (!left.empty()) return "the command (" + std::string(kCommandList) + ") comes first";
  const std::vector<std::string> commandLeft = parsed.front()->remaining();
  // Nothing is left over that could be named, so CLI11's own message stands.
  if (commandLeft.empty()) return error.what();
  const std::string& first = commandLeft.front();
  // So "series --foo" reports an unknown option and "series foo" an unexpected argument, both
  // ending in "for series".
  return (first.starts_with("-") ? "unknown option " : "unexpected argument ") + Quoted(first) +
         " for " + parsed.front()->get_name();
}

// An option of one value given more than once, in the tool's words: CLI11
// refuses it as a mismatch of counts.
std::optional<std::string> RepeatedOption(const CLI::App& app) {
  for (const CLI::App* command : app.get_subcommands()) {
    for (const CLI::Option* option : command->get_options()) {
      // The count is the number of values collected: --A 5 --A 6 gives 2 and the message "--A is
      // given 2 times; it takes one value". Options that take lists have a higher maximum and are
      // passed over.
      if (option->get_items_expected_max() == 1 && option->count() > 1) {
        return option->get_name() + " is given " + std::to_string(option->count()) +
               " times; it takes one value";
      }
    }
  }
  // Other mismatches, such as an option without its value, end here, and the caller falls back on
  // CLI11's message.
  return std::nullopt;
}

}  // namespace

Options ParseOptions(std::span<const std::string> arguments) {
  Options options;
  // Checked before the parse, wherever the help option stands, so "fit --help" works without the
  // required --data and help is shown even on a line that CLI11 would refuse.
  if (std::any_of(arguments.begin(), arguments.end(),
                  [](const std::string& a) { return a == "--help" || a == "-h"; })) {
    options.help = Options::Help::Overview;
    for (const CommandName& named : kCommandNames) {
      // Looks only at the first argument: "fit --help" gives the help of fit, "--help fit" the
      // overview. front() is valid because any_of has just found an argument.
      if (arguments.front() == named.name) {
        options.help = Options::Help::OfCommand;
        options.command = named.command;
      }
    }
    return options;
  }
  const std::unique_ptr<CLI::App> app = DescribeCommandLine(options);
  std::vector<std::string> reversed = ReversedForParsing(arguments);
  // The first three error types derive from ParseError, so the general handler has to stay last or
  // it would take them all with CLI11's wording.
  try {
    app->parse(reversed);
  } catch (const CLI::ExtrasError& error) {
    throw UsageError(UsageMessage(*app, error));
  } catch (const CLI::RequiredError& error) {
    // CLI11 checks for required items before leftover arguments, so an unknown command arrives
    // here as a missing one, and UsageMessage tells them apart. Once a command was parsed, the
    // error is about an option it requires, such as --draws, and names it.
    throw UsageError(app->get_subcommands().empty() ? UsageMessage(*app, error) : error.what());
  } catch (const CLI::ArgumentMismatch& error) {
    throw UsageError(RepeatedOption(*app).value_or(error.what()));
  } catch (const CLI::ParseError& error) {
    throw UsageError(error.what());
  }
  // From here on an unset path is the only form of standard output, so later code need not know
  // about "-".
  if (options.outputPath == "-") options.outputPath.reset();
  RefuseDoubleWhereExtendedOnly(options);
  return options;
}

std::string HelpText(const Options& options) {
  // A value other than OfCommand, even that of an Options without a help request, gives the
  // overview.
  if (options.help != Options::Help::OfCommand) return Overview();
  // Nothing is parsed into it; the application only needs an Options to bind to while it prints
  // its help.
  Options unused;
  const std::unique_ptr<CLI::App> app = DescribeCommandLine(unused);
  // The name comes from the table that also named the subcommands, so the lookup finds it. The
  // argument of help() goes before the command's name in the usage line.
  return app->get_subcommand(std::string(NameOf(options.command)))->help("inhibition-sim");
}

}  // namespace inhibition::cli
