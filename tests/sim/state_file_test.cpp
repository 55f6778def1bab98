// The saved-parameters file and the register dump.
#include "sim/state_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace k9t::sim {
namespace {

// Multiplying by 611, an odd number, gives each register after the first a nonzero value (index 8
// gets 4888), so a register lost on the way cannot pass for a match with a zeroed state.
SavedState Sample() {
  SavedState s;
  for (std::size_t i = 0; i < s.registers.size(); ++i) {
    s.registers[i] = static_cast<std::uint16_t>(i * 611);
  }
  // Replaces the one zero the formula yields and covers the top of the 16-bit range.
  s.registers[0] = 65535;
  s.steps[0][0] = 1;
  s.steps[23][16] = 65535;
  s.steps[11][5] = 4242;
  return s;
}

TEST(StateFileTest, FormatThenParseGivesTheSameState) {
  const SavedState original = Sample();
  SavedState parsed;  // all zero: every value must come from the text
  std::string error;
  ASSERT_TRUE(ParseState(FormatState(original), &parsed, &error)) << error;
  EXPECT_EQ(parsed, original);
}

// ParseState writes over the state it is given, so the caller's values act as defaults. The text
// mixes CRLF, a blank line and a bare LF.
TEST(StateFileTest, ValuesLeftOutKeepTheBase) {
  SavedState base = Sample();
  std::string error;
  ASSERT_TRUE(
      ParseState("# k9t-sim saved parameters v1\r\n40009=7\r\n\r\nstep2.40103=9\n", &base, &error))
      << error;
  // Index is number minus 40001, so 40009 lands at 8, where 4888 stood; step2 likewise lands in
  // row 1.
  EXPECT_EQ(base.registers[8], 7);
  EXPECT_EQ(base.steps[1][static_cast<std::size_t>(StepRegisterIndex(40103))], 9);
  EXPECT_EQ(base.registers[1], Sample().registers[1]);
}

TEST(StateFileTest, BadTextIsRejectedAndLeavesTheStateAlone) {
  const char* header = "# k9t-sim saved parameters v1\n";
  // Values just outside 0 to 65535, registers either side of 40001 to 40107, steps either side of
  // 1 to 24, a register that steps do not hold, and malformed lines.
  const std::string bodies[] = {
      "40009=-1\n",      "40009=65536\n", "40009=1x\n",      "40009=\n",         "=5\n",
      "40000=1\n",       "40108=1\n",     "step0.40027=1\n", "step25.40027=1\n", "step1.40026=1\n",
      "stepx.40027=1\n", "step1=1\n",     "hello\n",
  };
  for (const std::string& body : bodies) {
    SavedState state = Sample();
    std::string error;
    EXPECT_FALSE(ParseState(header + body, &state, &error)) << body;
    EXPECT_NE(error.find("line 2"), std::string::npos) << body << ": " << error;
    EXPECT_EQ(state, Sample()) << body;
  }
  SavedState state;
  std::string error;
  EXPECT_FALSE(ParseState("40009=1\n", &state, &error)) << "a file without the header";
}

class StateFileDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the X's in place, so it needs a writable buffer.
    std::string pattern = (std::filesystem::temp_directory_path() / "k9t-state-XXXXXX").string();
    dir = ::mkdtemp(pattern.data());
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string dir;
};

TEST_F(StateFileDirTest, SaveLoadAndMissing) {
  const std::string path = dir + "/state";
  SavedState loaded;
  std::string error;
  EXPECT_EQ(LoadStateFile(path, &loaded, &error), LoadResult::Missing);
  ASSERT_TRUE(SaveStateFile(path, Sample(), &error)) << error;
  EXPECT_EQ(LoadStateFile(path, &loaded, &error), LoadResult::Loaded) << error;
  EXPECT_EQ(loaded, Sample());

  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // load.
  std::ofstream(path) << "# k9t-sim saved parameters v1\n40001=oops\n";
  EXPECT_EQ(LoadStateFile(path, &loaded, &error), LoadResult::Corrupt);
  EXPECT_NE(error.find(path), std::string::npos) << error;
}

TEST_F(StateFileDirTest, AtomicWriteReplacesAndLeavesNoTemporaryFile) {
  const std::string path = dir + "/dump";
  std::string error;
  ASSERT_TRUE(WriteFileAtomically(path, "one\n", false, &error)) << error;
  ASSERT_TRUE(WriteFileAtomically(path, "two\n", false, &error)) << error;
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "two\n");
  // The default-constructed iterator marks the end; a leftover temporary file would make the count
  // 2.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
  EXPECT_FALSE(WriteFileAtomically(dir + "/no/such/dir", "x", false, &error));
}

TEST(DumpFormatTest, ListsEveryServedRegisterByNumber) {
  Registers regs{};
  regs[0] = 180;
  regs[106] = 7;
  const std::string text = FormatRegisters(regs);
  EXPECT_TRUE(text.starts_with("40001=180\n40002=0\n"));
  EXPECT_TRUE(text.ends_with("40106=0\n40107=7\n"));
  // One newline per register catches a gap or repeat in the middle, which the checks on both ends
  // would miss.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), kServedRegisters);
}

}  // namespace
}  // namespace k9t::sim
