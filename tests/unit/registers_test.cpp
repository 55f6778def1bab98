// The register and coil map: numbers, wire addresses, pairs, and that it
// holds exactly the controller's registers.
#include "link/protocol/registers.h"

#include <gtest/gtest.h>

#include <set>

namespace k9t {
namespace {

// The wire address counts from zero: 0 and 106 are the two ends of the register block, matching
// numbers 40001 to 40107, and coils start at 0 too.
TEST(Registers, WireAddresses) {
  EXPECT_EQ(reg::DeviceId.wire(), 16);
  EXPECT_EQ(reg::RunMode2.wire(), 106);
  EXPECT_EQ(reg::StepAngle1.wire(), 0);
  EXPECT_EQ(reg::RunDistance2Low.wire(), 87);
  EXPECT_EQ(coil::SaveParameters.wire(), 0);
  EXPECT_EQ(coil::MechZero1.wire(), 9);
  EXPECT_EQ(coil::InitialiseParameters.wire(), 36);
}

// The wire checks keep numbers outside the block from slipping past the loop at the end, which
// looks no further than 40107.
TEST(Registers, ExactlyTheControllersRegisters) {
  std::set<int> numbers;
  for (const HoldingRegister& r : reg::All) {
    EXPECT_TRUE(numbers.insert(r.number).second) << r.number << " listed twice";
    EXPECT_GE(r.wire(), 0);
    EXPECT_LT(r.wire(), kServedRegisters);
  }
  // Inside the served block only these are not the controller's.
  std::set<int> unused = {40014, 40041, 40106};
  for (int n = 40052; n <= 40055; ++n) unused.insert(n);
  for (int n = 40059; n <= 40073; ++n) unused.insert(n);
  // Both counts are 0 or 1, so unequal means a number is either in the map or in the gaps, never
  // both or neither. Adding 40014 to the map would give 1 and 1 and fail. The 22 gaps leave 85
  // registers.
  for (int n = 40001; n <= 40107; ++n) EXPECT_NE(numbers.count(n), unused.count(n)) << n;
}

TEST(Registers, PairsAreLowThenHighWithTheSameEncoding) {
  for (std::size_t i = 0; i < reg::All.size(); ++i) {
    const HoldingRegister& r = reg::All[i];
    if (r.kind == RegKind::PairHigh) {
      // ASSERT ends the test here, since i - 1 on an unsigned zero would index far outside the
      // array.
      ASSERT_GT(i, 0u);
      const HoldingRegister& low = reg::All[i - 1];
      EXPECT_EQ(low.kind, RegKind::PairLow) << r.number;
      EXPECT_EQ(low.number + 1, r.number);
      EXPECT_EQ(low.unit, r.unit);
      EXPECT_EQ(low.isSigned, r.isSigned);
    }
    // The reverse check catches a low half whose high half is missing, which the check above never
    // visits.
    if (r.kind == RegKind::PairLow) {
      ASSERT_LT(i + 1, reg::All.size());
      EXPECT_EQ(reg::All[i + 1].kind, RegKind::PairHigh) << r.number;
    }
  }
  EXPECT_TRUE(reg::Coordinate1Low.isSigned);
  EXPECT_TRUE(reg::Coordinate2Low.isSigned);
  EXPECT_FALSE(reg::RunCountLow.isSigned);
  EXPECT_EQ(reg::Pitch1Low.unit, RegUnit::Hundredths);
  EXPECT_EQ(reg::BaudLow.unit, RegUnit::Plain);
}

TEST(Coils, ExactlyTheControllersCoils) {
  std::set<int> numbers;
  for (const Coil& c : coil::All) {
    EXPECT_TRUE(numbers.insert(c.number).second) << c.number;
    EXPECT_LT(c.wire(), kServedCoils);
  }
  // Coils 1 to 27 and 37 must be there, 28 to 36 must not.
  for (int n = 1; n <= 37; ++n) EXPECT_EQ(numbers.count(n), n <= 27 || n == 37 ? 1u : 0u) << n;
}

}  // namespace
}  // namespace k9t
