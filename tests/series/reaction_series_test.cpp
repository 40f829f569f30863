#include "series/reaction_series.h"

#include <gtest/gtest.h>

#include "support/reaction_rig.h"

namespace inhibition {
namespace {

TEST(ClockSeed, IsTheTimeOfDayInMilliseconds) {
  EXPECT_LT(ClockSeed(), 24u * 60 * 60 * 1000);
}

}  // namespace
}  // namespace inhibition
