#include "care/runner.h"

#include <algorithm>

#include "link/reply.h"
#include "link/rtu/modbus.h"
#include "screens/numeric_text.h"
#include "screens/port_text.h"
#include "screens/screen_numbers.h"

namespace k9t::care {
namespace {

std::uint8_t FunctionOf(Request::Kind kind) {
  switch (kind) {
    case Request::Kind::Read:
      return modbus::kReadHoldingRegisters;
    case Request::Kind::Write:
      return modbus::kWriteMultipleRegisters;
    case Request::Kind::WriteOne:
      return modbus::kWriteSingleRegister;
    case Request::Kind::Coil:
      return modbus::kWriteSingleCoil;
    default:
      return 0;
  }
}

}  // namespace

Runner::Runner(std::unique_ptr<SerialLine> line, QObject* parent)
    : QObject(parent), control_(std::move(line)) {
  // A link of the tool's own: its builders send through this control only.
  link_.RegisterControl(screens::kMain, &control_);
  link_.ActiveScreen = screens::kMain;
  timer_.setTimerType(Qt::PreciseTimer);
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &Runner::Tick);
  connect(&control_, &CommControl::OnComm, this, &Runner::onComm);
  connect(&control_, &CommControl::Fault, this, &Runner::onFault);
}

Runner::~Runner() {
  timer_.stop();
  control_.setPortOpen(false);
  link_.UnregisterControl(screens::kMain, &control_);
}

bool Runner::Start(const Target& target, Job* job, QString* error) {
  int number = 0;
  QString name;
  if (!ParsePortText(target.port, &number, &name, error)) return false;
  if (target.id < 0 || target.id > 255) {
    *error = tr("设备ID号必须在 0 到 255 之间");
    return false;
  }
  control_.setPortOpen(false);
  control_.setCommPort(number);
  control_.setPortName(name);
  control_.setSettings(QStringLiteral("%1,N,8,1").arg(target.baud));
  control_.setInputLen(0);
  control_.setRThreshold(1);
  if (!control_.setPortOpen(true)) {
    *error = control_.LastError();
    return false;
  }
  link_.SlaveId = static_cast<std::int16_t>(target.id);
  job_ = job;
  current_.reset();
  waiting_ = false;
  pauseUntilNs_ = -1;
  attempt_ = 0;
  job_->Attached(control_);
  emit progress(job_->Done(), job_->Total());
  arm();
  return true;
}

void Runner::Cancel() {
  if (!job_) return;
  job_->Cancel();
  // A wait has nothing to finish: it ends at once.
  if (pauseUntilNs_ >= 0) {
    pauseUntilNs_ = 0;
    arm();
  }
}

void Runner::Tick() {
  step();
  arm();
}

void Runner::step() {
  if (!job_) return;
  control_.Service();
  if (!job_) return;
  if (!control_.PortOpen()) {
    // onFault has ended the job already when the line was lost.
    job_->LineLost(control_.LastError());
    finish();
    return;
  }
  if (pauseUntilNs_ >= 0) {
    if (control_.NowNs() < pauseUntilNs_) return;
    pauseUntilNs_ = -1;
    const Request done = *std::exchange(current_, std::nullopt);
    job_->Took(done, {Outcome::Status::Answered});
    emit progress(job_->Done(), job_->Total());
    if (!job_) return;
  }
  if (waiting_) {
    const qint64 wait =
        current_->waitNs > 0 ? current_->waitNs : control_.ResponseTimeoutNs(frame_);
    if (control_.NowNs() < sentNs_ + wait) return;
    if (attempt_ >= current_->attempts) {
      take({Outcome::Status::NoAnswer});
      return;
    }
    if (control_.LineBusy()) return;
    send();
    return;
  }
  if (control_.LineBusy()) return;
  for (;;) {
    current_ = job_->Next();
    if (!current_) {
      finish();
      return;
    }
    if (current_->kind == Request::Kind::SetSlave) {
      link_.SlaveId = static_cast<std::int16_t>(current_->first);
      // Another address is another controller: what the silence of the last
      // one taught the pace says nothing of its round trip. A late reply of
      // the last one is still told apart by its address.
      control_.Pace().Reset();
      job_->Took(*current_, {Outcome::Status::Answered});
      continue;
    }
    if (current_->kind == Request::Kind::SetBaud) {
      // The link forgets what it kept as the line reopens: a late answer
      // from before can match nothing of ours any more.
      sent_.clear();
      control_.setPortOpen(false);
      control_.setSettings(QStringLiteral("%1,N,8,1").arg(current_->first));
      if (!control_.setPortOpen(true)) {
        job_->LineLost(control_.LastError());
        finish();
        return;
      }
      job_->Took(*current_, {Outcome::Status::Answered});
      continue;
    }
    if (current_->kind == Request::Kind::Wait) {
      pauseUntilNs_ = control_.NowNs() + std::max<qint64>(0, current_->waitNs);
      return;
    }
    break;
  }
  attempt_ = 0;
  send();
}

void Runner::send() {
  const Request& r = *current_;
  const int slave = link_.SlaveId;
  RequestHandle sent;
  switch (r.kind) {
    case Request::Kind::Read:
      control_.setRThreshold(modbus::ReadReplyLength(r.quantity));
      sent = link_.SendReadRegisters(slave, r.first - 40001, r.quantity);
      break;
    case Request::Kind::Write:
      control_.setRThreshold(modbus::kWriteReplyLength);
      link_.TxWords.assign(r.values.begin(), r.values.end());
      sent = link_.SendWriteRegisters(slave, r.first - 40001, static_cast<int>(r.values.size()));
      break;
    case Request::Kind::WriteOne:
      control_.setRThreshold(modbus::kWriteReplyLength);
      if (!r.values.empty()) sent = link_.SendWriteRegister(slave, r.first - 40001, r.values[0]);
      break;
    case Request::Kind::Coil:
      control_.setRThreshold(modbus::kWriteReplyLength);
      sent = link_.SendWriteCoil(slave, r.first - 1);
      break;
    default:
      break;
  }
  if (!sent.built) {
    // A value no frame can carry: nothing went out.
    take({Outcome::Status::Refused, {}, -1});
    return;
  }
  if (!sent.sent()) return;  // the line closed, or refused the write; the next tick says so
  sent_.push_back({sent.seq, r, slave});
  if (sent_.size() > Exchanges::kMaxKept) sent_.pop_front();
  ++attempt_;
  if (attempt_ == 1) firstSeq_ = sent.seq;
  frame_ = sent.frame;
  sentNs_ = control_.NowNs();
  waiting_ = true;
}

std::optional<Outcome> Runner::decode(const Request& request, int slave, const QByteArray& bytes) {
  const Reply reply = Reply::Matched(bytes, slave);
  const std::uint8_t function = FunctionOf(request.kind);
  Outcome outcome;
  if (reply.Is(function | modbus::kExceptionBit, 3)) {
    outcome.status = Outcome::Status::Refused;
    outcome.exception = reply.Byte(2);
  } else if (function == modbus::kReadHoldingRegisters) {
    if (!reply.Is(function, 3 + 2 * request.quantity)) return std::nullopt;
    outcome.status = Outcome::Status::Answered;
    for (int i = 0; i < request.quantity; ++i) outcome.words.push_back(reply.Word(3 + 2 * i));
  } else {
    if (!reply.Is(function, modbus::kWriteReplyLength - modbus::kCrcLength)) return std::nullopt;
    outcome.status = Outcome::Status::Answered;
  }
  return outcome;
}

void Runner::onComm() {
  if (!job_ || control_.CommEvent() != CommControl::kReceiveEvent) return;
  const QByteArray bytes = control_.Input();
  const Transmission& answers = control_.Answered();
  if (waiting_ && answers.seq >= firstSeq_ && answers.request == frame_) {
    onAnswer(bytes);
    return;
  }
  // The answer to a request already given up: it is that request's, by the
  // link's matching, never the one waited for now, whatever their bytes.
  const auto sent = std::find_if(sent_.begin(), sent_.end(),
                                 [&](const Sent& s) { return s.seq == answers.seq; });
  if (sent == sent_.end() || answers.request.isEmpty()) return;
  const Sent late = *sent;
  if (late.seq >= firstSeq_ && waiting_) return;  // a copy of the one waited for: not late
  sent_.erase(sent);
  if (auto outcome = decode(late.request, late.slave, bytes)) {
    outcome->roundTripNs = control_.NowNs() - answers.writtenNs;
    // An answer, but not to what was waited for: shown as such.
    control_.NoteStale(bytes);
    job_->TookLate(late.request, late.slave, *outcome);
    emit progress(job_->Done(), job_->Total());
  }
}

void Runner::onAnswer(const QByteArray& bytes) {
  std::optional<Outcome> outcome = decode(*current_, link_.SlaveId, bytes);
  if (!outcome) return;
  outcome->roundTripNs = control_.NowNs() - control_.Answered().writtenNs;
  const std::uint8_t function = FunctionOf(current_->kind);
  if (outcome->status == Outcome::Status::Refused) {
    const int code = outcome->exception;
    control_.NoteAccepted();
    if (code == modbus::kAcknowledge && function != modbus::kReadHoldingRegisters) {
      // Taken, and still being carried out: the write is done with.
      take({Outcome::Status::Answered, {}, 0, outcome->roundTripNs});
      return;
    }
    if ((code == modbus::kSlaveBusy || code == modbus::kAcknowledge) &&
        attempt_ < current_->attempts) {
      // Busy is no refusal: the request goes again once the link's RTO has
      // passed, within its attempts.
      const qint64 wait =
          current_->waitNs > 0 ? current_->waitNs : control_.ResponseTimeoutNs(frame_);
      sentNs_ = control_.NowNs() - wait + control_.Pace().Rto();
      arm();
      return;
    }
    take(*outcome);
    return;
  }
  control_.NoteAccepted();
  take(*outcome);
}

void Runner::take(const Outcome& outcome) {
  waiting_ = false;
  attempt_ = 0;
  // An answered request has no late answer to wait for; one given up may.
  if (outcome.status != Outcome::Status::NoAnswer)
    std::erase_if(sent_, [this](const Sent& s) { return s.seq >= firstSeq_; });
  const Request request = *current_;
  current_.reset();
  job_->Took(request, outcome);
  emit progress(job_->Done(), job_->Total());
  // Inside the control's receive path, before it has settled what the
  // bytes left on the line: the next step looks once it has, and the next
  // request goes as soon as the line is free (3.5 characters after this
  // reply).
  if (job_ && timerEnabled_) timer_.start(0);
}

void Runner::arm() {
  if (!job_ || !timerEnabled_) {
    timer_.stop();
    return;
  }
  const qint64 now = control_.NowNs();
  qint64 due = control_.LineFreeAtNs();
  if (pauseUntilNs_ >= 0) due = std::max(due, pauseUntilNs_);
  if (waiting_) {
    const qint64 wait =
        current_->waitNs > 0 ? current_->waitNs : control_.ResponseTimeoutNs(frame_);
    due = std::max(due, sentNs_ + wait);
  }
  // The timer counts whole milliseconds: it is set to the last one before
  // the deadline, and the sub-millisecond rest goes by in turns of the event
  // loop, so that the request leaves on time rather than up to a
  // millisecond late.
  const qint64 ms = std::clamp<qint64>((due - now) / 1'000'000, 0, kTickMs);
  timer_.start(static_cast<int>(ms));
}

void Runner::onFault(const QString& message) {
  // A fault that leaves the port open does not end the job; the request waits on and can be sent
  // again.
  if (!job_ || control_.PortOpen()) return;
  // The control would try to reopen by itself; a care run stops instead and
  // says what it did.
  control_.setPortOpen(false);
  job_->LineLost(message);
  finish();
}

void Runner::finish() {
  timer_.stop();
  sent_.clear();
  control_.setPortOpen(false);
  job_ = nullptr;
  current_.reset();
  waiting_ = false;
  pauseUntilNs_ = -1;
  emit finished();
}

}  // namespace k9t::care
