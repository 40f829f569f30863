// Which changes of the parameters reaction times cannot see. In a W step
// P = u^(a1 / (c1 M)), WTerm = (1 - P)(M - Y) / a1 and Y rises by a1 WTerm;
// in a D step DTerm = -ln(u) / c0 and Y falls by a0 DTerm; a reaction ends
// when its W time reaches A. Writing z = Y / M, a reaction depends on A, c0,
// M / a1, a1 / (c1 M), a0 / M and y0 / M alone: six combinations of seven
// parameters, and the one direction that keeps all six is a1, a0, M and y0
// times one factor. Scaling time by s, (A, c1, c0, M, y0) -> (s A, c1 / s,
// c0 / s, s M, s y0), keeps a1 / (c1 M), multiplies M / a1 and divides c0
// and a0 / M by s: every reaction time is s times as long, which data in
// seconds tell apart. With a power of two as the factor every product and
// quotient is rounded as before, so both hold bit for bit.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "study/engine/simulated_sessions.h"
#include "study/fit/fit_objective.h"
#include "study/fit/fit_space.h"

namespace inhibition::study {
namespace {

struct Texts {
  std::string A, a1, a0, c1, c0, M, y0;
};

std::vector<std::vector<double>> Simulated(const Texts& given) {
  ParameterTexts texts;
  const std::string* values[] = {&given.A,  &given.a1, &given.a0, &given.c1,
                                 &given.c0, &given.M,  &given.y0};
  for (const ParameterId id : kParameterOrder) {
    texts.Set(id, *values[static_cast<int>(id)]);
  }
  const std::vector<std::int64_t> lengths = {300, 200};
  const SimulatedTimes simulated = SimulateSessions(texts, lengths, {.seed = 20240611, .jobs = 2});
  EXPECT_FALSE(simulated.failure);
  return simulated.sessions;
}

const Texts kStart = {"5", "1.3", "0.7", "0.45", "0.55", "10", "4"};

TEST(FitInvariance, ScalingA1A0MAndY0TogetherLeavesEveryReactionTime) {
  const Texts scaled = {"5", "10.4", "5.6", "0.45", "0.55", "80", "32"};  // by 8
  const auto times = Simulated(kStart);
  ASSERT_EQ(times.size(), 2u);
  EXPECT_EQ(Simulated(scaled), times);
  const Texts halved = {"5", "0.65", "0.35", "0.45", "0.55", "5", "2"};
  EXPECT_EQ(Simulated(halved), times);
}

TEST(FitInvariance, ScalingTimeMultipliesEveryReactionTime) {
  const Texts slower = {"20", "1.3", "0.7", "0.1125", "0.1375", "40", "16"};  // by 4
  const auto times = Simulated(kStart);
  auto expected = times;
  for (auto& session : expected) {
    for (double& time : session) time *= 4;
  }
  EXPECT_EQ(Simulated(slower), expected);
}

TEST(FitInvariance, ChangingOneOfTheScaledFourAloneChangesTheTimes) {
  const auto times = Simulated(kStart);
  EXPECT_NE(Simulated({"5", "2.6", "0.7", "0.45", "0.55", "10", "4"}), times);
  EXPECT_NE(Simulated({"5", "1.3", "1.4", "0.45", "0.55", "10", "4"}), times);
  EXPECT_NE(Simulated({"5", "1.3", "0.7", "0.45", "0.55", "20", "4"}), times);
  EXPECT_NE(Simulated({"5", "1.3", "0.7", "0.45", "0.55", "10", "8"}), times);
}

TEST(FitInvariance, AtMostThreeOfTheScaledFourMayBeFree) {
  EXPECT_NO_THROW(ParseFreeParameters("a1,a0,M,A,c1,c0"));
  EXPECT_NO_THROW(ParseFreeParameters("a1,a0,y0"));
  EXPECT_THROW(ParseFreeParameters("a1,a0,M,y0"), FitSpaceError);
  EXPECT_THROW(ParseFreeParameters("y0,A,a1,a0,c1,c0,M"), FitSpaceError);
}

}  // namespace
}  // namespace inhibition::study
