// Every request chain a screen keeps as a table: no state claimed twice,
// and every state a reply leads to is either another row or one of the
// screen's idle states.
#include "screens/request_chain.h"

#include <gtest/gtest.h>

#include "screens/manual/manual_debug_design.h"
#include "screens/motor_params/motor_params_design.h"

namespace k9t {
namespace {

std::string Joined(const std::vector<std::string>& problems) {
  std::string s;
  for (const std::string& p : problems) s += p + "; ";
  return s;
}

TEST(RequestChains, EveryScreensChainsAreSound) {
  struct Case {
    const char* what;
    std::vector<std::string> problems;
  };
  const Case cases[] = {
      {"Form2 read-back", ChainProblems(Form2Design().readBack, {201})},
      {"Form2 download", ChainProblems(Form2Design().download, {105})},
      {"Form6 read-back", ChainProblems(Form6Design().readBack, {205})},
      {"Form6 download", ChainProblems(Form6Design().download, {106})},
      {"Form3 read-back", ChainProblems(Form3Design().readBack, {2})},
      {"Form3 download", ChainProblems(Form3Design().download, {102})},
      {"Form7 read-back", ChainProblems(Form7Design().readBack, {1})},
      {"Form7 download", ChainProblems(Form7Design().download, {101})},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(c.problems.empty()) << c.what << ": " << Joined(c.problems);
}

TEST(RequestChains, TheCheckFindsAStateTwiceAndALooseEnd) {
  const std::vector<ChainRow> chain = {
      {0, reg::DeviceId, 1, 1, 1}, {1, reg::DeviceId, 1, 2, 7}, {1, reg::DeviceId, 1, 3, 100}};
  const auto problems = ChainProblems(chain, {100});
  ASSERT_EQ(problems.size(), 2u) << Joined(problems);
  EXPECT_EQ(problems[0], "state 1 twice");
  EXPECT_EQ(problems[1], "state 1 leads to 7, which nothing handles");
}

}  // namespace
}  // namespace k9t
