/*
 * Checks how CSV rows become separate data sets to fit: split by the values of the by columns,
 * split again by a condition column where one is given, counted, and given fit settings. Read puts
 * the texts into one ObservedTimes, which SplitIntoGroups or PrepareConditionGroups takes apart; a
 * settings callback then receives the times of one group at a time. No fit is run: the tests look
 * at the prepared groups, at the error that names a refused group, and at the CSV row and plot
 * path made for a group. Rows and kHeader must agree on one column order.
 */
#include "study/experiment/experiment_groups.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "study/experiment/experiment_rows.h"
#include "study/fit/fit_request.h"

namespace inhibition::study {
namespace {

// Person and task together pick the group; session only tells apart the sessions inside it.
const DataColumns kByPersonAndTask = {.group = "session", .by = {"person", "task"}};

// Reads `files` in turn into one data set, as the fit command reads its --data files.
ObservedTimes Read(const std::vector<std::string>& files, const DataColumns& columns) {
  // One object takes every text, so rows of a later text can join a group that an earlier one
  // began. Each text needs a header line of its own.
  ObservedTimes times;
  for (const std::string& text : files) {
    std::istringstream in(text);
    ReadObservedTimes(in, "d.csv", columns, times);
  }
  return times;
}

// `count` rows of person "p", task "t" in session "s", times from 1 up, the
// first scored `scored` of them.
std::string Rows(const std::string& person, const std::string& task, const std::string& session,
                 int count, int scored) {
  std::string rows;
  for (int i = 0; i < count; ++i) {
    // The times repeat 1 to 7: row 0 gives 1, row 6 gives 7, row 7 gives 1 again. All are above 0,
    // as the reader demands. The last field counts as a score only where a test names ok as its
    // scored column.
    rows += person + "," + task + "," + session + "," + std::to_string(1 + i % 7) + "," +
            (i < scored ? "1" : "0") + "\n";
  }
  return rows;
}

// Lists the columns in the order in which Rows writes them; a change to one needs the same change
// to the other.
const std::string kHeader = "person,task,session,reaction_time,ok\n";

TEST(ExperimentGroups, SplitInTheOrderTheyFirstAppearWithTheirOwnSessions) {
  const ObservedTimes data =
      Read({"person,task,session,reaction_time\n"
            "b,fast,1,5\na,slow,1,6\nb,fast,2,7\n\"a\",slow,1,8\nb,slow,1,9\n",
            "person,task,session,reaction_time\na,slow,3,10\n"},
           kByPersonAndTask);
  // Groups come in the order of their first rows, not sorted: b,fast leads because it is on the
  // first data row.
  const std::vector<DataGroup> groups = SplitIntoGroups(data);
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].values, (std::vector<std::string>{"b", "fast"}));
  EXPECT_EQ(groups[0].times.sessions, (std::vector<std::vector<double>>{{5}, {7}}));
  // The second file's rows join their group, a session of their own.
  EXPECT_EQ(groups[1].values, (std::vector<std::string>{"a", "slow"}));
  // The quoted "a" is the same value as the plain one, so 6 and 8 share session 1. That number
  // also occurs under b,fast and b,slow, whose times stay out of this session.
  EXPECT_EQ(groups[1].times.sessions, (std::vector<std::vector<double>>{{6, 8}, {10}}));
  EXPECT_EQ(groups[2].values, (std::vector<std::string>{"b", "slow"}));
  EXPECT_EQ(groups[2].times.sessions, (std::vector<std::vector<double>>{{9}}));
  // Names and values are paired by position, so the column list must have the order used when the
  // data were read.
  EXPECT_EQ(GroupName(kByPersonAndTask.by, groups[1]), "person=a, task=slow");
}

// A group's data are those of its rows alone, read as a file of their own.
TEST(ExperimentGroups, AGroupHoldsWhatItsRowsAloneWouldGive) {
  // Rows of p and q alternate and both use the session numbers 1 and 2, so a split that looked at
  // the session alone, or at runs of rows, would mix them.
  const std::string first = Rows("p", "t", "1", 60, 55) + Rows("q", "t", "1", 30, 30);
  const std::string second = Rows("p", "t", "2", 10, 4) + Rows("q", "t", "2", 5, 5);
  const ObservedTimes data =
      Read({kHeader + first + second}, {.group = "session", .scored = "ok", .by = {"person"}});
  const ObservedTimes alone =
      Read({kHeader + Rows("p", "t", "1", 60, 55) + Rows("p", "t", "2", 10, 4)},
           {.group = "session", .scored = "ok"});
  const std::vector<DataGroup> groups = SplitIntoGroups(data);
  ASSERT_EQ(groups.size(), 2u);
  // The sizes are asserted, which ends the test on a mismatch, because the loops below index both
  // sides by the same positions.
  ASSERT_EQ(groups[0].times.sessions.size(), alone.sessions.size());
  for (std::size_t i = 0; i < alone.sessions.size(); ++i) {
    const std::vector<double>& session = groups[0].times.sessions[i];
    ASSERT_EQ(session.size(), alone.sessions[i].size());
    for (std::size_t trial = 0; trial < session.size(); ++trial) {
      // An unscored trial is held as a NaN, which is unequal even to itself. Comparing whole
      // vectors would therefore fail on equal data; the marks are compared first and the times
      // only where there is one.
      EXPECT_EQ(IsScored(session[trial]), IsScored(alone.sessions[i][trial]));
      if (IsScored(session[trial])) {
        EXPECT_EQ(session[trial], alone.sessions[i][trial]);
      }
    }
  }
}

// Sets the number of simulations and leaves the rest of the request at its defaults, under which
// A, a0, c1 and c0 are free. The labels and the --vary message expected below depend on that.
FitSettings ShortSettings(const ObservedTimes& times) {
  FitRequest request;
  request.simulations = 1000;
  return FitSettingsFor(request, times);
}

TEST(ExperimentGroups, EveryGroupIsCheckedBeforeAnyIsFitted) {
  struct Case {
    const char* name;
    std::string rows;  // of the second group, "q"
    std::string message;
  };
  // Scored trials are counted, not rows: 60 rows with 49 scored are one short of 50, and 80 rows
  // with none scored give 0. A count of 1 takes the singular in the message.
  const Case cases[] = {
      {"TooFew", Rows("q", "t", "1", 60, 49),
       "the group person=q, task=t: 49 scored reaction times; a fit needs at least 50"},
      {"OneTime", Rows("q", "t", "1", 1, 1),
       "the group person=q, task=t: 1 scored reaction time; a fit needs at least 50"},
      {"NoneScored", Rows("q", "t", "1", 80, 0),
       "the group person=q, task=t: 0 scored reaction times; a fit needs at least 50"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // The first group passes; the groups after the refused one are not reached.
    const ObservedTimes data =
        Read({kHeader + Rows("p", "t", "1", 60, 60) + test.rows + Rows("r", "t", "1", 1, 1)},
             {.group = "session", .scored = "ok", .by = {"person", "task"}});
    // Counts the calls of the settings callback, to show how far the preparation got before the
    // refusal.
    int prepared = 0;
    try {
      PrepareGroups(SplitIntoGroups(data), {"person", "task"}, [&](const ObservedTimes& times) {
        ++prepared;
        return ShortSettings(times);
      });
      // ADD_FAILURE records the failure without leaving the test, so the remaining cases still
      // run.
      ADD_FAILURE() << "not refused";
    } catch (const StudyError& error) {
      EXPECT_EQ(error.what(), test.message);
      EXPECT_EQ(error.cause(), StudyError::Cause::Input);
    }
    // The one call is for p. The count of q is checked before its settings are made, and the
    // refusal ends the work before r, whose single row would be too few as well.
    EXPECT_EQ(prepared, 1);
  }
}

// What the settings refuse keeps its cause, led by the group's name.
TEST(ExperimentGroups, ARefusalOfTheSettingsNamesTheGroup) {
  // Without a group column all 60 rows form one session, enough to pass the count, so the callback
  // is reached and its error is the one reported.
  const ObservedTimes data = Read({kHeader + Rows("p", "t", "1", 60, 60)}, {.by = {"task"}});
  try {
    // The return type has to be spelled out: a body that only throws would be deduced to return
    // void.
    PrepareGroups(SplitIntoGroups(data), {"task"}, [](const ObservedTimes&) -> FitSettings {
      throw FitRequestError("the time scale must be a finite number above 0, not 0");
    });
    ADD_FAILURE() << "not refused";
  } catch (const StudyError& error) {
    // Both sides are C strings, which EXPECT_EQ would compare by address instead of by content.
    EXPECT_STREQ(error.what(),
                 "the group task=t: the time scale must be a finite number above 0, not 0");
    EXPECT_EQ(error.cause(), StudyError::Cause::Input);
  }
}

// Read with the condition column last among the by columns: each person's
// conditions in the order they first appear in the data, each with its own
// sessions, the settings made for all of the person's sessions.
TEST(ExperimentConditions, SplitEachGroupByTheConditionColumn) {
  const ObservedTimes data =
      Read({kHeader + Rows("p", "slow", "1", 60, 60) + Rows("q", "fast", "1", 70, 70) +
            Rows("p", "fast", "2", 80, 80) + Rows("q", "slow", "1", 90, 90)},
           {.group = "session", .by = {"person", "task"}});
  std::vector<std::uint64_t> settingsCounts;
  const std::vector<ConditionGroup> groups = PrepareConditionGroups(
      data, {"person"}, "task", {ParameterId::C0}, [&](const ObservedTimes& times) {
        settingsCounts.push_back(times.Count());
        return ShortSettings(times);
      });
  ASSERT_EQ(groups.size(), 2u);
  // Each person's settings see both conditions together: 60 + 80 = 140 times for p and 70 + 90 =
  // 160 for q.
  EXPECT_EQ(settingsCounts, (std::vector<std::uint64_t>{140, 160}));
  EXPECT_EQ(groups[1].group.values, (std::vector<std::string>{"q"}));
  // The order is that of the whole data, not of the person: q's own rows begin with fast, but p's
  // slow rows come before them. Position i thus means the same condition in every group.
  EXPECT_EQ(groups[1].conditions, (std::vector<std::string>{"slow", "fast"}));
  EXPECT_EQ(groups[1].conditionTimes[0].Count(), 90u);
  EXPECT_EQ(groups[1].conditionTimes[1].Count(), 70u);
  std::vector<std::string> labels;
  for (const FreeParameter& parameter : groups[1].settings.free) {
    labels.push_back(FreeLabel(parameter));
  }
  // The varying c0 is replaced by one parameter for each condition, in the order of the
  // conditions; the others stay shared.
  EXPECT_EQ(labels, (std::vector<std::string>{"A", "a0", "c1", "c0[slow]", "c0[fast]"}));
  const std::vector<FitCondition> conditions = ConditionsOf(groups[1]);
  ASSERT_EQ(conditions.size(), 2u);
  EXPECT_EQ(conditions[1].name, "fast");
  // The condition refers to the times held by the group and does not copy them, so the group must
  // outlive the conditions made from it.
  EXPECT_EQ(&conditions[1].data, &groups[1].conditionTimes[1]);
}

TEST(ExperimentConditions, EveryConditionIsCheckedBeforeAnyIsFitted) {
  struct Case {
    const char* name;
    std::string rows;
    std::vector<ParameterId> varying;
    std::string message;
  };
  const std::string first = Rows("p", "slow", "1", 60, 60) + Rows("p", "fast", "1", 60, 60);
  // The minimum holds for each condition by itself: q has 60 + 49 = 109 scored times in all and is
  // still refused. A condition that p has and q lacks is refused too, and so is a varying
  // parameter that is not among the free ones.
  const Case cases[] = {
      {"TooFew",
       first + Rows("q", "slow", "1", 60, 60) + Rows("q", "fast", "1", 60, 49),
       {},
       "the group person=q: task=fast: 49 scored reaction times; a fit needs at least 50"},
      {"Missing",
       first + Rows("q", "slow", "1", 60, 60),
       {},
       "the group person=q: task=fast: no rows, where other groups have some"},
      {"NotFree",
       first,
       {ParameterId::M},
       "the group person=p: --vary: M is not free, so it cannot vary by condition (the free "
       "ones: A a0 c1 c0)"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const ObservedTimes data =
        Read({kHeader + test.rows}, {.group = "session", .scored = "ok", .by = {"person", "task"}});
    try {
      PrepareConditionGroups(data, {"person"}, "task", test.varying, ShortSettings);
      ADD_FAILURE() << "not refused";
    } catch (const StudyError& error) {
      EXPECT_EQ(error.what(), test.message);
      EXPECT_EQ(error.cause(), StudyError::Cause::Input);
    }
  }
}

TEST(ExperimentRows, GroupTextsLeadTheFitRowAsCsvFields) {
  // The person's name holds a comma and is quoted in the input, so the row written later has to
  // quote it again to remain one field.
  const ObservedTimes data =
      Read({"person,the task,session,reaction_time,ok\n" + Rows("\"p,q\"", "t", "1", 60, 60)},
           {.by = {"person", "the task"}});
  const std::vector<PreparedGroup> groups =
      PrepareGroups(SplitIntoGroups(data), {"person", "the task"}, ShortSettings);
  ASSERT_EQ(groups.size(), 1u);
  const FitSettings& settings = groups[0].settings;
  EXPECT_EQ(GroupCsvHeader({"person", "the task"}, settings, false),
            "person,the task," + FitCsvHeader(settings, false));
  // A default estimate will do, since the group's row is compared with what FitCsvRow writes for
  // the same run. The run is given the addresses of target and none, which must live until the
  // rows are written.
  const FitEstimate estimate;
  const FitTarget target(groups[0].group.times, settings.objective);
  const BootstrapResult none = NoBootstrap(settings);
  const FitRun run{settings, {&target, 1}, estimate, &none};
  // The thirteen commas after the objective's name enclose twelve empty fields, and the last field
  // is 0.
  EXPECT_EQ(GroupCsvRow(groups[0].group, run), "\"p,q\",t," + FitCsvRow(run));
  // A group without an estimate has the bootstrapped groups' columns, empty.
  EXPECT_TRUE(FitCsvRow(run).ends_with(",quantiles-and-dependence" + std::string(13, ',') + "0\n"))
      << FitCsvRow(run);
}

TEST(ExperimentRows, EachGroupsPlotHasItsNumberBeforeTheExtension) {
  // The number is padded to the width of the group count: 2 of 12 gives 02, 3 of 4 gives 3. A dot
  // in a folder's name starts no extension, so for out.d/fit the number goes at the end.
  EXPECT_EQ(GroupPlotPath("fit.svg", 2, 12), "fit-02.svg");
  EXPECT_EQ(GroupPlotPath("out/fit.svg", 12, 12), "out/fit-12.svg");
  EXPECT_EQ(GroupPlotPath("out.d/fit", 3, 4), "out.d/fit-3");
}

}  // namespace
}  // namespace inhibition::study
