// The serial control on the in-memory line against what it promises: every
// event carries one whole reply to a frame written on the open line, in
// order, whatever RThreshold and InputLen say. Nothing goes out on a closed line; a lost line
// reports a fault and holds nothing; a refused open says why.
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "fuzz/fuzz_input.h"
#include "link/comm_control.h"
#include "link/rtu/exchanges.h"
#include "tests/support/frames.h"
#include "tests/support/memory_line.h"

namespace {

using k9t::CommControl;
using k9t::MemoryLine;
using k9t::fuzz::Input;
namespace t = k9t::testing;

// The abort is what makes the fuzzer count the input as a failure and keep it.
[[noreturn]] void Fail(const char* what, const QByteArray& bytes = {}) {
  std::fprintf(stderr, "comm control: %s %s\n", what, bytes.toHex(' ').constData());
  std::abort();
}

QByteArray Request(Input& in) {
  switch (in.Below(4)) {
    case 0:
      return t::ReadRequest(40001 + in.Below(107), 1 + in.Below(10));
    case 1:
      return t::CoilRequest(1 + in.Below(37));
    case 2:
      return t::WriteRegisterRequest(40001 + in.Below(107), in.Word());
    default:
      return t::WriteRegistersRequest(40001 + in.Below(100), {in.Word(), in.Word()});
  }
}

// Builds the answer from the request's own bytes, then sometimes spoils it, so the control meets
// good replies, exceptions, damaged, shifted and cut ones. The caller does not learn which it got;
// the checks in OnComm judge by the frame alone.
QByteArray ReplyTo(const QByteArray& request, Input& in) {
  QByteArray reply;
  const auto function = static_cast<std::uint8_t>(request[1]);
  if (in.Chance(10)) {
    reply = t::ExceptionReply(function, 2);
  } else if (function == 0x03) {
    // Byte 5 is the low byte of the word count in a read request. Request() asks for at most 10
    // words, so it holds the whole count: 3 there gives three words.
    std::vector<std::uint16_t> words(static_cast<std::size_t>(request[5]));
    for (auto& w : words) w = in.Word();
    reply = t::ReadReply(words);
  } else {
    reply = t::EchoOf(request);
  }
  if (in.Chance(15) && !reply.isEmpty())
    reply[in.Below(int(reply.size()))] ^= char(1 + in.Below(255));
  if (in.Chance(10)) reply.prepend(in.Bytes(3));
  // The cut can be anywhere from nothing left to nothing removed; an emptied reply delivers no
  // piece at all.
  if (in.Chance(10)) reply.truncate(in.Below(int(reply.size()) + 1));
  return reply;
}

// Good, odd and unusable settings, the last with full-width digits. Which of them open is not laid
// down here, only that a failure is reported. The index drawn below must match the number of
// entries.
const char* const kSettings[] = {"9600,N,8,1", "1200,n,8,1", "115200,N,8,1", "9600,E,8,1",
                                 "0,N,8,1",    "",           "abc",          "９６００,N,8,1"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // One application object serves all inputs; it is static because it must outlive this call.
  static QCoreApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  k9t::ManualClock clock;
  auto owned = std::make_unique<MemoryLine>();
  // The reference is taken before ownership moves into the control; it stays good as long as `c`
  // lives.
  MemoryLine& line = *owned;
  line.setClock(&clock);
  CommControl c(std::move(owned));
  QProcessEnvironment env;
  env.insert("K9T_PORT_4", "/dev/fuzz-line");
  c.setEnvironment(env);
  c.setCommPort(4);
  c.setSettings("9600,N,8,1");

  int events = 0, faults = 0;
  QList<QByteArray> sent;  // frames written, in order
  QList<quint64> sentSeq;  // their sequence numbers
  quint64 lastAnswered = 0;
  QObject::connect(&c, &CommControl::OnComm, [&] {
    ++events;
    if (c.CommEvent() != CommControl::kReceiveEvent) Fail("event without CommEvent 2");
    if (!c.PortOpen()) Fail("event on a closed line");
    const QByteArray frame = c.Input();
    const k9t::Transmission& a = c.Answered();
    int length = 0;
    // The length must equal the frame's size, so a whole 8-byte reply handed over with one stray
    // byte, 9 in all, fails too.
    if (k9t::FitOf(frame, a.request, &length) != k9t::Fit::Whole || length != frame.size())
      Fail("event frame is not a whole reply to its request", frame);
    // Strictly rising numbers also rule out a second event for a request already answered.
    // Skipping a request that got no reply is allowed.
    if (a.seq <= lastAnswered) Fail("answers out of order", frame);
    // A number joins sentSeq only after setOutput() has returned, so an event raised during the
    // write itself would fail here.
    if (!sentSeq.contains(a.seq)) Fail("answers a frame not written", frame);
    lastAnswered = a.seq;
  });
  QObject::connect(&c, &CommControl::Fault, [&](const QString& message) {
    if (message.isEmpty()) Fail("a fault without words");
    ++faults;
  });

  while (in.more()) {
    switch (in.Below(12)) {
      case 0: {  // open, maybe refused, maybe with other settings
        if (in.Chance(20)) c.setSettings(QString::fromUtf8(kSettings[in.Below(8)]));
        if (in.Chance(10)) line.refuseOpen(QStringLiteral("忙"));
        const int faultsBefore = faults;
        const bool ok = c.setPortOpen(true);
        if (ok != c.PortOpen()) Fail("open result and state differ");
        // A failed open must raise exactly one fault and leave its reason in LastError().
        if (!ok && (faults != faultsBefore + 1 || c.LastError().isEmpty()))
          Fail("open failed silently");
        // Ends the refusal set above, so that it touches this one attempt and not later ones.
        line.allowOpen();
        break;
      }
      case 1:
        c.setPortOpen(false);
        if (c.PortOpen()) Fail("still open");
        break;
      case 2: {
        const int faultsBefore = faults;
        // Asked before the pull, since the line is no longer open afterwards. Pulling a line that
        // was not open sets no demand on faults.
        const bool wasOpen = line.isOpen();
        line.pull(QStringLiteral("拔出"));
        if (wasOpen && faults != faultsBefore + 1) Fail("line lost without a fault");
        break;
      }
      case 3:
      case 4: {
        const QByteArray frame = Request(in);
        const auto before = line.written().size();
        // Taken before the write, which uses this number up.
        const quint64 seq = c.NextSeq();
        c.setOutput(frame);
        if (!c.PortOpen()) {
          if (line.written().size() != before) Fail("written on a closed line", frame);
        } else {
          // An open line must get exactly one more write, with the same bytes.
          if (line.written().size() != before + 1 || line.lastWritten() != frame)
            Fail("not written as given", frame);
          sent.append(frame);
          sentSeq.append(seq);
        }
        break;
      }
      case 5:
      case 6:
      case 7: {
        if (!c.PortOpen()) break;  // a closed port delivers nothing
        // The request is picked from all those sent, not just the latest, so late replies and
        // repeated ones turn up as well.
        QByteArray bytes = !sent.isEmpty() && in.Chance(80)
                               ? ReplyTo(sent[in.Below(int(sent.size()))], in)
                               : in.Bytes(12);
        while (!bytes.isEmpty()) {
          // Either all that is left or a part of at least one byte, so the loop ends and a reply
          // can arrive split at any point.
          const int n = in.Chance(50) ? int(bytes.size()) : 1 + in.Below(int(bytes.size()));
          const QByteArray piece = bytes.left(n);
          bytes.remove(0, n);
          line.deliver(piece);
        }
        break;
      }
      case 8:
        // Outside OnComm, Input() must be empty, even when part of a reply has arrived.
        if (!c.Input().isEmpty()) Fail("Input outside an event gave bytes");
        break;
      case 9:
        // Moves the clock by less than 2.5 seconds, then lets the control act on the time gone by.
        clock.advanceMs(in.Below(2500));
        c.Service();
        (void)c.LineBusy();
        break;
      case 10:
        // As the design sets them; they change nothing a reply is found by.
        if (in.Chance(50))
          c.setRThreshold(in.Below(40) - 2);
        else
          c.setInputLen(in.Below(20));
        break;
      default:
        // The lower bound keeps the start valid with fewer than three frames: with two sent, -1
        // becomes 0.
        for (const QByteArray& f : sent.mid(std::max<qsizetype>(0, sent.size() - 3)))
          (void)c.ResponseTimeoutNs(f);
        break;
    }
  }
  return 0;
}
