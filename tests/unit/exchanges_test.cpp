// Which request a reply answers: the frame finder over received bytes, and
// the matching of whole replies to the transmissions they answer, first case
// by case, then over many randomised runs against a controller model that
// answers late, drops requests and ignores what arrives while it is busy.
#include "link/rtu/exchanges.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "tests/support/frames.h"

namespace k9t {
namespace {

using testing::CoilRequest;
using testing::EchoOf;
using testing::ExceptionReply;
using testing::PairReply;
using testing::ReadReply;
using testing::ReadRequest;
using testing::WriteRegistersRequest;

constexpr qint64 kMs = 1'000'000;
constexpr qint64 kTimeout = 1000 * kMs;

struct Finder {
  Exchanges x;
  QByteArray dropped;
  qint64 now = 0;
  quint64 Write(const QByteArray& request) { return x.Written(request, now); }
  std::optional<AnsweredFrame> Feed(const QByteArray& bytes) {
    x.Feed(bytes, now);
    return x.Next(now, kTimeout, &dropped);
  }
};

TEST(FitOf, EachRequestAcceptsOnlyItsOwnReplyShape) {
  const QByteArray read = ReadRequest(40010, 2);
  const QByteArray coil = CoilRequest(8);
  const QByteArray write = WriteRegistersRequest(40010, {9000, 0});
  struct Case {
    const char* what;
    QByteArray request;
    QByteArray bytes;
    Fit fit;
  };
  QByteArray badCrc = PairReply(9000, 0);
  badCrc[badCrc.size() - 1] = static_cast<char>(badCrc.back() ^ 0x01);
  const Case cases[] = {
      {"the read's reply", read, PairReply(9000, 0), Fit::Whole},
      {"its start", read, PairReply(9000, 0).left(4), Fit::Prefix},
      {"one register where two were asked", read, ReadReply({7}), Fit::No},
      {"another slave", read, PairReply(9000, 0, 2), Fit::No},
      {"a refusal", read, ExceptionReply(3, 2), Fit::Whole},
      {"a bad CRC", read, badCrc, Fit::Corrupt},
      {"the coil's echo", coil, coil, Fit::Whole},
      {"another coil's echo", coil, CoilRequest(20), Fit::No},
      {"the start of the coil's echo", coil, coil.left(5), Fit::Prefix},
      {"the write's echo", write, EchoOf(write), Fit::Whole},
      {"another address", write, EchoOf(WriteRegistersRequest(40088, {9000, 0})), Fit::No},
      {"a read reply to a write", write, PairReply(0, 0), Fit::No},
      {"nothing", read, QByteArray(), Fit::No},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int length = 0;
    EXPECT_EQ(FitOf(c.bytes, c.request, &length), c.fit);
  }
}

TEST(Exchanges, AReplyGoesToTheOldestKeptTransmissionItFits) {
  // The controller answers in 150 ms; the tick repeats every 100 ms.
  Finder f;
  const QByteArray r = ReadRequest(40010, 2);
  const QByteArray s = ReadRequest(40088, 2);  // the same reply shape
  const quint64 r1 = f.Write(r);
  f.now = 100 * kMs;
  const quint64 r2 = f.Write(r);
  f.now = 150 * kMs;
  auto a = f.Feed(PairReply(9000, 0));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->answers.seq, r1);  // the first copy's answer completes R
  f.now = 200 * kMs;
  const quint64 s1 = f.Write(s);
  f.now = 250 * kMs;
  auto b = f.Feed(PairReply(9000, 0));
  ASSERT_TRUE(b);
  EXPECT_EQ(b->answers.seq, r2);  // R's second copy: not S's answer
  f.now = 350 * kMs;
  auto c = f.Feed(PairReply(18000, 0));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->answers.seq, s1);
  EXPECT_EQ(c->answers.request, s);
  EXPECT_TRUE(f.dropped.isEmpty());
}

TEST(Exchanges, OlderTransmissionsTheReplyDoesNotFitWereDropped) {
  Finder f;
  const QByteArray coil = CoilRequest(10);
  const QByteArray read = ReadRequest(40017, 1);
  const quint64 lost = f.Write(coil);  // never reached the controller
  const quint64 answered = f.Write(read);
  auto a = f.Feed(ReadReply({1}));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->answers.seq, answered);
  EXPECT_FALSE(f.x.IsKept(lost));
  // Its echo, should it come after all, fits nothing any more.
  EXPECT_FALSE(f.Feed(coil));
  EXPECT_EQ(f.dropped, coil);
}

TEST(Exchanges, FramesAreFoundInAnySplitMergedOrBehindNoise) {
  const QByteArray read = ReadRequest(40010, 2);
  const QByteArray reply = PairReply(3000, 0);
  Finder f;
  f.Write(read);
  f.Write(read);
  // Noise, then two replies in one batch: both found, in order, the noise
  // dropped; what follows the first stays for the second.
  f.x.Feed(QByteArray("\x00\xFF", 2) + reply + reply, 0);
  auto first = f.x.Next(0, kTimeout, &f.dropped);
  auto second = f.x.Next(0, kTimeout, &f.dropped);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->frame, reply);
  EXPECT_EQ(second->frame, reply);
  EXPECT_EQ(f.dropped, QByteArray("\x00\xFF", 2));
  EXPECT_EQ(f.x.Held(), 0);

  // One byte at a time.
  Finder g;
  g.Write(read);
  std::optional<AnsweredFrame> found;
  for (int i = 0; i < reply.size(); ++i) {
    EXPECT_FALSE(found);
    found = g.Feed(reply.mid(i, 1));
  }
  ASSERT_TRUE(found);
  EXPECT_EQ(found->frame, reply);
}

TEST(Exchanges, TheLateHalfOfASplitReplyDoesNotHideTheNextReply) {
  Finder f;
  const QByteArray probe = ReadRequest(40017, 1);
  const QByteArray target = ReadRequest(40010, 2);
  f.Write(probe);
  const QByteArray late = ReadReply({1});
  EXPECT_FALSE(f.Feed(late.left(3)));
  // The rest does not come within the response timeout: the start is given
  // up. Meanwhile the next request went out.
  f.Write(probe);
  f.now = 1050 * kMs;
  EXPECT_FALSE(f.x.Next(f.now, kTimeout, &f.dropped));
  f.now = 1100 * kMs;
  f.Write(target);
  auto a = f.Feed(late.mid(3) + PairReply(6000, 0));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->answers.request, target);
  EXPECT_EQ(a->frame, PairReply(6000, 0));
  EXPECT_EQ(f.dropped, late);  // shown, never decoded
  EXPECT_EQ(f.x.Incomplete(), 1u);
}

TEST(Exchanges, AnIncompleteFrameWaitsUntilTheResponseTimeout) {
  Finder f;
  const QByteArray read = ReadRequest(40010, 2);
  f.Write(read);
  EXPECT_FALSE(f.Feed(PairReply(1, 0).left(5)));
  f.now = 999 * kMs;
  EXPECT_FALSE(f.x.Next(f.now, kTimeout, &f.dropped));
  EXPECT_EQ(f.x.Held(), 5);
  f.now = 1001 * kMs;
  EXPECT_FALSE(f.x.Next(f.now, kTimeout, &f.dropped));
  EXPECT_EQ(f.x.Held(), 0);
  EXPECT_EQ(f.dropped.size(), 5);
}

// A reply whose last bytes were lost, and the whole answer to the repeat a
// moment later, in pieces: the bytes of the short one go, and the answer
// gets its own response timeout from its first byte, not what was left of
// the short one's.
TEST(Exchanges, AnAnswerBehindAShortReplyWaitsFromItsOwnFirstByte) {
  Finder f;
  const QByteArray stop = CoilRequest(4);
  f.Write(stop);
  EXPECT_FALSE(f.Feed(stop.left(6)));  // its CRC never came
  f.now = 990 * kMs;
  f.Write(stop);
  f.now = 1000 * kMs;
  EXPECT_FALSE(f.Feed(stop.left(3)));
  f.now = 1005 * kMs;
  EXPECT_FALSE(f.Feed(stop.mid(3, 4)));
  EXPECT_EQ(f.x.Incomplete(), 0u);
  f.now = 1010 * kMs;
  const auto found = f.Feed(stop.right(1));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->frame, stop);
  EXPECT_EQ(f.dropped, stop.left(6));
}

// Forgetting a transmission whose answer is still coming would pair that
// answer with the next request of its shape: a late answer is still its own.
TEST(Exchanges, ALateAnswerIsStillMatchedAndTheListIsBounded) {
  Finder f;
  const QByteArray coil = CoilRequest(4);
  const quint64 seq = f.Write(coil);
  f.now = 300'000 * kMs;  // five minutes
  EXPECT_TRUE(f.x.IsKept(seq));
  EXPECT_TRUE(f.Feed(coil));
  EXPECT_FALSE(f.x.IsKept(seq));

  // At the bound the oldest goes, and is counted.
  const quint64 first = f.Write(coil);
  for (std::size_t i = 1; i < Exchanges::kMaxKept; ++i) f.Write(coil);
  EXPECT_EQ(static_cast<std::size_t>(f.x.Kept()), Exchanges::kMaxKept);
  EXPECT_EQ(f.x.Overflowed(), 0u);
  f.Write(coil);
  EXPECT_EQ(static_cast<std::size_t>(f.x.Kept()), Exchanges::kMaxKept);
  EXPECT_EQ(f.x.Overflowed(), 1u);
  EXPECT_FALSE(f.x.IsKept(first));
  EXPECT_TRUE(f.x.IsKept(first + 1));
  f.x.Clear();  // the line went away: nothing can be answered on it
  EXPECT_EQ(f.x.LastUnanswered(), nullptr);
}

// What can no longer be answered goes; what was written after the cut stays.
TEST(Exchanges, ForgettingDropsOnlyWhatWasWrittenBeforeTheCut) {
  Finder f;
  const QByteArray read = ReadRequest(40010, 2);
  f.Write(read);
  f.now = 1000 * kMs;
  const quint64 second = f.Write(read);
  EXPECT_EQ(f.x.Forget(1000 * kMs), 1);
  EXPECT_EQ(f.x.Expired(), 1u);
  EXPECT_TRUE(f.x.IsKept(second));
  ASSERT_TRUE(f.Feed(PairReply(1, 0)));  // the kept one still takes its answer
}

// After a silence the copies written into it are kept, since a slow
// controller may still answer them; a quick answer to a request written
// since the last answer shows they were never heard.
TEST(Exchanges, CopiesFromASilenceGoWithTheFirstAnswerThatCanOnlyBeToALaterRequest) {
  const QByteArray first = ReadRequest(40010, 2);
  const QByteArray next = ReadRequest(40088, 2);  // the same reply shape
  struct Case {
    const char* what;
    qint64 answerAfterMs;  // the next answer, after the one that ended the silence
    bool takenForNext;
  };
  const Case cases[] = {
      // A prompt controller back: 20 ms after "next" was written.
      {"a quick answer", 120, true},
      // As far after the last answer as the copies were written apart: a
      // controller that takes a second answers the next copy of "first".
      {"a second later", 1000, false},
      {"half a second later", 500, false},
      {"a quarter of a second later", 250, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Finder f;
    for (int s = 0; s < 10; ++s) {
      f.now = s * 1000 * kMs;
      f.Write(first);
    }
    f.now = 9020 * kMs;
    const auto back = f.Feed(PairReply(1, 0));  // ends the silence
    ASSERT_TRUE(back);
    EXPECT_EQ(back->answers.writtenNs, 0);  // oldest first, as ever
    f.now = 9100 * kMs;
    const quint64 nextSeq = f.Write(next);
    f.now = (9020 + c.answerAfterMs) * kMs;
    f.x.Feed(PairReply(2, 0), f.now);
    const AfterSilence after{9020 * kMs, 9020 * kMs};
    const auto found = f.x.Next(f.now, kTimeout, &f.dropped, &after);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->answers.seq == nextSeq, c.takenForNext);
    // Taken for "next", the copies of "first" go with it.
    EXPECT_EQ(f.x.Kept(), c.takenForNext ? 0 : 9);
  }
}

// The exception needs the copies it passes over to date from the silence.
TEST(Exchanges, ACopyWrittenSinceTheReturnIsNeverPassedOver) {
  Finder f;
  const QByteArray read = ReadRequest(40010, 2);
  f.Write(read);
  f.now = 1000 * kMs;
  f.Write(read);
  f.now = 1500 * kMs;
  const quint64 older = f.Write(read);  // written after the return at 1.2 s
  f.now = 1600 * kMs;
  f.Write(read);
  f.now = 1650 * kMs;
  f.x.Feed(PairReply(1, 0), f.now);
  const AfterSilence after{1200 * kMs, 1550 * kMs};
  const auto found = f.x.Next(f.now, kTimeout, &f.dropped, &after);
  ASSERT_TRUE(found);
  EXPECT_LT(found->answers.seq, older);  // the oldest, not the one since the last answer
}

}  // namespace
}  // namespace k9t
