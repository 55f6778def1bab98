// The program-wide tap: what every screen's line wrote, received and
// decided, counted across screen changes and kept in a bounded ring.
#include "link/traffic.h"

#include <gtest/gtest.h>

#include "link/comm_control.h"
#include "tests/support/probe_form.h"
#include "tests/support/screen_rig.h"

namespace k9t {
namespace {

using testing::Hex;
using testing::PairReply;
using testing::ProbeForm;
using testing::ReadReply;
using testing::ReadRequest;
using testing::ScreenRig;
using testing::SetUpProbeForms;
using testing::ShowProbe;

class Tap : public ::testing::Test, public ScreenRig {
 protected:
  Tap() { SetUpProbeForms(host, link); }
  const TrafficFigures& figures() { return host.Tap()->figures(); }
  std::vector<TrafficKind> kinds() {
    std::vector<TrafficKind> k;
    for (const TrafficEntry& e : host.Tap()->entries()) k.push_back(e.kind);
    return k;
  }
};

TEST_F(Tap, EveryFrameAndVerdictIsNotedInOrderWithItsScreen) {
  ProbeForm& form = ShowProbe(host, link, 2);
  Tick(form);
  Tick(form);  // the probe twice
  QByteArray bad = ReadReply({1});
  bad[bad.size() - 1] = static_cast<char>(bad.back() ^ 0x55);
  line().deliver(bad);             // a bad CRC
  line().deliver(ReadReply({1}));  // the first copy's answer
  Tick(form);                      // the target read
  line().deliver(ReadReply({1}));  // the second probe's answer: stale
  line().deliver(PairReply(3000, 0));
  using K = TrafficKind;
  const std::vector<K> expected = {K::Written,  K::Written,  K::Received, K::BadCrc,
                                   K::Received, K::Accepted, K::Written,  K::Received,
                                   K::Stale,    K::Received, K::Accepted};
  EXPECT_EQ(kinds(), expected);
  EXPECT_EQ(figures().written, 3u);
  EXPECT_EQ(figures().accepted, 2u);
  EXPECT_EQ(figures().stale, 1u);
  EXPECT_EQ(figures().badCrc, 1u);
  EXPECT_EQ(host.Tap()->entries().front().screen, 2);
  EXPECT_EQ(host.Tap()->entries().front().bytes, ReadRequest(40017, 1));
  EXPECT_GE(figures().lastResponseMs, 0.0);
}

TEST_F(Tap, FiguresGoOnAcrossScreensAndAFailedWriteIsCounted) {
  ProbeForm& first = ShowProbe(host, link, 2);
  Tick(first);
  line().deliver(ReadReply({1}));
  ProbeForm& second = ShowProbe(host, link, 3);
  Settle();
  line().refuseWrites(true);
  Tick(second);
  EXPECT_EQ(figures().written, 1u);
  EXPECT_EQ(figures().writeFailed, 1u);
  EXPECT_EQ(figures().accepted, 1u);
  EXPECT_EQ(host.Tap()->entries().back().kind, TrafficKind::WriteFailed);
  EXPECT_EQ(host.Tap()->entries().back().screen, 3);
  EXPECT_EQ(second.MSComm1.Figures().writeFailed, 1u);
}

TEST(TrafficRing, KeepsTheNewestEntriesAndNumbersThemOverTheRun) {
  Traffic t(3);
  for (int i = 0; i < 5; ++i) t.Note(1, TrafficKind::Written, QByteArray(1, char(i)), i);
  ASSERT_EQ(t.entries().size(), 3u);
  EXPECT_EQ(t.entries().front().number, 3u);
  EXPECT_EQ(t.entries().front().bytes, QByteArray(1, char(2)));
  EXPECT_EQ(t.figures().written, 5u);  // the figures count everything
}

TEST(TrafficRing, KeepsOnlyTheBytesOfAPieceNotTheCapacityItWasReadInto) {
  // A piece read from the port can come in an array sized for the whole
  // read buffer; kept as it is, 20,000 entries would hold megabytes each.
  QByteArray piece;
  piece.reserve(65536);
  piece.append("\x01\x03\x02", 3);
  Traffic t;
  t.Note(1, TrafficKind::Received, piece, 0);
  EXPECT_EQ(t.entries().back().bytes, piece);
  EXPECT_LT(t.entries().back().bytes.capacity(), 1024);
}

}  // namespace
}  // namespace k9t
