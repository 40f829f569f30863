#pragma once

// The dependence of reaction times within sessions (autocorrelations, and
// cross moments of times and squared deviations), and the chi-squares that
// compare a model's with the data's.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace inhibition::study {

// The lags compared by a fit. c1 barely moves the quantiles but shapes the
// whole decay of the autocorrelation, and each further lag narrows it. For
// 2000 reaction times in two sessions, the information in the quantiles and
// lag 1 bounds c1's standard error at 13-32 % over a range of parameter sets,
// with lags 1 to 10 at 10-18 %, and with lags 1 to 20 at 10-16 %
// (bench/fit_information.py).
inline constexpr std::size_t kComparedLags = 10;

// Autocorrelations at lags 1, 2, …: at lag k the products of deviations k
// reactions apart within a session, from the mean of all times, summed over
// every session and divided by their pairs, over the variance of all times.
struct Autocorrelations {
  std::vector<double> correlations;  // [k - 1] at lag k; 0 without pairs or spread
  std::vector<std::uint64_t> pairs;  // [k - 1]: reactions k apart in a session
};
Autocorrelations AutocorrelationsOf(const std::vector<std::vector<double>>& sessions,
                                    std::size_t lags);

// d' V^-1 d by V's Cholesky factor, over the leading entries on which V is
// positive definite: it stops before a pivot at most 1e-12 of its diagonal
// entry, whose entry adds nothing that those before it do not say.
double ChiSquare(std::vector<std::vector<double>> v, const std::vector<double>& d);

// Bartlett's large-sample covariance of sample autocorrelations at lags 1 to
// `lags`, times the pairs, from the autocorrelations `r` (r[m - 1] at lag m,
// 0 beyond):
//   W_ij = sum_k (r_{k+i} + r_{k-i} - 2 r_i r_k) (r_{k+j} + r_{k-j} - 2 r_j r_k).
std::vector<std::vector<double>> BartlettCovariance(const std::vector<double>& r, std::size_t lags);

// The data's side of the comparison, computed once:
//   (r_model - r_data)' (V_data + V_model)^-1 (r_model - r_data)
// over lags 1 to kComparedLags, where V = W / pairs (each entry over the
// geometric mean of its two lags' pairs) and W is BartlettCovariance from
// the data's autocorrelations up to kBartlettLags. Sample
// autocorrelations of neighbouring lags are strongly correlated, and
// weighting them by their joint covariance is what makes the further lags
// add to what lag 1 says. The term is then a chi-square with as many degrees
// of freedom as lags compared, on the footing of G², and its weights, taken
// from the data alone, stay the same at every evaluation, so the objective
// stays as smooth as the simulated times.
class AutocorrelationTarget {
 public:
  // How far the data's autocorrelations enter Bartlett's sums: at 2000
  // times the process's autocorrelations have faded into their noise well
  // before.
  static constexpr std::size_t kBartlettLags = 40;

  explicit AutocorrelationTarget(const std::vector<std::vector<double>>& sessions);

  // The chi-square for a model's autocorrelations at kComparedLags. Lags
  // without pairs on either side are left out, as are those after a lag
  // whose covariance adds nothing new (a degenerate data set), so that the
  // term stays finite.
  double Term(const Autocorrelations& model) const;

  const Autocorrelations& Observed() const { return observed_; }

 private:
  Autocorrelations observed_;                  // at kComparedLags
  std::vector<std::vector<double>> bartlett_;  // W, kComparedLags square
};

// The lags of the autocorrelations among the dependence statistics, and of
// the cross moments of times and squared deviations. Their covariance is
// simulated once for a whole local search, so they may reach further than
// kComparedLags, and the further lags still narrow c1.
inline constexpr std::size_t kDependenceLags = 20;
inline constexpr std::size_t kCrossLags = 10;
// How many dependence statistics there are: an autocorrelation at each
// dependence lag, and two cross moments at each cross lag.
inline constexpr std::size_t kDependenceStatistics = kDependenceLags + 2 * kCrossLags;

// The dependence statistics of sessions: the autocorrelations at lags 1 to
// kDependenceLags (as AutocorrelationsOf), then for k = 1 to kCrossLags the
// correlation of each deviation with the squared deviation k reactions
// before it, and of each squared deviation with the deviation k before it,
// within sessions; deviations from the mean of all times, squared ones about
// their mean. A reaction's time depends on the level it starts at, which
// the times before it leave behind, and not linearly: the cross moments
// carry some of what the autocorrelations miss of c1. From 2000 times, the
// smallest standard error of c1 is 10-18 % with the autocorrelations at
// lags 1 to 10, 9-15 % with the cross moments at lags 1 to 5, and 8-13 %
// with these (bench/fit_information.py).
std::vector<double> DependenceStatisticsOf(const std::vector<std::vector<double>>& sessions);

// The chi-square of a model's dependence statistics against the data's,
//   (s_model - s_data)' (C (1 + n_data / n_model))^-1 (s_model - s_data),
// C their covariance over replicate data sets designed like the data and
// simulated at one parameter set: Bartlett's formula has no counterpart for
// the cross moments.
class DependenceTarget {
 public:
  // At least kDependenceStatistics + 3 replicates.
  DependenceTarget(const std::vector<std::vector<double>>& data,
                   const std::vector<std::vector<std::vector<double>>>& replicates);
  // `dataPerModel`: the data's reaction times over the model's.
  double Term(const std::vector<std::vector<double>>& model, double dataPerModel) const;

 private:
  std::vector<double> observed_;
  std::vector<std::size_t> compared_;            // the statistics that vary
  std::vector<std::vector<double>> covariance_;  // C over those, Hartlap-corrected
};

}  // namespace inhibition::study
