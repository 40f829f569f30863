/*
 * Checks the title that ApplicationTitle makes from a program's path, one table row per rule or
 * edge case, with the row's name as part of the test's name.
 */
#include "app/application_title.h"

#include <gtest/gtest.h>

#include <string>

namespace inhibition {
namespace {

struct TitleCase {
  const char* name;
  std::string programFile;
  std::string title;
};

class ApplicationTitleTest : public ::testing::TestWithParam<TitleCase> {};

// Without the directory, cut before the first full stop, every letter after
// the first in lower case.
TEST_P(ApplicationTitleTest, DerivesTheTitleFromTheProgramFile) {
  EXPECT_EQ(ApplicationTitle(GetParam().programFile), GetParam().title);
}

// The directory is dropped before the cut: "/a.b/Inhib.v2.bin" becomes "Inhib.v2.bin", then
// "Inhib". The first character keeps its case, and a name that starts with a full stop leaves an
// empty title.
INSTANTIATE_TEST_SUITE_P(
    Cases, ApplicationTitleTest,
    ::testing::Values(TitleCase{"Installed", "/usr/bin/Inhibition", "Inhibition"},
                      TitleCase{"NoDirectory", "inhibition", "inhibition"},
                      TitleCase{"Extension", "/opt/INHIBITION.EXE", "Inhibition"},
                      TitleCase{"FirstFullStop", "/a.b/Inhib.v2.bin", "Inhib"},
                      TitleCase{"SignsAndDigits", "/x/my-Tool_2X", "my-tool_2x"},
                      TitleCase{"FirstCharacterNoLetter", "./9Lives", "9lives"},
                      TitleCase{"StartsWithFullStop", "/home/u/.hidden", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace inhibition
