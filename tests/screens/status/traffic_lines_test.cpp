// The tap's entries folded into frames: the pieces a frame came in, the
// largest gap between them, and bytes that made no frame on their own only
// once no frame can take them.
#include "screens/status/traffic_lines.h"

#include <gtest/gtest.h>

namespace k9t {
namespace {

TrafficEntry Entry(TrafficKind kind, const char* hex, qint64 ms, int screen = 2) {
  static quint64 number = 0;
  return {++number, 1'000'000 + ms, ms * 1'000'000, screen, kind, QByteArray::fromHex(hex), {}};
}

struct Line {
  TrafficKind kind;
  const char* hex;
  int pieces;
  qint64 gapMs;
};

TEST(TrafficFolder, FramesTakeThePiecesTheyCameIn) {
  using K = TrafficKind;
  struct Case {
    const char* what;
    std::vector<TrafficEntry> entries;
    std::vector<Line> lines;
  };
  const Case cases[] = {
      {"seven pieces, one reply",
       {Entry(K::Written, "010300100001", 0), Entry(K::Received, "01", 10),
        Entry(K::Received, "03", 11), Entry(K::Received, "02", 13), Entry(K::Received, "00", 14),
        Entry(K::Received, "01", 14), Entry(K::Received, "79", 18), Entry(K::Received, "84", 19),
        Entry(K::Accepted, "01030200017984", 19)},
       {{K::Written, "010300100001", 0, 0}, {K::Accepted, "01030200017984", 7, 4}}},
      {"two frames in one piece and the next",
       {Entry(K::Received, "0103020001798401", 0), Entry(K::Accepted, "01030200017984", 0),
        Entry(K::Received, "030200017984", 2), Entry(K::Stale, "01030200017984", 2)},
       {{K::Accepted, "01030200017984", 1, 0}, {K::Stale, "01030200017984", 2, 2}}},
      {"a stray byte dropped, then the frame",
       {Entry(K::Received, "FF0103", 0), Entry(K::Received, "0200017984", 1),
        Entry(K::Dropped, "FF", 1), Entry(K::Accepted, "01030200017984", 1)},
       {{K::Dropped, "FF", 1, 0}, {K::Accepted, "01030200017984", 2, 1}}},
      {"bytes the link let go of (a new port) before the next frame",
       {Entry(K::Received, "0103", 0), Entry(K::Received, "01030200017984", 50),
        Entry(K::Accepted, "01030200017984", 50)},
       {{K::Received, "0103", 1, 0}, {K::Accepted, "01030200017984", 1, 0}}},
      {"the start of a frame cut inside a piece",
       {Entry(K::Received, "0201030200017984", 0), Entry(K::Accepted, "01030200017984", 0)},
       {{K::Received, "02", 1, 0}, {K::Accepted, "01030200017984", 1, 0}}},
      {"a frame not among the pieces leaves them waiting",
       {Entry(K::Received, "0103", 0), Entry(K::BadCrc, "01030200017900", 1)},
       {{K::BadCrc, "01030200017900", 0, 0}}},
      {"another screen: what the last one left made no frame",
       {Entry(K::Received, "0103", 0), Entry(K::Received, "02", 3),
        Entry(K::Written, "010300100001", 5, 3)},
       {{K::Received, "010302", 2, 3}, {K::Written, "010300100001", 0, 0}}},
      {"words of a command take no pieces",
       {Entry(K::Received, "01", 0), Entry(K::Notice, "", 1)},
       {{K::Notice, "", 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TrafficFolder folder;
    std::vector<TrafficLine> out;
    for (const TrafficEntry& e : c.entries) folder.Take(e, &out);
    ASSERT_EQ(out.size(), c.lines.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(out[i].entry.kind, c.lines[i].kind);
      EXPECT_EQ(out[i].entry.bytes.toHex().toStdString(),
                QByteArray::fromHex(c.lines[i].hex).toHex().toStdString());
      EXPECT_EQ(out[i].pieces, c.lines[i].pieces);
      EXPECT_EQ(out[i].largestGapNs, c.lines[i].gapMs * 1'000'000);
    }
  }
}

TEST(TrafficFolder, AFrameKeepsTheNetworkHeaderItsBytesCameWith) {
  TrafficFolder folder;
  std::vector<TrafficLine> out;
  TrafficEntry piece = Entry(TrafficKind::Received, "01030200017984", 0);
  piece.header = QByteArray::fromHex("000100000005");
  folder.Take(piece, &out);
  folder.Take(Entry(TrafficKind::Accepted, "01030200017984", 0), &out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].entry.header, piece.header);
  EXPECT_EQ(out[0].pieces, 1);
}

TEST(TrafficFolder, PiecesNoFrameTookComeOutOnceTheNewestHasWaited) {
  TrafficFolder folder;
  std::vector<TrafficLine> out;
  folder.Take(Entry(TrafficKind::Received, "0103", 0), &out);
  folder.Take(Entry(TrafficKind::Received, "02", 1500), &out);
  // The first piece is old, but the newest may still start a frame.
  folder.Expire(1'000'000 + TrafficFolder::kPieceWaitMs + 100, &out);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(folder.waiting());
  folder.Expire(1'000'000 + 1500 + TrafficFolder::kPieceWaitMs, &out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].entry.kind, TrafficKind::Received);
  EXPECT_EQ(out[0].entry.bytes, QByteArray::fromHex("010302"));
  EXPECT_EQ(out[0].pieces, 2);
  EXPECT_EQ(out[0].largestGapNs, 1500 * 1'000'000LL);
  EXPECT_FALSE(folder.waiting());
}


// A flood of bytes that make no frame: what waits stays bounded, and is
// looked through once; the lines it makes keep a line's worth of bytes and
// count the rest; a frame after it is still folded with its pieces.
TEST(TrafficFolder, AFloodStaysBoundedAndAFrameAfterItStillFolds) {
  TrafficFolder folder;
  std::vector<TrafficLine> out;
  QByteArray garbage(64 * 1024, '\xEE');
  qint64 total = 0;
  for (int i = 0; i < 1000; ++i) {
    TrafficEntry e = Entry(TrafficKind::Received, "", i);
    e.bytes = garbage;
    folder.Take(e, &out);
    total += garbage.size();
    ASSERT_LE(folder.waitingBytes(), TrafficFolder::kWaitingBound);
  }
  qint64 counted = 0;
  for (const TrafficLine& l : out) {
    EXPECT_EQ(l.entry.kind, TrafficKind::Received);
    EXPECT_LE(l.entry.bytes.size(), kLineBytes);
    counted += l.byteCount();
  }
  EXPECT_EQ(counted + folder.waitingBytes(), total);
  // The finder dropped the garbage it still held, then found a frame.
  out.clear();
  TrafficEntry dropped = Entry(TrafficKind::Dropped, "", 2000);
  dropped.bytes = QByteArray(TrafficFolder::kWaitingBound, '\xEE');
  folder.Take(dropped, &out);
  folder.Take(Entry(TrafficKind::Received, "0103", 2000), &out);
  folder.Take(Entry(TrafficKind::Received, "0200017984", 2001), &out);
  folder.Take(Entry(TrafficKind::Accepted, "01030200017984", 2001), &out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].entry.kind, TrafficKind::Dropped);
  EXPECT_EQ(out[0].byteCount(), TrafficFolder::kWaitingBound);
  EXPECT_EQ(out[0].pieces, 1);
  EXPECT_LE(out[0].entry.bytes.size(), kLineBytes);
  EXPECT_EQ(out[1].entry.kind, TrafficKind::Accepted);
  EXPECT_EQ(out[1].pieces, 2);
  EXPECT_FALSE(folder.waiting());
}

// The tap keeps no more bytes than its budget, whatever the pieces weigh;
// its entries stay numbered without a gap.
TEST(Tap, AFloodOfLargePiecesStaysWithinTheByteBudget) {
  Traffic tap;
  const QByteArray piece(64 * 1024, '\xEE');
  for (int i = 0; i < 1000; ++i) {
    tap.Note(1, TrafficKind::Received, piece, i);
    ASSERT_LE(tap.bytesHeld(), Traffic::kByteBudget);
  }
  EXPECT_LT(tap.entries().size(), 1000u);
  EXPECT_EQ(tap.entries().back().number, 1000u);
  EXPECT_EQ(tap.entries().back().number - tap.entries().front().number + 1, tap.entries().size());
  // Frames of a busy line fill the ring to its capacity, as before.
  Traffic frames;
  for (int i = 0; i < 30000; ++i) frames.Note(1, TrafficKind::Written, QByteArray(8, '\x01'), i);
  EXPECT_EQ(frames.entries().size(), Traffic::kDefaultCapacity);
}

}  // namespace
}  // namespace k9t
