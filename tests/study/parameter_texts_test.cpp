#include "study/common/parameter_texts.h"

#include <gtest/gtest.h>

#include <utility>

namespace inhibition::study {
namespace {

// A check skips texts of a revision that passed before: texts that differ
// must never share one.
TEST(ParameterTexts, ShareARevisionOnlyWithTheirCopies) {
  ParameterTexts texts;
  const ParameterTexts other;
  EXPECT_NE(texts.Revision(), kUnknownRevision);
  EXPECT_NE(texts.Revision(), other.Revision());
  ParameterTexts copy = texts;
  EXPECT_EQ(copy.Revision(), texts.Revision());
  texts.Set(ParameterId::M, "20");
  EXPECT_NE(texts.Revision(), copy.Revision());
  const ParameterTexts taken = std::move(texts);  // copies: texts keeps texts and revision
  EXPECT_EQ(taken.Revision(), texts.Revision());
  EXPECT_EQ(texts.Text(ParameterId::M), "20");
  copy = taken;
  EXPECT_EQ(copy.Revision(), taken.Revision());
  EXPECT_EQ(copy.Text(ParameterId::M), "20");
}

}  // namespace
}  // namespace inhibition::study
