/*
 * Measures how reaction times within sessions depend on one another, and scores a model's
 * dependence against the data's as a chi-square. Both targets compute the data's statistics and a
 * covariance once, in the constructor; Term then hands the differences and a covariance scaled for
 * the model's size to ChiSquare. AutocorrelationTarget takes its covariance from Bartlett's
 * formula, DependenceTarget from replicates. Deviations are from the mean over all sessions, but
 * products are formed only within a session.
 */
#include "study/stats/autocorrelation.h"

#include <array>
#include <cmath>
#include <span>

namespace inhibition::study {
namespace {

// A pivot of the covariance's Cholesky factor at most this share of its
// diagonal entry: that lag adds nothing the lags before it do not say.
constexpr double kLeastPivotShare = 1e-12;

struct Mean {
  long double value = 0;
  std::uint64_t count = 0;
};

// Pools the times: {1, 2, 3} and {10} give 16 / 4 = 4, not the 6 that averaging the two session
// means would give. Without times both value and count stay 0.
Mean MeanOf(const std::vector<std::vector<double>>& sessions) {
  long double sum = 0;
  Mean mean;
  for (const std::vector<double>& session : sessions) {
    for (const double time : session) sum += time;
    mean.count += session.size();
  }
  if (mean.count > 0) mean.value = sum / static_cast<long double>(mean.count);
  return mean;
}

// The sum of the products of `a` and `b` (as long as `a`), in eight running
// sums: a fit adds 10 lags of 20000 simulated reactions at every evaluation,
// and one running sum would wait for each addition before the next.
double Dot(std::span<const double> a, std::span<const double> b) {
  constexpr std::size_t kSums = 8;
  std::array<double, kSums> sums{};
  std::size_t i = 0;
  for (; i + kSums <= a.size(); i += kSums) {
    for (std::size_t lane = 0; lane < kSums; ++lane) sums[lane] += a[i + lane] * b[i + lane];
  }
  // What is left after the last full block goes into the first sum: of 19 values, 16 pass through
  // the lanes and 3 through here.
  for (; i < a.size(); ++i) sums[0] += a[i] * b[i];
  double sum = 0;
  for (const double part : sums) sum += part;
  return sum;
}

// The sample covariance of R vectors `values` of n statistics, times
// (R - 1) / (R - n - 2), Hartlap's factor: the inverse of a sample
// covariance overstates the precision by that much.
std::vector<std::vector<double>> HartlapCovariance(const std::vector<std::vector<double>>& values) {
  const std::size_t n = values.front().size();
  std::vector<double> mean(n);
  for (const std::vector<double>& v : values) {
    for (std::size_t i = 0; i < n; ++i) mean[i] += v[i];
  }
  for (double& m : mean) m /= static_cast<double>(values.size());
  // Computed in doubles, since an unsigned difference would wrap for few vectors. More than n + 2
  // vectors are needed: with 40 statistics, 43 give a divisor of 1 and 42 give 0.
  const double divisor = static_cast<double>(values.size()) - static_cast<double>(n) - 2;
  std::vector<std::vector<double>> covariance(n, std::vector<double>(n));
  for (const std::vector<double>& v : values) {
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = 0; j < n; ++j) {
        covariance[i][j] += (v[i] - mean[i]) * (v[j] - mean[j]) / divisor;
      }
    }
  }
  return covariance;
}

}  // namespace

// Factorises v and solves L z = d row by row in one pass; the sum of the squares of z is the
// result. v is a copy whose lower triangle L overwrites. For v = {{4, 2}, {2, 5}} and d = {2, 3},
// L is {{2, 0}, {1, 2}} and z is {1, 1}, which gives 2.
double ChiSquare(std::vector<std::vector<double>> v, const std::vector<double>& d) {
  const std::size_t n = d.size();
  std::vector<double> z(n);
  double sum = 0;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j <= i; ++j) {
      double entry = v[i][j];
      for (std::size_t k = 0; k < j; ++k) entry -= v[i][k] * v[j][k];
      if (j < i) {
        v[i][j] = entry / v[j][j];
      } else if (entry > kLeastPivotShare * v[i][i]) {
        v[i][i] = std::sqrt(entry);
      } else {
        // A zero, negative or NaN pivot fails the comparison too and ends here, with the sum over
        // the rows finished so far.
        return sum;
      }
    }
    double residual = d[i];
    for (std::size_t k = 0; k < i; ++k) residual -= v[i][k] * z[k];
    z[i] = residual / v[i][i];
    sum += z[i] * z[i];
  }
  return sum;
}

std::vector<std::vector<double>> BartlettCovariance(const std::vector<double>& r,
                                                    std::size_t lags) {
  const auto at = [&r](std::ptrdiff_t lag) {
    const std::size_t m = static_cast<std::size_t>(std::abs(lag));
    return m == 0 ? 1.0L : m <= r.size() ? static_cast<long double>(r[m - 1]) : 0.0L;
  };
  // a[i][k] = r_{k+i} + r_{k-i} - 2 r_i r_k, for k up to where every term is 0.
  const std::size_t terms = r.size() + lags;
  std::vector<std::vector<long double>> a(lags, std::vector<long double>(terms + 1));
  for (std::size_t i = 1; i <= lags; ++i) {
    for (std::size_t k = 1; k <= terms; ++k) {
      const auto lag = static_cast<std::ptrdiff_t>(i);
      const auto step = static_cast<std::ptrdiff_t>(k);
      a[i - 1][k] = at(step + lag) + at(step - lag) - 2 * at(lag) * at(step);
    }
  }
  std::vector<std::vector<double>> w(lags, std::vector<double>(lags));
  for (std::size_t i = 0; i < lags; ++i) {
    for (std::size_t j = 0; j < lags; ++j) {
      // For r = {0.5} and one lag, terms is 2: a is 0 + 1 - 0.5 = 0.5 at k = 1 and 0 + 0.5 - 0 =
      // 0.5 at k = 2, so W is 0.25 + 0.25 = 0.5.
      long double sum = 0;
      for (std::size_t k = 1; k <= terms; ++k) sum += a[i][k] * a[j][k];
      w[i][j] = static_cast<double>(sum);
    }
  }
  return w;
}

Autocorrelations AutocorrelationsOf(const std::vector<std::vector<double>>& sessions,
                                    std::size_t lags) {
  const auto [mean, count] = MeanOf(sessions);
  double squares = 0;
  std::vector<double> products(lags);
  Autocorrelations result{std::vector<double>(lags), std::vector<std::uint64_t>(lags)};
  std::vector<double> deviations;
  for (const std::vector<double>& session : sessions) {
    deviations.resize(session.size());
    for (std::size_t i = 0; i < session.size(); ++i) {
      deviations[i] = static_cast<double>(session[i] - mean);
    }
    const std::span<const double> all(deviations);
    squares += Dot(all, all);
    // k stays below the session's length, beyond which all.size() - k would wrap. Sessions of 5
    // and 3 times give 4 + 2 pairs at lag 1, and 1 + 0 at lag 4.
    for (std::size_t k = 1; k <= lags && k < all.size(); ++k) {
      products[k - 1] += Dot(all.first(all.size() - k), all.subspan(k));
      result.pairs[k - 1] += all.size() - k;
    }
  }
  // True without any times and when all times are equal; returning here leaves the correlations at
  // 0 and avoids dividing by zero.
  if (squares == 0) return result;
  const double variance = squares / static_cast<double>(count);
  for (std::size_t k = 0; k < lags; ++k) {
    if (result.pairs[k] == 0) continue;
    // Times 1, 3, 1, 3 deviate by -1, 1, -1, 1 and have variance 1: lag 1 gives -3 / 3 = -1, lag 2
    // gives 2 / 2 = 1.
    result.correlations[k] = products[k] / static_cast<double>(result.pairs[k]) / variance;
  }
  return result;
}

AutocorrelationTarget::AutocorrelationTarget(const std::vector<std::vector<double>>& sessions) {
  const Autocorrelations reach = AutocorrelationsOf(sessions, kBartlettLags);
  bartlett_ = BartlettCovariance(reach.correlations, kComparedLags);
  observed_.correlations.assign(reach.correlations.begin(),
                                reach.correlations.begin() + kComparedLags);
  observed_.pairs.assign(reach.pairs.begin(), reach.pairs.begin() + kComparedLags);
}

double AutocorrelationTarget::Term(const Autocorrelations& model) const {
  std::size_t lags = 0;
  // A pair at one lag implies a pair at each shorter one, so stopping at the first lag without
  // pairs loses no usable lag.
  while (lags < kComparedLags && lags < model.pairs.size() && observed_.pairs[lags] > 0 &&
         model.pairs[lags] > 0) {
    ++lags;
  }
  std::vector<double> difference(lags);
  std::vector<std::vector<double>> covariance(lags, std::vector<double>(lags));
  for (std::size_t i = 0; i < lags; ++i) {
    difference[i] = model.correlations[i] - observed_.correlations[i];
    for (std::size_t j = 0; j < lags; ++j) {
      const auto pairs = [i, j](const std::vector<std::uint64_t>& of) {
        return std::sqrt(static_cast<double>(of[i]) * static_cast<double>(of[j]));
      };
      // The data's noise and the model's add up, each falling as its pairs grow. Lags with 100 and
      // 81 pairs are divided by 90, the geometric mean.
      covariance[i][j] =
          bartlett_[i][j] / pairs(observed_.pairs) + bartlett_[i][j] / pairs(model.pairs);
    }
  }
  return ChiSquare(std::move(covariance), difference);
}

std::vector<double> DependenceStatisticsOf(const std::vector<std::vector<double>>& sessions) {
  std::vector<double> statistics = AutocorrelationsOf(sessions, kDependenceLags).correlations;
  const auto [mean, count] = MeanOf(sessions);
  if (count == 0) {
    // The autocorrelations are already zeros here; the resize appends zeros for the cross moments,
    // so the result has its full length and nothing is divided by a count of 0.
    statistics.resize(kDependenceLags + 2 * kCrossLags);
    return statistics;
  }
  std::vector<std::vector<double>> deviations;
  double squares = 0;
  for (const std::vector<double>& session : sessions) {
    std::vector<double>& d = deviations.emplace_back(session.size());
    for (std::size_t i = 0; i < session.size(); ++i) d[i] = static_cast<double>(session[i] - mean);
    squares += Dot(d, d);
  }
  const double variance = squares / static_cast<double>(count);
  // Products of each deviation with the squared deviation k before it, and
  // of each squared deviation with the deviation k before it.
  std::vector<double> before(kCrossLags);
  std::vector<double> after(kCrossLags);
  std::vector<std::uint64_t> pairs(kCrossLags);
  double squaresOfSquares = 0;
  std::vector<double> centredSquares;
  for (const std::vector<double>& d : deviations) {
    centredSquares.resize(d.size());
    for (std::size_t i = 0; i < d.size(); ++i) centredSquares[i] = d[i] * d[i] - variance;
    const std::span<const double> x(d);
    const std::span<const double> y(centredSquares);
    squaresOfSquares += Dot(y, y);
    for (std::size_t k = 1; k <= kCrossLags && k < d.size(); ++k) {
      // The shifted spans pair x[t + k] with y[t]; the next line pairs y[t + k] with x[t].
      before[k - 1] += Dot(x.subspan(k), y.first(y.size() - k));
      after[k - 1] += Dot(y.subspan(k), x.first(x.size() - k));
      pairs[k - 1] += d.size() - k;
    }
  }
  const double scale = std::sqrt(variance * squaresOfSquares / static_cast<double>(count));
  for (std::size_t k = 0; k < kCrossLags; ++k) {
    const double divisor = scale * static_cast<double>(pairs[k]);
    // The divisor is 0 without pairs or spread, and also for times such as 1, 3, 1, 3, whose
    // squared deviations are all equal. The two kinds alternate, so lag 3 lands at indexes 24 and
    // 25.
    statistics.push_back(divisor > 0 ? before[k] / divisor : 0);
    statistics.push_back(divisor > 0 ? after[k] / divisor : 0);
  }
  return statistics;
}

DependenceTarget::DependenceTarget(const std::vector<std::vector<double>>& data,
                                   const std::vector<std::vector<std::vector<double>>>& replicates)
    : observed_(DependenceStatisticsOf(data)) {
  std::vector<std::vector<double>> values;
  for (const std::vector<std::vector<double>>& replicate : replicates) {
    values.push_back(DependenceStatisticsOf(replicate));
  }
  const std::vector<std::vector<double>> covariance = HartlapCovariance(values);
  // Statistics that no replicate varies (a lag longer than the sessions)
  // say nothing; left in, their zero pivots would end the comparison.
  for (std::size_t i = 0; i < covariance.size(); ++i) {
    if (covariance[i][i] > 0) compared_.push_back(i);
  }
  covariance_.assign(compared_.size(), std::vector<double>(compared_.size()));
  for (std::size_t i = 0; i < compared_.size(); ++i) {
    for (std::size_t j = 0; j < compared_.size(); ++j) {
      // If only statistics 0, 1 and 3 varied, entry [2][1] here would come from [3][1] of the full
      // matrix. Term picks its differences through the same list, which keeps the two aligned.
      covariance_[i][j] = covariance[compared_[i]][compared_[j]];
    }
  }
}

double DependenceTarget::Term(const std::vector<std::vector<double>>& model,
                              double dataPerModel) const {
  const std::vector<double> statistics = DependenceStatisticsOf(model);
  std::vector<double> difference;
  for (const std::size_t i : compared_) difference.push_back(statistics[i] - observed_[i]);
  std::vector<std::vector<double>> covariance = covariance_;
  for (std::vector<double>& row : covariance) {
    // 2000 data times against 20000 model times give a factor of 1.1, which divides the chi-square
    // by 1.1. The scaling works on a copy because covariance_ serves every call.
    for (double& entry : row) entry *= 1 + dataPerModel;
  }
  return ChiSquare(std::move(covariance), difference);
}

}  // namespace inhibition::study
