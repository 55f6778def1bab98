// The command ledger alone, no widgets, on a manual clock: random sequences
// of presses of every command of every screen, ticks, the controller's
// answers (echo, each exception, silence, late, duplicated), the line lost
// and back, the device ID changed and the screen left, judged from outside
// by the invariants (commands/invariants.h): the frames the line took, the
// replies delivered and the words told. K9T_LEDGER_SEQUENCES sets how many
// sequences run (a few thousand in make test; make fuzz runs far more).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <deque>
#include <random>
#include <set>

#include "commands/ledger.h"
#include "link/protocol/crc16.h"
#include "link/rtu/modbus.h"
#include "tests/support/ledger_judge.h"

namespace k9t {
namespace {

using testing::LedgerJudge;

QByteArray WithCrc(QByteArray f) {
  const auto crc =
      CalcCrc16(std::span(reinterpret_cast<const std::uint8_t*>(f.constData()), f.size()));
  f.append(static_cast<char>(crc.lo));
  f.append(static_cast<char>(crc.hi));
  return f;
}

QByteArray Header(int slave, int function, int a, int b) {
  QByteArray f;
  f.append(static_cast<char>(slave));
  f.append(static_cast<char>(function));
  f.append(static_cast<char>(a >> 8));
  f.append(static_cast<char>(a & 0xFF));
  f.append(static_cast<char>(b >> 8));
  f.append(static_cast<char>(b & 0xFF));
  return f;
}

// What a row writes, to the device `slave`.
QByteArray FrameOf(const CommandRow& row, int slave) {
  switch (row.write) {
    case WriteOf::Coil:
      return WithCrc(Header(slave, modbus::kWriteSingleCoil, row.number - 1, 0xFF00));
    case WriteOf::Register:
      return WithCrc(Header(slave, modbus::kWriteSingleRegister, row.number - 40001, 1));
    case WriteOf::Registers: {
      QByteArray f = Header(slave, modbus::kWriteMultipleRegisters, row.number - 40001, 2);
      f.append(char(4));
      f.append(QByteArray::fromHex("00010002"));
      return WithCrc(f);
    }
  }
  return {};
}

QByteArray ReadFrame(int slave) {
  return WithCrc(Header(slave, modbus::kReadHoldingRegisters, 19, 1));
}

QByteArray AnswerTo(const QByteArray& request) {
  if (static_cast<std::uint8_t>(request[1]) == modbus::kReadHoldingRegisters) {
    QByteArray r;
    r.append(request[0]);
    r.append(request[1]);
    r.append(char(2));
    r.append(QByteArray::fromHex("0001"));
    return WithCrc(r);
  }
  return WithCrc(request.left(6));  // the echo of a write
}

QByteArray ExceptionTo(const QByteArray& request, int code) {
  QByteArray r;
  r.append(request[0]);
  r.append(static_cast<char>(static_cast<std::uint8_t>(request[1]) | modbus::kExceptionBit));
  r.append(static_cast<char>(code));
  return WithCrc(r);
}

constexpr qint64 kMs = 1'000'000;

// The line and the screen as the ledger sees them, in memory: a request is
// kept until answered, the line is busy while the last one is unanswered and
// younger than the RTO, every answer to any copy of a request answers it.
class Site : public LedgerSite {
 public:
  struct Kept {
    quint64 seq;
    QByteArray frame;
    qint64 writtenNs;
  };

  qint64 now = 1000 * kMs;
  bool connected = true, open = true, away = false, refuseWrites = false;
  std::int16_t slave = 1;
  qint64 rto = 100 * kMs;
  std::deque<Kept> kept;   // unanswered, as the master sees them
  std::deque<Kept> heard;  // what the controller has still to answer
  quint64 nextSeq = 1;
  qint64 lastAnswer = -1;
  qint64 noiseUntil = 0;
  bool wantFree = false;
  std::function<void(quint64, const QByteArray&)> onWrite;
  std::function<void(const QString&)> onTell;
  // The notice about `about` says `text` now (empty: it went).
  std::function<void(const QString& about, const QString& text)> onNotice;
  std::function<void(const CommandRow&, CommandOutcome, bool)> onEnded;

  RequestHandle Write(const QByteArray& frame) {
    RequestHandle h;
    h.built = true;
    h.frame = frame;
    if (!open) return h;
    if (!refuseWrites) {
      h.seq = nextSeq++;
      kept.push_back({h.seq, frame, now});
      heard.push_back({h.seq, frame, now});
    }
    onWrite(h.seq, frame);
    return h;
  }
  void Answered(quint64 seq) {
    const auto it = std::find_if(kept.begin(), kept.end(), [&](const Kept& k) { return k.seq == seq; });
    if (it == kept.end()) return;
    const QByteArray frame = it->frame;
    // The answer to a copy answers it and the copies written before.
    std::erase_if(kept, [&](const Kept& k) { return k.seq <= seq && k.frame == frame; });
    lastAnswer = now;
  }

  qint64 NowNs() const override { return now; }
  bool Connected() const override { return connected; }
  bool LineOpen() const override { return open; }
  bool LineAway() const override { return away; }
  bool LineBusy() const override {
    if (noiseUntil > now) return true;  // something keeps talking on the line
    for (const Kept& k : kept)
      if (now - k.writtenNs < rto) return true;
    return false;
  }
  void NotifyWhenFree() override {
    if (open) wantFree = true;
  }
  qint64 RtoNs() const override { return rto; }
  qint64 DueSlackNs() const override { return 2 * kMs; }
  qint64 ResponseTimeoutNs(const QByteArray&) const override { return 1100 * kMs; }
  qint64 VerdictDueNs(qint64 fromNs, const QByteArray& r) const override {
    return fromNs + std::max(ResponseTimeoutNs(r), 2 * rto);
  }
  qint64 LastAnswerNs() const override { return lastAnswer; }
  bool IsUnanswered(quint64 seq) const override {
    return std::any_of(kept.begin(), kept.end(), [&](const Kept& k) { return k.seq == seq; });
  }
  std::int16_t SlaveId() const override { return slave; }
  RequestHandle WriteCoilOf(const CommandRow& row) override { return Write(FrameOf(row, slave)); }
  QString CaptionOf(const CommandRow& row) const override { return Caption(row); }
  void Tell(const QString& about, const QString& text) override {
    onTell(text);
    if (onNotice) onNotice(about, text);
  }
  void Withdraw(const QString& about, const QString& words) override {
    if (onNotice) onNotice(about, words);
  }
  void Note(const QString&) override {}
  void NoteUnconfirmed(const QString&) override {}
  void Ended(const CommandRow& row, CommandOutcome outcome, bool current) override {
    onEnded(row, outcome, current);
  }

  static QString Caption(const CommandRow& row) {
    return QStringLiteral("F%1 %2").arg(row.screen).arg(QString::fromLatin1(row.control));
  }
};

// A screen as the screen base drives the ledger: a request state machine
// whose pressed command writes its steps on the ticks, a poll for the
// auto-run monitor, the buttons beside it; the pressed colour on a press
// taken and off at its end.
class Screen {
 public:
  Screen(int number, Site& site, LedgerJudge& judge, bool polls)
      : number_(number), site_(site), judge_(judge), ledger_(number, site), polls_(polls) {
    site_.onEnded = [this](const CommandRow& row, CommandOutcome outcome, bool current) {
      ended(row, outcome, current);
    };
  }

  const std::set<std::string>& red() const { return red_; }
  CommandLedger& ledger() { return ledger_; }

  void Press(const CommandRow& first) {
    judge_.Pressing(first, site_.slave, site_.now);
    sync();
    if (ledger_.Press(first) == CommandLedger::Pressed::Accepted) {
      if (first.issue == CommandIssue::State) {
        ++entries_;
        step_ = &first;
        inFlight_ = false;
        seen_ = entries_;
        entrySeq_ = site_.nextSeq;
        awaited_.clear();
        ledger_.Enter(entries_);
      }
      red_.insert(first.control);
    }
    judge_.Pressed();
  }

  void Tick() {
    sync();
    ledger_.CheckDeadlines();
    sync();
    if (!site_.open) return;
    if (site_.LineBusy()) {
      if (!ledger_.StopWaitedLong()) return;
      if (ledger_.SendHeld(true)) return;
      sync();
      stopOnly_ = inTick_ = true;
      onTick();
      sync();
      stopOnly_ = inTick_ = false;
      return;
    }
    if (ledger_.SendHeld(false)) return;
    if (ledger_.BesideTurn() && ledger_.SendDueRepeat()) return;
    sync();
    wrote_ = false;
    inTick_ = true;
    onTick();
    sync();
    inTick_ = false;
    if (!wrote_ && !site_.LineBusy() && ledger_.SendDueRepeat()) return;
    ledger_.GiveTurn();
  }

  void LineFree() {
    site_.wantFree = false;
    sync();
    ledger_.CheckDeadlines();
    if (!site_.open || site_.LineBusy()) return;
    if (!ledger_.SendHeld(false)) return;
    if (ledger_.HoldsBeside()) site_.NotifyWhenFree();
  }

  void Reply(const Transmission& t, const QByteArray& reply) {
    sync();
    const bool awaited = t.seq >= entrySeq_ && !awaited_.isEmpty() && t.request == awaited_;
    const CommandLedger::Use use = ledger_.Answer(t, reply, awaited);
    if (!use.decode) return;
    const std::uint64_t before = entries_;
    const bool read = static_cast<std::uint8_t>(t.request[1]) == modbus::kReadHoldingRegisters;
    if (read) {
      if (polls_) {
        poll_ = (poll_ + 1) % 5;
        ++entries_;
      }
    } else if (inFlight_) {
      inFlight_ = false;
      poll_ = 0;
      ++entries_;
      if (flying_) red_.erase(flying_->control);
    } else if (step_) {
      const CommandRow* next = NextStepOf(step_);
      ++entries_;
      if (!next) red_.erase(step_->control);
      step_ = next;
    }
    ledger_.AfterReply(before, entries_);
  }

  void LineLost() {
    sync();
    ledger_.LineLost();
  }
  // "设定" again, or with another device ID: the state starts over.
  void Restart() {
    ++entries_;
    step_ = nullptr;
    inFlight_ = false;
    poll_ = 0;
    sync();
  }
  void Leave() {
    sync();
    ledger_.Leave();
    red_.clear();
  }

 private:
  void sync() {
    if (entries_ == seen_) return;
    seen_ = entries_;
    entrySeq_ = site_.nextSeq;
    awaited_.clear();
    ledger_.Sync(seen_, inTick_);
  }

  void onTick() {
    if (number_ == 5) {  // the auto-run monitor: queued buttons, a poll
      if (const CommandRow* row = ledger_.Due(!inFlight_ && poll_ == 0)) {
        ledger_.Take(row);
        ++entries_;
        inFlight_ = true;
        flying_ = row;
        seen_ = entries_;
        entrySeq_ = site_.nextSeq;
        awaited_.clear();
        ledger_.Enter(entries_);
        write(row);
        return;
      }
      if (inFlight_) {
        if (const CommandRow* row = ledger_.InFlight()) write(row);
        return;
      }
      read();
      return;
    }
    if (step_) {
      write(step_);
      return;
    }
    if (polls_) read();
  }

  void write(const CommandRow* row) {
    sync();
    if (stopOnly_ && !(row->stop && ledger_.StateStopHeld())) return;
    if (!ledger_.MayWrite(row)) return;
    const RequestHandle h = site_.Write(FrameOf(*row, site_.slave));
    ledger_.Wrote(row, h);
    if (!h.sent()) return;
    wrote_ = true;
    awaited_ = h.frame;
  }
  void read() {
    sync();
    if (stopOnly_) return;
    const RequestHandle h = site_.Write(ReadFrame(site_.slave));
    if (!h.sent()) return;
    wrote_ = true;
    awaited_ = h.frame;
  }

  void ended(const CommandRow& row, CommandOutcome outcome, bool current) {
    if (outcome == CommandOutcome::StillSending) {
      // The auto-run monitor lets a stop go on beside its poll.
      if (current && inFlight_) {
        inFlight_ = false;
        poll_ = 0;
        ++entries_;
      }
      return;
    }
    red_.erase(row.control);
    if (!current) return;
    inFlight_ = false;
    step_ = nullptr;
    ++entries_;
  }

  int number_;
  Site& site_;
  LedgerJudge& judge_;
  CommandLedger ledger_;
  bool polls_;
  std::uint64_t entries_ = 0, seen_ = 0;
  quint64 entrySeq_ = 1;
  QByteArray awaited_;
  const CommandRow* step_ = nullptr;
  bool inFlight_ = false;
  const CommandRow* flying_ = nullptr;  // the queued command in flight
  int poll_ = 0;
  bool inTick_ = false, stopOnly_ = false, wrote_ = false;
  std::set<std::string> red_;
};

// The commands of a screen: the first row of each control, fields left out
// (they are typed, not pressed).
std::vector<const CommandRow*> CommandsOf(int screen) {
  std::vector<const CommandRow*> out;
  for (const CommandRow& r : CommandRows())
    if (r.screen == screen && r.kind != CommandKind::FieldWrite &&
        CommandRowOf(screen, r.control) == &r)
      out.push_back(&r);
  return out;
}

struct Outcome {
  bool ok = true;
  QString report, trail;
  LedgerJudge::Counts counts;
};

Outcome RunSequence(std::uint32_t seed, int steps) {
  std::mt19937 rng(seed);
  auto below = [&](int n) { return static_cast<int>(rng() % static_cast<std::uint32_t>(n)); };
  auto chance = [&](int percent) { return below(100) < percent; };

  Site site;
  const int number = 1 + below(7);
  const int tickMs = (number == 2 || number == 6 || number == 7) ? 120 : 100;
  LedgerJudge judge([](const CommandRow& r) { return Site::Caption(r); }, tickMs);
  QString trail;
  site.connected = !chance(5);
  site.rto = (100 + 100 * below(10)) * kMs;
  site.onWrite = [&](quint64 seq, const QByteArray& frame) {
    trail += QStringLiteral(" w%1:%2").arg(seq).arg(QString::fromLatin1(frame.toHex()));
    judge.Written(number, frame, seq, site.now, site.rto);
  };
  site.onTell = [&](const QString& text) {
    trail += QStringLiteral(" «%1»").arg(text);
    judge.Told(text);
  };
  site.onNotice = [&](const QString& about, const QString& text) {
    if (text.isEmpty())
      judge.Gone(about);
    else
      judge.Stands(about, text);
  };
  const std::vector<const CommandRow*> commands = CommandsOf(number);
  auto screen = std::make_unique<Screen>(number, site, judge, number == 5 || chance(40));
  std::deque<std::pair<quint64, QByteArray>> late;  // replies held back, in order

  auto deliver = [&](const Site::Kept k, const QByteArray& reply) {
    trail += QStringLiteral(" r%1").arg(k.seq);
    site.Answered(k.seq);
    judge.Answered(k.seq, reply);
    screen->Reply(Transmission{k.seq, k.writtenNs, k.frame}, reply);
  };

  for (int i = 0; i < steps; ++i) {
    const int op = below(100);
    if (op < 22) {  // a press
      const CommandRow* c = commands[static_cast<std::size_t>(below(int(commands.size())))];
      if (chance(10))
        for (const CommandRow* s : commands)
          if (s->stop) c = s;  // stops more often
      trail += QStringLiteral(" press(%1)").arg(QString::fromLatin1(c->control));
      screen->Press(*c);
    } else if (op < 55) {  // a tick
      const qint64 ms = tickMs + (chance(15) ? below(1500) : 0);
      // A tick that comes late gives the screen no earlier chance: free line
      // counts a tick at most between two chances.
      judge.Passed(std::min<qint64>(ms, tickMs), site.open, !site.LineBusy());
      site.now += ms * kMs;
      trail += QStringLiteral(" t%1").arg(ms);
      screen->Tick();
    } else if (op < 85) {  // the controller answers its oldest request
      if (site.heard.empty()) continue;
      const Site::Kept k = site.heard.front();
      site.heard.pop_front();
      const int how = below(20);
      if (how < 2) {  // never heard
        trail += QStringLiteral(" lost%1").arg(k.seq);
      } else if (how < 4) {  // late: after the ones asked later
        late.push_back({k.seq, k.frame});
      } else if (how < 6) {
        deliver(k, ExceptionTo(k.frame, 1 + below(6)));
      } else if (how < 8) {  // duplicated
        const QByteArray reply = AnswerTo(k.frame);
        deliver(k, reply);
        for (const Site::Kept& again : site.kept)
          if (again.frame == k.frame) {
            deliver(again, reply);
            break;
          }
      } else {
        deliver(k, AnswerTo(k.frame));
      }
      while (!late.empty() && chance(50)) {
        const auto [seq, frame] = late.front();
        late.pop_front();
        for (const Site::Kept& kk : site.kept)
          if (kk.seq == seq) {
            deliver(kk, AnswerTo(frame));
            break;
          }
      }
    } else if (op < 88) {  // the line lost, or back
      if (site.open && chance(40)) {
        trail += QStringLiteral(" away");
        site.open = false;
        site.away = true;
        site.kept.clear();
        site.heard.clear();
        late.clear();
        judge.Lost();
        screen->LineLost();
      } else if (!site.open) {
        trail += QStringLiteral(" back");
        site.open = true;
        site.away = false;
      }
    } else if (op < 89) {  // "设定" with another device ID, or the same
      const std::int16_t ids[] = {1, 1, 1, 2, 0, 248};
      site.slave = ids[below(6)];
      site.connected = true;
      site.open = true;
      site.away = false;
      site.kept.clear();
      site.heard.clear();
      late.clear();
      judge.Lost();
      trail += QStringLiteral(" id%1").arg(site.slave);
      screen->Restart();
    } else if (op < 91) {  // left, and shown again
      trail += QStringLiteral(" leave");
      screen->Leave();
      judge.Left();
      site.kept.clear();
      site.heard.clear();
      late.clear();
      judge.Lost();
      screen = std::make_unique<Screen>(number, site, judge, number == 5 || chance(40));
    } else if (op < 93) {
      site.refuseWrites = !site.refuseWrites;
    } else if (op < 94) {  // noise on the line for a while
      site.noiseUntil = site.now + (200 + below(3000)) * kMs;
      trail += QStringLiteral(" noise");
    } else if (site.wantFree) {
      screen->LineFree();
    } else {
      const qint64 ms = below(40);
      site.now += ms * kMs;
    }
    for (const std::string& control : screen->red()) judge.Red(control.c_str());
    judge.Settled();
    if (!judge.violations().empty()) break;
  }
  screen->Leave();
  judge.Left();
  Outcome o;
  o.ok = judge.violations().empty();
  o.report = judge.Report();
  o.trail = QStringLiteral("Form%1 seed %2:%3").arg(number).arg(seed).arg(trail.right(4000));
  o.counts = judge.counts();
  return o;
}

TEST(LedgerProperties, EveryInvariantHoldsOverRandomSequences) {
  const int sequences = qEnvironmentVariableIntValue("K9T_LEDGER_SEQUENCES") > 0
                            ? qEnvironmentVariableIntValue("K9T_LEDGER_SEQUENCES")
                            : 3000;
  const std::uint32_t base = qEnvironmentVariableIsSet("K9T_LEDGER_SEED")
                                 ? static_cast<std::uint32_t>(qEnvironmentVariableIntValue("K9T_LEDGER_SEED"))
                                 : 20270103u;
  QElapsedTimer timer;
  timer.start();
  LedgerJudge::Counts all;
  for (int i = 0; i < sequences; ++i) {
    const Outcome o = RunSequence(base + static_cast<std::uint32_t>(i), 200);
    all.presses += o.counts.presses;
    all.told += o.counts.told;
    all.confirmed += o.counts.confirmed;
    all.joined += o.counts.joined;
    all.refused += o.counts.refused;
    all.stopsBesideNotices += o.counts.stopsBesideNotices;
    ASSERT_TRUE(o.ok) << o.report.toStdString() << "\n" << o.trail.toStdString();
  }
  std::printf(
      "%d sequences of 200 steps in %.1f s: %d presses, %d told, %d confirmed, %d joined, %d "
      "refused; %d stops pressed while a notice stood\n",
      sequences, timer.elapsed() / 1000.0, all.presses, all.told, all.confirmed, all.joined,
      all.refused, all.stopsBesideNotices);
}

}  // namespace
}  // namespace k9t
