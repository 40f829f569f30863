// Parameter recovery of fits: for each of ten true parameter sets (a1 = 1,
// M = 10, y0 = 5 fixed; A, a0, c1 and c0 as below), data sets of two series
// of 1000 reactions made as series makes them at seeds of their own, each
// fitted with the default free set (A, a0, c1, c0), options and simulations,
// and bootstrapped. Writes a row per fitted parameter to the rows file as it
// goes, and, after every round of one data set of each true set, the
// summary over all fits so far to standard output and the summary file: per
// free parameter the relative bias and RMSE of the estimates, the share
// within 20 % of the truth, and the share of bootstrap 95 % intervals that
// hold the truth. `--bootstrap 0` fits without bootstrapping, in a small
// fraction of the time, for the estimates alone.
//
//   build/bench/fit_recovery [--sets 10] [--datasets 10] [--first-dataset 1]
//                            [--bootstrap 20] [--jobs 2]
//                            [--precision extended|double]
//                            [--rows rows.csv] [--summary summary.md]
//
// `--first-dataset F` fits data sets F to F + datasets - 1 of each true set,
// so that several runs (on other cores or machines) share a study, their
// rows files joined after.
//
// Hours on two cores with the defaults in extended precision; double
// precision simulates the same reactions to rounding, in a fraction of the
// time. Run it with nice, in the background.

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/round_trip_text.h"
#include "study/engine/precision.h"
#include "study/engine/simulated_sessions.h"
#include "study/fit/fit.h"

namespace inhibition::study {
namespace {

struct TrueSet {
  const char* A;
  const char* a0;
  const char* c1;
  const char* c0;
};

constexpr TrueSet kTrueSets[] = {{"5", "1", "0.5", "0.5"},   {"4", "0.8", "0.4", "0.6"},
                                 {"6", "1.2", "0.6", "0.4"}, {"5", "0.7", "0.3", "0.5"},
                                 {"5", "1.4", "0.8", "0.5"}, {"3", "1", "0.5", "0.3"},
                                 {"7", "1", "0.5", "0.8"},   {"4", "1.2", "0.8", "0.4"},
                                 {"6", "0.8", "0.3", "0.7"}, {"5", "1", "0.25", "0.5"}};

struct Settings {
  int sets = 10;
  int datasets = 10;
  int firstDataset = 1;  // of each true set: runs of other data sets can share the work
  std::uint32_t bootstrap = 20;
  unsigned jobs = 2;
  Precision precision = Precision::Extended;
  std::string rows = "fit-recovery-rows.csv";
  std::string summary = "fit-recovery-summary.md";
};

Settings ParseArguments(int argc, char** argv) {
  Settings settings;
  for (int i = 1; i < argc; i += 2) {
    const std::string name = argv[i];
    if (i + 1 == argc) {  // an option without its value would start an hour's run unasked
      std::cerr << "option " << name << " needs a value\n";
      std::exit(2);
    }
    const std::string value = argv[i + 1];
    if (name == "--sets")
      settings.sets = std::min(std::stoi(value), 10);
    else if (name == "--datasets")
      settings.datasets = std::stoi(value);
    else if (name == "--first-dataset")
      settings.firstDataset = std::max(std::stoi(value), 1);
    else if (name == "--bootstrap")
      settings.bootstrap = static_cast<std::uint32_t>(std::stoul(value));
    else if (name == "--jobs")
      settings.jobs = static_cast<unsigned>(std::stoul(value));
    else if (name == "--precision" && (value == "extended" || value == "double"))
      settings.precision = value == "double" ? Precision::Double : Precision::Extended;
    else if (name == "--rows")
      settings.rows = value;
    else if (name == "--summary")
      settings.summary = value;
    else {
      std::cerr << "unknown option " << name << '\n';
      std::exit(2);
    }
  }
  return settings;
}

ParameterTexts TextsOf(const TrueSet& set) {
  ParameterTexts texts;
  texts.Set(ParameterId::Acrit, set.A);
  texts.Set(ParameterId::A0, set.a0);
  texts.Set(ParameterId::C1, set.c1);
  texts.Set(ParameterId::C0, set.c0);
  return texts;
}

// What the summary gathers of one parameter's fits.
struct Recovery {
  int fits = 0;
  double relativeErrors = 0;
  double squaredRelativeErrors = 0;
  int within20 = 0;
  int intervals = 0;
  int covered = 0;

  // `spread`: the bootstrap's, if any.
  void Add(double truth, double estimate, const ParameterSpread* spread) {
    const double error = (estimate - truth) / truth;
    ++fits;
    relativeErrors += error;
    squaredRelativeErrors += error * error;
    within20 += std::abs(error) <= 0.2;
    if (!spread) return;
    ++intervals;
    // The ends may miss the truth by rounding alone: A's upper bound is the
    // shortest time, which can fall a few units in the last place below A.
    const double slack = 1e-9 * std::abs(truth);
    covered += spread->low - slack <= truth && truth <= spread->high + slack;
  }
};

std::string Percent(double share) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %%", 100 * share);
  return text;
}

std::string SummaryTable(const std::vector<ParameterId>& free,
                         const std::map<ParameterId, Recovery>& recoveries) {
  std::string table =
      "| parameter | fits | bias | RMSE | within 20 % | 95 % interval coverage |\n"
      "|---|---|---|---|---|---|\n";
  for (const ParameterId id : free) {
    const Recovery& r = recoveries.at(id);
    const double n = r.fits;
    table +=
        "| " + std::string(ParameterLabel(id)) + " | " + std::to_string(r.fits) + " | " +
        Percent(r.relativeErrors / n) + " | " + Percent(std::sqrt(r.squaredRelativeErrors / n)) +
        " | " + Percent(r.within20 / n) + " | " +
        (r.intervals > 0 ? Percent(r.covered / static_cast<double>(r.intervals)) : "—") + " |\n";
  }
  return table;
}

int Run(const Settings& settings) {
  const std::vector<ParameterId> free = ParseFreeParameters(kDefaultFreeParameters);
  std::map<ParameterId, Recovery> recoveries;
  for (const ParameterId id : free) recoveries[id];
  std::ofstream rows(settings.rows);
  rows << "set,dataset,parameter,true,estimate,se,low,high,objective,evaluations,status,seconds\n";
  // Round by round, each round a data set of every true set, so that a run
  // cut short covers them all.
  for (int dataset = settings.firstDataset - 1;
       dataset < settings.firstDataset - 1 + settings.datasets; ++dataset) {
    for (int set = 0; set < settings.sets; ++set) {
      const ParameterTexts truthTexts = TextsOf(kTrueSets[set]);
      const auto started = std::chrono::steady_clock::now();
      const std::vector<std::int64_t> lengths = {1000, 1000};
      const auto dataSeed = static_cast<std::uint32_t>(100000 + 100 * set + dataset);
      SimulatedTimes made = SimulateSessions(
          truthTexts, lengths, {.seed = dataSeed, .jobs = settings.jobs, .seriesDraws = true});
      const ObservedTimes data{std::move(made.sessions)};
      const FitSettings fit{
          .free = FreeParameters(free, {}, RangeDefaultsFor(data, {}, ".")),
          .texts = {},
          .simulation = {.seed = 1, .jobs = settings.jobs, .precision = settings.precision}};
      const FitEstimate estimate = Fit(data, fit);
      const std::optional<BootstrapResult> bootstrap =
          settings.bootstrap > 0 ? std::optional(Bootstrap(data, fit, estimate, settings.bootstrap))
                                 : std::nullopt;
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      for (std::size_t i = 0; i < free.size(); ++i) {
        const double trueValue = std::stod(truthTexts.Text(free[i]));
        const ParameterSpread* spread = bootstrap ? &bootstrap->spreads[i] : nullptr;
        recoveries[free[i]].Add(trueValue, estimate.values[i], spread);
        rows << set + 1 << ',' << dataset + 1 << ',' << ParameterLabel(free[i]) << ','
             << truthTexts.Text(free[i]) << ',' << RoundTrip(estimate.values[i]) << ',';
        if (spread) {
          rows << RoundTrip(spread->standardError) << ',' << RoundTrip(spread->low) << ','
               << RoundTrip(spread->high);
        } else {
          rows << ",,";
        }
        rows << ',' << RoundTrip(estimate.score.objective) << ',' << estimate.evaluations << ','
             << FitStatusText(estimate.status) << ',' << seconds << '\n'
             << std::flush;
      }
    }
    const std::string table = SummaryTable(free, recoveries);
    std::cout << "after " << dataset + 2 - settings.firstDataset << " data sets of each true set:\n"
              << table << std::flush;
    std::ofstream(settings.summary) << table;
  }
  return 0;
}

}  // namespace
}  // namespace inhibition::study

int main(int argc, char** argv) {
  return inhibition::study::Run(inhibition::study::ParseArguments(argc, argv));
}
