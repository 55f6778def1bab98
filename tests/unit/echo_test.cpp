// An adapter that hands back its own request: the filter that finds the
// echo in what arrives, and the serial control on a line that echoes, where
// a single write's own bytes must never count as the controller's answer.
#include <gtest/gtest.h>

#include <QList>

#include "link/comm_control.h"
#include "link/line/adapter_echo.h"
#include "tests/support/frames.h"
#include "tests/support/memory_line.h"

namespace k9t {
namespace {

using testing::CoilRequest;
using testing::EchoOf;
using testing::Hex;
using testing::PairReply;
using testing::ReadRequest;
using testing::WriteRegistersRequest;

TEST(EchoFilter, FindsTheRequestWholeInTheBytesAsTheyComeAndPassesTheRest) {
  const QByteArray coil = CoilRequest(4);
  struct Case {
    const char* what;
    QList<QByteArray> pieces;
    QByteArray passed, echo, after;
  };
  const Case cases[] = {
      {"whole", {coil}, {}, coil, {}},
      {"byte by byte", {coil.left(3), coil.mid(3, 1), coil.mid(4)}, {}, coil, {}},
      {"behind a stray byte", {Hex("00") + coil}, Hex("00"), coil, {}},
      {"with the answer behind it", {coil + coil}, {}, coil, coil},
      {"a read's answer is no echo of the coil", {PairReply(1, 0)}, PairReply(1, 0), {}, {}},
      // Its first bytes are the coil's: held until they are not.
      {"another coil", {CoilRequest(5)}, CoilRequest(5), {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EchoFilter f;
    f.Expect(coil, 1000);
    QByteArray passed, echo, after;
    for (const QByteArray& p : c.pieces) {
      const EchoFilter::Result r = f.Feed(p);
      passed += r.passed;
      echo += r.echo;
      after += r.after;
    }
    EXPECT_EQ(passed, c.passed);
    EXPECT_EQ(echo, c.echo);
    EXPECT_EQ(after, c.after);
  }
  // The start of an echo that never ends goes on once the wait is over.
  EchoFilter f;
  f.Expect(coil, 1000);
  EXPECT_TRUE(f.Feed(coil.left(5)).passed.isEmpty());
  EXPECT_TRUE(f.Expire(999).isEmpty());
  EXPECT_EQ(f.Expire(1000), coil.left(5));
  EXPECT_FALSE(f.Looking());
}

TEST(AdapterEcho, SeenOnceForgottenAfterThreeReadsWithoutItLearntAfreshForAnotherLine) {
  AdapterEcho e;
  e.Opened("/dev/ttyUSB0", 9600);
  EXPECT_TRUE(e.Unknown());
  EXPECT_FALSE(e.Removing());
  e.Echoed();
  EXPECT_TRUE(e.Removing());
  e.Answered();
  e.Answered();
  EXPECT_TRUE(e.Removing());  // an echo lost in a collision
  e.Answered();
  EXPECT_FALSE(e.Removing());
  e.Echoed();
  e.Opened("/dev/ttyUSB0", 9600);  // the same line again: kept
  EXPECT_TRUE(e.Seen());
  e.Opened("/dev/ttyUSB0", 19200);
  EXPECT_TRUE(e.Unknown());
  e.setChoice(EchoChoice::Remove);
  EXPECT_TRUE(e.Removing());
  e.setChoice(EchoChoice::Keep);
  e.Echoed();
  EXPECT_FALSE(e.Removing());
  EXPECT_FALSE(e.Watching());
  EXPECT_EQ(EchoChoiceOf(" On "), EchoChoice::Remove);
  EXPECT_EQ(EchoChoiceOf("keep"), EchoChoice::Keep);
  EXPECT_EQ(EchoChoiceOf("maybe"), std::nullopt);
}

// A control on an in-memory line at 9600 baud, reached as port 4.
struct Rig {
  explicit Rig(const ManualClock& clock, const LineTiming& timing = {true, true, false}) {
    auto owned = std::make_unique<MemoryLine>();
    line = owned.get();
    line->setClock(&clock);
    line->setTiming(timing);
    control = std::make_unique<CommControl>(std::move(owned));
    QProcessEnvironment env;
    env.insert("K9T_PORT_4", "/dev/test-line");
    control->setEnvironment(env);
    control->setCommPort(4);
    control->setSettings("9600,N,8,1");
  }
  MemoryLine* line = nullptr;
  std::unique_ptr<CommControl> control;
};

// Such a control whose adapter may hand every request back at once.
class Echoing : public ::testing::Test {
 protected:
  Echoing() : rig(clock), line(rig.line), control(rig.control) {
    QObject::connect(control.get(), &CommControl::OnComm, [this] {
      frames.append(control->Input());
      answered.append(control->Answered());
    });
  }
  void Open() { ASSERT_TRUE(control->setPortOpen(true)); }
  // Writes the request; the adapter hands it back at once, then the
  // controller answers `answer` (nothing for a request it did not hear).
  void Exchange(const QByteArray& request, const QByteArray& answer, bool echo = true) {
    control->setOutput(request);
    clock.advanceMs(9);
    if (echo) line->deliver(request);
    clock.advanceMs(15);
    if (!answer.isEmpty()) line->deliver(answer);
    clock.advanceMs(20);
    control->Service();
  }

  ManualClock clock;
  Rig rig;
  MemoryLine*& line;
  std::unique_ptr<CommControl>& control;
  QList<QByteArray> frames;
  QList<Transmission> answered;
};

// The probe's own bytes come back first: the echo is known from then on, and
// a coil the controller never heard is not taken as answered by its echo.
TEST_F(Echoing, TheProbeShowsTheEchoAndAWriteIsAnsweredOnlyByTheController) {
  Open();
  Exchange(ReadRequest(40017, 1), testing::ReadReply({1}));
  ASSERT_EQ(frames.size(), 1);
  EXPECT_EQ(frames[0], testing::ReadReply({1}));
  EXPECT_TRUE(control->RemovesEcho());
  EXPECT_EQ(control->Figures().bytesDiscarded, 0u);
  EXPECT_EQ(control->Figures().echoesRemoved, 1u);

  Exchange(CoilRequest(4), {});  // the controller did not hear "急停"
  EXPECT_EQ(frames.size(), 1);
  EXPECT_TRUE(control->IsUnanswered(control->NextSeq() - 1));
  Exchange(CoilRequest(4), CoilRequest(4));  // this time it did
  ASSERT_EQ(frames.size(), 2);
  EXPECT_EQ(frames[1], CoilRequest(4));
  // A multiple write's echo is no answer either; its answer is.
  const QByteArray write = WriteRegistersRequest(40010, {3000, 0});
  Exchange(write, EchoOf(write));
  ASSERT_EQ(frames.size(), 3);
  EXPECT_EQ(frames[2], EchoOf(write));
  EXPECT_EQ(control->Figures().rejectedCrc, 0u);
  EXPECT_EQ(control->Figures().echoesRemoved, 4u);
}

// The care tools and the command line connect without the probe: their
// first exchange, a read, shows the echo the same way; a line that does not
// echo has a write's answer taken as ever.
TEST_F(Echoing, AFirstExchangeShowsWhetherTheAdapterEchoes) {
  Open();
  Exchange(ReadRequest(40001, 2), PairReply(7, 0), false);
  EXPECT_FALSE(control->RemovesEcho());
  EXPECT_FALSE(control->Echo().Unknown());
  Exchange(CoilRequest(4), CoilRequest(4), false);
  ASSERT_EQ(frames.size(), 2);
  EXPECT_EQ(control->Figures().echoesRemoved, 0u);
}

// What the setting forces: the echo taken off always, or never.
TEST_F(Echoing, TheSettingForcesTheEchoOffOrKeepsIt) {
  Open();
  control->Echo().setChoice(EchoChoice::Keep);
  Exchange(ReadRequest(40017, 1), testing::ReadReply({1}));
  EXPECT_FALSE(control->RemovesEcho());
  EXPECT_EQ(frames.size(), 1);
  EXPECT_EQ(control->Figures().bytesDiscarded, 8u);  // the read's echo, as noise
  control->Echo().setChoice(EchoChoice::Remove);
  Exchange(CoilRequest(4), {});
  EXPECT_EQ(frames.size(), 1);
}

// On a line whose bytes cross at the baud rate, a write's own bytes that
// came back before the request and its answer could have crossed the wire
// (8 + 8 bytes at 9600 baud: 16.7 ms) are its echo, never its answer, even
// before any echo was known; on one that is quicker than its rate (answers
// within the wire time: a virtual port) wire time proves nothing.
TEST_F(Echoing, BytesBackSoonerThanTheWireAllowsNeverAnswerAWrite) {
  line->setTiming({true, true, true});
  Open();
  Exchange(CoilRequest(4), {});  // the echo at 9 ms, no answer
  EXPECT_TRUE(frames.isEmpty());
  EXPECT_TRUE(control->RemovesEcho());

  // A quick virtual port: the read's answer with no time on the wire.
  Rig quick(clock, {true, true, true});
  MemoryLine* q = quick.line;
  CommControl& c = *quick.control;
  int found = 0;
  QObject::connect(&c, &CommControl::OnComm, [&] {
    c.Input();
    ++found;
  });
  ASSERT_TRUE(c.setPortOpen(true));
  c.setOutput(ReadRequest(40017, 1));
  q->deliver(testing::ReadReply({1}));
  EXPECT_EQ(found, 1);
  c.setOutput(CoilRequest(4));
  q->deliver(CoilRequest(4));
  EXPECT_EQ(found, 2);
  EXPECT_FALSE(c.RemovesEcho());
}

}  // namespace
}  // namespace k9t
