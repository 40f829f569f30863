/*
 * Checks the way from CSV text to ObservedTimes and what is then asked of the result.
 * ReadObservedTimes finds the named columns in the header, gathers the times into sessions by the
 * group columns, and refuses bad input with a message that gives file and line. Unscored trials
 * stay in their sessions as marked places, which the counts and the simulated sessions then
 * follow. CheckEnoughTimes is a separate, later step, needed also for times that were never read
 * from text. The last tests read real files and a stream standing for the standard input through
 * ReadObservedFiles.
 */
#include "study/fit/fit_data.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "study/common/data_text.h"
#include "study/common/input_file.h"
#include "study/formats/csv_rows.h"
#include "study/formats/summarize_rows.h"
#include "study/runs/replay.h"

namespace inhibition::study {
namespace {

// Starts from an empty ObservedTimes at each call, so a test sees the sessions and warnings of its
// own text alone. The name d.csv is what the expected messages begin with.
ObservedTimes Read(const std::string& text, const DataColumns& columns = {}) {
  std::istringstream in(text);
  ObservedTimes times;
  ReadObservedTimes(in, "d.csv", columns, times);
  return times;
}

TEST(FitData, RowsOfSeriesFormSessionsByTheirSeries) {
  // With the default columns a series column in the header forms the sessions. The blank line, the
  // header repeated in the middle and the carriage return at the end are all passed over, and the
  // late row of series 1 joins its earlier ones: 5.5, 7, 8.
  const ObservedTimes times = Read(
      "series,reaction,reaction_time,start_level,completion_level,passes,stationary_mean\n"
      "1,1,5.5,5,6,3,10\n1,2,7,6,6.5,2,10\n\n2,1,9.25,5,5.5,4,10\n"
      "series,reaction,reaction_time,start_level,completion_level,passes,stationary_mean\n"
      "1,3,8,6.5,7,3,10\r\n");
  ASSERT_EQ(times.sessions.size(), 2u);
  EXPECT_EQ(times.sessions[0], (std::vector<double>{5.5, 7, 8}));
  EXPECT_EQ(times.sessions[1], (std::vector<double>{9.25}));
  EXPECT_EQ(times.Count(), 4u);
}

TEST(FitData, AnyColumnAndGroupMayBeNamedAndQuoted) {
  // The quotes keep the comma inside the column's name. Quoted and plain values are equal, for
  // groups and for numbers, and 0x1p1 is hexadecimal notation for 2. Sessions follow first
  // appearance, so b comes before a.
  const ObservedTimes times = Read("\"subject\",\"rt, ms\"\n\"b\",0.5\na,1\nb,0x1p1\n\"a\",\"3\"\n",
                                   {.time = "rt, ms", .group = "subject"});
  ASSERT_EQ(times.sessions.size(), 2u);
  EXPECT_EQ(times.sessions[0], (std::vector<double>{0.5, 2}));
  EXPECT_EQ(times.sessions[1], (std::vector<double>{1, 3}));
}

TEST(FitData, WithoutAGroupColumnTheFileIsOneSession) {
  const ObservedTimes times = Read("reaction_time\n1\n2\n3\n");
  ASSERT_EQ(times.sessions.size(), 1u);
  EXPECT_EQ(times.sessions[0], (std::vector<double>{1, 2, 3}));
}

// Editors on Windows start a text with a byte order mark: every reader
// passes it over, so that the header's first column keeps its name.
TEST(FitData, AByteOrderMarkAtTheStartIsPassedOverByEveryReader) {
  const std::string mark(kByteOrderMark);
  // A mark left on the name would hide the series column, and the three times would then form one
  // session instead of two.
  const ObservedTimes times = Read(mark + "series,reaction_time\n1,5\n2,6\n1,7\n");
  ASSERT_EQ(times.sessions.size(), 2u);
  EXPECT_EQ(times.sessions[0], (std::vector<double>{5, 7}));
  std::istringstream rows(mark + std::string(kCsvHeader) + "1,1,7.5,5,6,3,10\n");
  ReadRows read;
  ReadSeriesRows(rows, "r.csv", read);
  EXPECT_EQ(read.reactionTimes, (std::vector<double>{7.5}));
  std::istringstream draws(mark + "0.25\n0.5\n");
  EXPECT_EQ(ReadDraws(draws), (std::vector<double>{0.25, 0.5}));
  // Only at the start: elsewhere it is text like any other.
  EXPECT_THROW(Read("reaction_time\n" + mark + "5\n"), DataError);
}

TEST(FitData, ManySessionsOfOneTimeAreNoted) {
  struct Case {
    const char* name;
    std::vector<std::size_t> lengths;
    std::uint64_t pairs;
    bool noted;
  };
  // Builds `count` sessions of `length` times each.
  const auto repeated = [](std::size_t count, std::size_t length) {
    return std::vector<std::size_t>(count, length);
  };
  // 90 sessions of two times and 10 of one: exactly a tenth of 100. The next list has 10 among
  // 101, just under a tenth.
  std::vector<std::size_t> aTenth = repeated(90, 2);
  aTenth.insert(aTenth.end(), 10, 1);
  std::vector<std::size_t> tenAmongMany = repeated(91, 3);
  tenAmongMany.insert(tenAmongMany.end(), 10, 1);
  // The cases lie on both sides of two bounds: 10 single sessions are noted and 9 are not, even
  // when they are all there is, and a tenth of the sessions is noted while less is not. A session
  // of n times gives n - 1 pairs, so 91 sessions of three give 182 and single ones give none.
  const Case cases[] = {{"all of ten", repeated(10, 1), 0, true},
                        {"nine", repeated(9, 1), 0, false},
                        {"a tenth", aTenth, 90, true},
                        {"under a tenth", tenAmongMany, 182, false},
                        {"longer sessions", repeated(20, 2), 20, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ObservedTimes times;
    // Only the lengths matter here, so every time is the same 5.0.
    for (const std::size_t length : c.lengths) times.sessions.emplace_back(length, 5.0);
    EXPECT_EQ(PairsOf(times), c.pairs);
    EXPECT_EQ(OneTimeSessionsNote(times).has_value(), c.noted);
  }
  ObservedTimes single;
  single.sessions.assign(12, {5.0});
  // Only the first 53 characters of the note are compared. With value_or a missing note fails the
  // comparison and is not dereferenced.
  EXPECT_EQ(OneTimeSessionsNote(single).value_or("").substr(0, 53),
            "12 of the 12 sessions hold one time each: a session o");
}

// One refused text and the whole message expected for it. The name becomes part of the test's
// name, so it must be unique and made of letters, digits or underscores.
struct RefusedData {
  const char* name;
  std::string text;
  DataColumns columns;
  std::string message;
};

class RefusesData : public ::testing::TestWithParam<RefusedData> {};

// Only a DataError is caught; an exception of another type would fail the test, as would a text
// that is read without complaint.
TEST_P(RefusesData, NamingFileAndLine) {
  try {
    Read(GetParam().text, GetParam().columns);
    FAIL() << "read";
  } catch (const DataError& error) {
    EXPECT_EQ(std::string(error.what()), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    FitData, RefusesData,
    ::testing::Values(
        RefusedData{"Empty", "", {}, "d.csv: empty: no header line"},
        RefusedData{
            "MissingColumn", "time\n1\n", {}, "d.csv:1: the header has no column 'reaction_time'"},
        RefusedData{"MissingGroup",
                    "reaction_time\n1\n",
                    {.group = "subject"},
                    "d.csv:1: the header has no column 'subject'"},
        RefusedData{"NotANumber",
                    "reaction_time\n1\nfast\n",
                    {},
                    "d.csv:3: reaction_time is not a finite number: 'fast'"},
        RefusedData{"NaN",
                    "reaction_time\nnan\n",
                    {},
                    "d.csv:2: reaction_time is not a finite number: 'nan'"},
        RefusedData{"Infinite",
                    "reaction_time\n1e999\n",
                    {},
                    "d.csv:2: reaction_time is not a finite number: '1e999'"},
        RefusedData{"Negative",
                    "reaction_time\n-0.5\n",
                    {},
                    "d.csv:2: reaction_time is not above 0 (no reaction is shorter than A, "
                    "which is above 0): '-0.5'"},
        RefusedData{"Zero",
                    "reaction_time\n0\n",
                    {},
                    "d.csv:2: reaction_time is not above 0 (no reaction is shorter than A, "
                    "which is above 0): '0'"},
        RefusedData{"ScoredNeitherOneNorZero",
                    "reaction_time,ok\n1,yes\n",
                    {.scored = "ok"},
                    "d.csv:2: ok is neither 1 (scored) nor 0 (chained, not scored): 'yes'"},
        RefusedData{"MissingScored",
                    "reaction_time\n1\n",
                    {.scored = "ok"},
                    "d.csv:1: the header has no column 'ok'"},
        RefusedData{"MissingOneOfTheGroups",
                    "reaction_time,session\n1,1\n",
                    {.group = "session,block"},
                    "d.csv:1: the header has no column 'block'"},
        RefusedData{"BeyondWhatTheStatisticsHold",
                    "reaction_time\n5\n1e150\n",
                    {},
                    "d.csv:3: reaction_time is above 1e60, beyond what a fit's statistics can "
                    "hold: '1e150'"},
        RefusedData{"FieldsMissing",
                    "a,reaction_time\n1,2\n3\n",
                    {},
                    "d.csv:3: a row has 1 fields where the header has 2"},
        RefusedData{"OpenQuote",
                    "reaction_time\n\"1\n",
                    {},
                    "d.csv:2: the quoted field from byte 1 is not closed"},
        RefusedData{"Escaped",
                    "reaction_time\n\x1b[2J\n",
                    {},
                    "d.csv:2: reaction_time is not a finite number: '\\x1b[2J'"},
        RefusedData{"LongLine",
                    "reaction_time\n" + std::string(1025, '1') + "\n",
                    {},
                    "d.csv:2: a line longer than 1024 bytes: '" + std::string(40, '1') + "...'"}),
    [](const auto& info) { return std::string(info.param.name); });

// Block numbers that start again in every session: the group needs both.
TEST(FitData, SeveralColumnsGroupTogether) {
  const ObservedTimes times =
      Read("session,block,reaction_time\n1,1,1\n1,2,2\n2,1,3\n2,1,4\n1,2,5\n",
           {.group = "session,block"});
  ASSERT_EQ(times.sessions.size(), 3u);
  EXPECT_EQ(times.sessions[1], (std::vector<double>{2, 5}));
  ASSERT_EQ(times.warnings.size(), 1u);
  EXPECT_EQ(times.warnings[0],
            "d.csv:6: rows of the group '1,2' come again after other groups' rows; they are "
            "chained into one session with its earlier rows (name more columns in the group, "
            "such as session,block, if they are not one session)");
}

TEST(FitData, GroupsInOneRunOfRowsEachWarnNothing) {
  // Group 1 has two rows, but they stand next to each other, so nothing is said.
  EXPECT_TRUE(Read("block,reaction_time\n1,1\n1,2\n2,3\n", {.group = "block"}).warnings.empty());
}

// Unscored trials keep their place in the chain; their times are not read.
TEST(FitData, UnscoredTrialsStayInTheChain) {
  // NA would be refused as a scored time; with 0 in the ok column it passes. TRUE and FALSE are
  // taken like 1 and 0.
  ObservedTimes times =
      Read("reaction_time,ok\n1,1\nNA,0\n3,TRUE\n4,FALSE\n0.5,1\n", {.scored = "ok"});
  ASSERT_EQ(times.sessions.size(), 1u);
  ASSERT_EQ(times.sessions[0].size(), 5u);
  EXPECT_EQ(times.Count(), 3u);
  EXPECT_EQ(times.Trials(), 5u);
  EXPECT_EQ(times.ScoredTimes(), (std::vector<double>{1, 3, 0.5}));
  // Of the scored times 1, 3 and 0.5 only the last lies below 0.75 and loses its score.
  times.UnscoreShorterThan(0.75);
  EXPECT_EQ(times.ScoredTimes(), (std::vector<double>{1, 3}));
}

// Simulated sessions of the data's design, twice over: the scored places of
// the data's session of the same position.
TEST(FitData, SimulatedSessionsKeepTheDataPatternOfScoredTrials) {
  // Simulated sessions 0 and 2 follow the first session of the data, 1 and 3 the second. The
  // middle trial of the first and the first trial of the second are unscored, so {15, 16, 17}
  // keeps 15 and 17.
  const ObservedTimes data{.sessions = {{1, kUnscored, 3}, {kUnscored, 5}}};
  std::vector<std::vector<double>> simulated = {{10, 11, 12}, {13, 14}, {15, 16, 17}, {18, 19}};
  EXPECT_EQ(data.ScoredPart(simulated),
            (std::vector<std::vector<double>>{{10, 12}, {14}, {15, 17}, {19}}));
  // Unscore marks the trials in place, so it has to come after the ScoredPart check, which needs
  // the original times.
  data.Unscore(simulated);
  EXPECT_TRUE(std::isnan(simulated[2][1]));
  EXPECT_EQ(simulated[3][1], 19);
  // Two scored trials in each longer session and one in each shorter: 2 + 1 + 2 + 1 = 6.
  EXPECT_EQ(ObservedTimes{.sessions = simulated}.Count(), 6u);
}

TEST(FitData, FewerThanFiftyTimesAreRefused) {
  std::string text = "reaction_time\n";
  for (int i = 0; i < 49; ++i) text += "1\n";
  ObservedTimes times = Read(text);
  try {
    CheckEnoughTimes(times, "d.csv");
    FAIL() << "accepted";
  } catch (const DataError& error) {
    EXPECT_EQ(std::string(error.what()), "d.csv: 49 reaction times; a fit needs at least 50");
  }
  // The fiftieth time is just enough.
  times.sessions[0].push_back(2);
  EXPECT_NO_THROW(CheckEnoughTimes(times, "d.csv"));
  // Times given as numbers, not read, are checked here.
  times.sessions[0].push_back(1e308);
  try {
    CheckEnoughTimes(times, "data");
    FAIL() << "accepted";
  } catch (const DataError& error) {
    EXPECT_EQ(std::string(error.what()),
              "data: a reaction time is above 1e60, beyond what a fit's statistics can hold: "
              "1e+308");
  }
}

// A data file written into the test's temporary folder, removed after.
class DataFile {
 public:
  // The unnamed stream is destroyed at the end of the statement, which closes the file, so the
  // whole text is there before anyone opens it. Binary mode keeps the line ends as given.
  DataFile(const std::string& name, const std::string& text) : path_(::testing::TempDir() + name) {
    std::ofstream(path_, std::ios::binary) << text;
  }
  ~DataFile() { std::remove(path_.c_str()); }
  // The reference is valid only while the DataFile lives.
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

TEST(ObservedFiles, FilesAndStandardInputAreReadInOrderUnderTheirNames) {
  const DataFile first("observed_files_first.csv", "reaction_time\n1\n2\n");
  std::istringstream standardInput("reaction_time\n3\n");
  const std::vector<std::string> paths = {first.Path(), "-"};
  // "-" stands for the stream that is passed in. Each input has its own header, and without a
  // group column each forms a session of its own, in the order of the paths.
  const ObservedFiles files = ReadObservedFiles(paths, {}, &standardInput);
  ASSERT_EQ(files.times.sessions.size(), 2u);
  EXPECT_EQ(files.times.sessions[0], (std::vector<double>{1, 2}));
  EXPECT_EQ(files.times.sessions[1], (std::vector<double>{3}));
  EXPECT_EQ(files.names, first.Path() + ", standard input");
}

TEST(ObservedFiles, AFileThatCannotBeOpenedIsRefusedWithItsReason) {
  const std::string missing = ::testing::TempDir() + "observed_files_missing.csv";
  // Without a standard input, "-" is a file's name as any other.
  for (const std::string& path : {missing, std::string("-")}) {
    try {
      ReadObservedFiles(std::vector<std::string>{path}, {}, nullptr);
      ADD_FAILURE() << "read " << path;
    } catch (const InputFileError& error) {
      EXPECT_EQ(error.what(), "cannot read '" + path + "': No such file or directory");
      // Path and error number are also kept apart from the message, so a caller need not take the
      // text to pieces.
      EXPECT_EQ(error.Path(), path);
      EXPECT_EQ(error.ErrorNumber(), ENOENT);
    }
  }
}

}  // namespace
}  // namespace inhibition::study
