// The listener's frame finder and pairing: frames cut by CRC and shape in
// any pieces, a single write's echo told from its request by order, a
// request left unanswered, a broadcast, a broken frame and noise between
// frames, a frame left unfinished by a pause; and random traffic in random
// pieces with noise between the exchanges, every pair found and none invented.
#include <gtest/gtest.h>

#include <QList>
#include <random>

#include "link/rtu/bus_listener.h"
#include "tests/support/frames.h"

namespace k9t {
namespace {

using testing::Hex;
using testing::WithCrc;

struct Heard {
  QList<HeardEvent> events;
  QList<QByteArray> requests;
  BusListener listener{20'000'000};
  Heard() {
    listener.onEvent = [this](const HeardEvent& e) {
      // Each request is told as it is heard, and again with its outcome.
      if (e.kind == HeardEvent::Kind::Request)
        requests << e.request.bytes;
      else
        events << e;
    };
  }
  // The bytes in pieces of `piece`, 1 ms apart (within the gap).
  void Feed(const QByteArray& bytes, int piece = 1) {
    for (qsizetype i = 0; i < bytes.size(); i += piece) {
      now += 1'000'000;
      listener.Feed(bytes.mid(i, piece), now);
    }
  }
  void Pause() {
    now += 100'000'000;
    listener.Idle(now);
  }
  QList<HeardEvent::Kind> Kinds() const {
    QList<HeardEvent::Kind> k;
    for (const auto& e : events) k << e.kind;
    return k;
  }
  qint64 now = 0;
};

QByteArray Bytes(std::initializer_list<int> bytes) {
  QByteArray b;
  for (int v : bytes) b.append(static_cast<char>(v));
  return b;
}

const QByteArray kRead = WithCrc(Hex("010300000002"));
const QByteArray kReadReply = WithCrc(Hex("01030400b40008"));
const QByteArray kWrite = WithCrc(Hex("010600100007"));
const QByteArray kWrite2 = WithCrc(Hex("010600110008"));
const QByteArray kCoil = WithCrc(Hex("01050002ff00"));
const QByteArray kMulti = WithCrc(Hex("011000200002040001000a"));
const QByteArray kMultiReply = WithCrc(Hex("011000200002"));
const QByteArray kRefused = WithCrc(Hex("018302"));
const QByteArray kBroadcast = WithCrc(Hex("000500030000"));

using K = HeardEvent::Kind;

TEST(BusListener, CutsAndPairsEachShapeInAnyPieces) {
  const struct {
    const char* name;
    QList<QByteArray> frames;
    QList<K> kinds;
    quint64 missing, crcErrors;
  } cases[] = {
      {"read", {kRead, kReadReply}, {K::Pair}, 0, 0},
      {"single write and its echo", {kWrite, kWrite, kCoil, kCoil}, {K::Pair, K::Pair}, 0, 0},
      {"multiple write", {kMulti, kMultiReply}, {K::Pair}, 0, 0},
      {"refused", {kRead, kRefused}, {K::Pair}, 0, 0},
      {"a read unanswered", {kRead, kWrite, kWrite}, {K::Unanswered, K::Pair}, 1, 0},
      {"a write unanswered: its repeat is a new request",
       {kWrite, kRead, kReadReply}, {K::Unanswered, K::Pair}, 1, 0},
      {"a write unanswered, then another", {kWrite, kWrite2, kWrite2}, {K::Unanswered, K::Pair}, 1, 0},
      {"broadcast", {kBroadcast, kRead, kReadReply}, {K::Broadcast, K::Pair}, 0, 0},
      {"a reply without request", {kReadReply, kRead, kReadReply}, {K::LoneReply, K::Pair}, 0, 0},
      {"noise between", {kRead, Hex("ffff"), kReadReply, Hex("fe"), kWrite, kWrite},
       {K::Noise, K::Pair, K::Noise, K::Pair}, 0, 0},
  };
  for (const auto& c : cases) {
    for (int piece : {1, 3, 64}) {
      SCOPED_TRACE(std::string(c.name) + " in pieces of " + std::to_string(piece));
      Heard h;
      QByteArray all;
      for (const QByteArray& f : c.frames) all += f;
      h.Feed(all, piece);
      h.listener.Finish(h.now);
      EXPECT_EQ(h.Kinds(), c.kinds);
      EXPECT_EQ(h.listener.figures().missing, c.missing);
      EXPECT_EQ(h.listener.figures().crcErrors, c.crcErrors);
      for (const HeardEvent& e : h.events) EXPECT_FALSE(e.misfit);
    }
  }
}

TEST(BusListener, ABrokenFrameIsACrcErrorAndItsRequestGoesUnanswered) {
  Heard h;
  QByteArray broken = kReadReply;
  broken[4] = static_cast<char>(broken[4] ^ 0x10);
  h.Feed(kRead + broken + kWrite + kWrite);
  h.listener.Finish(h.now);
  EXPECT_EQ(h.Kinds(), (QList<K>{K::Noise, K::Unanswered, K::Pair}));
  EXPECT_EQ(h.events[0].reply.bytes, broken);
  EXPECT_EQ(h.listener.figures().crcErrors, 1u);
  EXPECT_EQ(h.listener.figures().missing, 1u);
}

TEST(BusListener, AFrameLeftUnfinishedByAPauseIsGivenUp) {
  Heard h;
  h.Feed(kRead + kReadReply.left(5));
  h.Pause();
  h.Feed(kRead + kReadReply);
  h.listener.Finish(h.now);
  EXPECT_EQ(h.Kinds(), (QList<K>{K::Noise, K::Unanswered, K::Pair}));
  EXPECT_EQ(h.events[0].reply.bytes, kReadReply.left(5));
}

TEST(BusListener, ARequestUnansweredPastTheReplysWaitIsToldSoAtOnce) {
  BusListener listener(20'000'000, 500'000'000);
  QList<K> kinds;
  listener.onEvent = [&](const HeardEvent& e) { kinds << e.kind; };
  listener.Feed(kRead, 0);
  listener.Idle(400'000'000);
  EXPECT_EQ(kinds, QList<K>{K::Request});
  listener.Idle(600'000'000);
  EXPECT_EQ(kinds, (QList<K>{K::Request, K::Unanswered}));
  EXPECT_EQ(listener.figures().missing, 1u);
  // Its reply, later still, is a reply to nothing heard.
  listener.Feed(kReadReply, 700'000'000);
  EXPECT_EQ(kinds.back(), K::LoneReply);
}

// Noise without end and without a pause: told in pieces of at most a
// frame's length, and a frame after it is found all the same.
TEST(BusListener, NoiseWithoutEndIsToldInBoundedPieces) {
  Heard h;
  h.Feed(QByteArray(5000, char(0xFF)), 100);
  h.Feed(kRead + kReadReply, 100);
  ASSERT_FALSE(h.events.isEmpty());
  qsizetype noise = 0;
  for (const HeardEvent& e : h.events.mid(0, h.events.size() - 1)) {
    EXPECT_EQ(e.kind, K::Noise);
    EXPECT_LE(e.reply.bytes.size(), 256);
    noise += e.reply.bytes.size();
  }
  EXPECT_EQ(noise, 5000);
  EXPECT_EQ(h.events.back().kind, K::Pair);
}

TEST(BusListener, AReplyOfAnotherShapeIsPairedAndToldAMisfit) {
  Heard h;
  h.Feed(kRead + WithCrc(Hex("010302") + Hex("0001")));
  EXPECT_EQ(h.Kinds(), (QList<K>{K::Pair}));
  EXPECT_TRUE(h.events[0].misfit);
}

// Random traffic of a master and a controller: reads of 1 to 40 registers,
// single and multiple writes, refusals, lost replies, broadcasts; noise
// (bytes no frame begins with) between exchanges; all in random pieces.
TEST(BusListener, RandomTrafficInRandomPiecesIsPairedAsItWent) {
  std::mt19937 random(44);
  for (int run = 0; run < 50; ++run) {
    SCOPED_TRACE(run);
    QByteArray all;
    QList<QPair<QByteArray, QByteArray>> truth;
    int missing = 0;
    for (int i = 0; i < 60; ++i) {
      const int slave = 1 + static_cast<int>(random() % 247);
      const int kind = static_cast<int>(random() % 6);
      QByteArray request, reply;
      const auto byte = [&] { return static_cast<int>(random() & 0xFF); };
      if (kind <= 1) {
        const int n = 1 + static_cast<int>(random() % 40);
        request = WithCrc(Bytes({slave, 3, byte(), byte(), 0, n}));
        QByteArray r = Bytes({slave, 3, 2 * n});
        for (int k = 0; k < 2 * n; ++k) r.append(static_cast<char>(byte()));
        reply = WithCrc(r);
      } else if (kind == 2) {
        request = WithCrc(Bytes({slave, 6, byte(), byte(), byte(), byte()}));
        reply = request;
      } else if (kind == 3) {
        const int n = 1 + static_cast<int>(random() % 10);
        QByteArray r = Bytes({slave, 0x10, 0, byte(), 0, n, 2 * n});
        for (int k = 0; k < 2 * n; ++k) r.append(static_cast<char>(byte()));
        request = WithCrc(r);
        reply = WithCrc(r.left(6));
      } else if (kind == 4) {
        request = WithCrc(Bytes({slave, 5, 0, byte(), 0xFF, 0}));
        reply = WithCrc(Bytes({slave, 0x85, 1 + static_cast<int>(random() % 4)}));
      } else {
        request = WithCrc(Bytes({slave, 3, 0, byte(), 0, 2}));
        ++missing;  // lost
      }
      all += request + reply;
      if (!reply.isEmpty()) truth.append({request, reply});
      if (random() % 4 == 0) all += QByteArray(1 + static_cast<int>(random() % 5), 0xFF);
    }
    Heard h;
    for (qsizetype i = 0; i < all.size();) {
      const int piece = 1 + static_cast<int>(random() % 30);
      h.Feed(all.mid(i, piece), piece);
      i += piece;
    }
    h.listener.Finish(h.now);
    QList<QPair<QByteArray, QByteArray>> pairs;
    for (const HeardEvent& e : h.events)
      if (e.kind == K::Pair) pairs.append({e.request.bytes, e.reply.bytes});
    EXPECT_EQ(pairs, truth);
    EXPECT_EQ(h.requests.size(), truth.size() + missing);
    EXPECT_EQ(h.listener.figures().missing, static_cast<quint64>(missing));
    EXPECT_EQ(h.listener.figures().crcErrors, 0u);
  }
}

}  // namespace
}  // namespace k9t
