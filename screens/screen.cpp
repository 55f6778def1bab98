#include "screen.h"

#include "echo_display.h"
#include "modbus.h"
#include "module1.h"
#include "screen_host.h"
#include "serial_line.h"
#include "traffic.h"

namespace k9t {
namespace {
// A write-single-coil request as far as its timing goes: its length and
// function, and so its echo's length.
const QByteArray kCoilRequestShape = QByteArray::fromHex("01050000FF000000");
}  // namespace

const QString Screen::kNoticeTitle = QStringLiteral("提示");

Screen::Screen(int number, Module1& link, ScreenHost& host, QWidget* parent)
    : QWidget(parent), MSComm1(host.NewLine()), link(link), host(host), number_(number) {
  setObjectName(QStringLiteral("Form%1").arg(number));
  setWindowTitle(objectName());
  Timer1.setTimerType(Qt::PreciseTimer);
  Timer1.setObjectName(QStringLiteral("Timer1"));
  connect(&Timer1, &QTimer::timeout, this, &Screen::Tick);
  connect(&MSComm1, &CommControl::OnComm, this, &Screen::onComm);
  connect(&MSComm1, &CommControl::Fault, this, &Screen::onFault);
  connect(&MSComm1, &CommControl::Restored, this, [this] { OnRestored(); });
  MSComm1.setMatching(true);
  MSComm1.setTap(host.Tap(), number_);
  link.RegisterControl(number_, &MSComm1);
}

Screen::~Screen() {
  Timer1.stop();
  MSComm1.setPortOpen(false);
  link.UnregisterControl(number_, &MSComm1);
}

void Screen::load() {
  OpenLine();
  Timer1.start();
  CommState = 0;
  ReplyTag = 0;
}

void Screen::leave() {
  Timer1.stop();
  MSComm1.setPortOpen(false);
  link.UnregisterControl(number_, &MSComm1);
}

void Screen::PrepareControl() {
  MSComm1.setInputLen(1024);
  MSComm1.setSettings(link.PortSettings);
  MSComm1.setInputMode(1);
  MSComm1.setInputLen(0);
  MSComm1.setRThreshold(1);
}

bool Screen::OpenLine() {
  MSComm1.setCommPort(link.PortNumber);
  MSComm1.setPortName(link.PortName);
  PrepareControl();
  return MSComm1.setPortOpen(true);
}

void Screen::Tick() {
  MSComm1.Service();
  checkDeadlines();
  if (!MSComm1.PortOpen() || MSComm1.LineBusy()) return;
  if (resendCommand()) return;
  OnTick();
}

void Screen::syncState() {
  if (CommState.entries() == seenEntries_) return;
  seenEntries_ = CommState.entries();
  // Whatever was written before this entry answers an older request.
  entrySeq_ = MSComm1.NextSeq();
  awaited_.clear();
  onceSeq_ = 0;
}

bool Screen::noteSent(quint64 seqBefore) {
  if (MSComm1.NextSeq() == seqBefore) return false;
  awaited_ = link.TxFrame;
  return true;
}

bool Screen::ReadRegisters(const HoldingRegister& first, int quantity) {
  syncState();
  const quint64 before = MSComm1.NextSeq();
  MSComm1.setRThreshold(modbus::ReadReplyLength(quantity));
  if (!link.SendReadRegisters(link.SlaveId, first.wire(), quantity)) return false;
  noteSent(before);
  return true;
}

bool Screen::SlaveTakesWrites() const {
  return link.SlaveId >= modbus::kLowestSlave && link.SlaveId <= modbus::kHighestSlave;
}

bool Screen::TellNoWriteAddress() {
  host.Tell(kNoticeTitle,
            QStringLiteral("设备ID号 %1 不是一台控制器的地址（0 是广播地址，248 到 255 保留），"
                           "命令没有发送。请输入控制器的设备ID号（1 到 247）后点击“设定”。")
                .arg(link.SlaveId));
  return false;
}

bool Screen::writable() {
  syncState();
  if (SlaveTakesWrites()) return true;
  if (refusedEntry_ != CommState.entries()) {
    refusedEntry_ = CommState.entries();
    TellNoWriteAddress();
  }
  return false;
}

bool Screen::WriteCoil(const Coil& coil) {
  if (!writable()) return false;
  const quint64 before = MSComm1.NextSeq();
  MSComm1.setRThreshold(modbus::kWriteReplyLength);
  if (!link.SendWriteCoil(link.SlaveId, coil.wire())) return false;
  noteSent(before);
  return true;
}

bool Screen::WriteRegister(const HoldingRegister& reg, int value) {
  if (!writable()) return false;
  const quint64 before = MSComm1.NextSeq();
  MSComm1.setRThreshold(modbus::kWriteReplyLength);
  if (!link.SendWriteRegister(link.SlaveId, reg.wire(), value)) return false;
  noteSent(before);
  return true;
}

bool Screen::WriteRegisters(const HoldingRegister& first, int quantity) {
  if (!writable()) return false;
  const quint64 before = MSComm1.NextSeq();
  MSComm1.setRThreshold(modbus::kWriteReplyLength);
  if (!link.SendWriteRegisters(link.SlaveId, first.wire(), quantity)) return false;
  noteSent(before);
  return true;
}

bool Screen::WriteCoilOnce(const Coil& coil) {
  if (!writable()) return false;
  if (onceEntry_ == CommState.entries()) return false;  // already written in this state
  const quint64 before = MSComm1.NextSeq();
  MSComm1.setRThreshold(modbus::kWriteReplyLength);
  if (!link.SendWriteCoil(link.SlaveId, coil.wire()) || !noteSent(before)) return false;
  onceEntry_ = CommState.entries();
  onceSeq_ = before;
  onceCoil_ = coil;
  onceWrittenNs_ = MSComm1.NowNs();
  onceTimeoutNs_ = MSComm1.ResponseTimeoutNs(link.TxFrame);
  return true;
}

void Screen::OnUnconfirmed(const Coil&) {}

void Screen::TellUnconfirmed(const QString& caption) {
  // In the strip and the traffic monitor as well, after the message is closed.
  if (Traffic* tap = host.Tap()) tap->NoteUnconfirmed(number_, caption, MSComm1.NowNs());
  host.Tell(kNoticeTitle,
            QStringLiteral("“%1”未确认：控制器没有应答，命令可能没有执行。请检查通信后再按一次。")
                .arg(caption));
}

bool Screen::SendCommand(const Coil& coil, const QString& caption, Resend resend) {
  if (!SlaveTakesWrites()) return TellNoWriteAddress();
  if (!MSComm1.PortOpen() && resend == Resend::Never) {
    // Starting the machine later, when the line is back, would surprise.
    host.Tell(kNoticeTitle,
              QStringLiteral("串口未打开，“%1”没有发送。请等通信恢复后再按。").arg(caption));
    return false;
  }
  // A command pressed again while it is pending is the same command.
  for (auto it = commands_.begin(); it != commands_.end(); ++it)
    if (it->coil.number == coil.number) {
      commands_.erase(it);
      break;
    }
  commands_.push_back({coil, caption, resend});
  SideCommand& c = commands_.back();
  if (MSComm1.PortOpen() && MSComm1.LineBusy()) {
    // A reply, or the answer to the last request, is on the two-wire line,
    // where the controller would not hear the command: it goes out first
    // thing on the next tick that finds the line free, and its time for an
    // echo counts from the press.
    c.writtenNs = MSComm1.NowNs();
    c.timeoutNs = MSComm1.ResponseTimeoutNs(kCoilRequestShape);
    return true;
  }
  if (MSComm1.PortOpen()) writeCommand(c);
  if (c.seq == 0 && resend == Resend::Never) {
    commands_.pop_back();
    return false;
  }
  return true;
}

void Screen::writeCommand(SideCommand& c) {
  const quint64 before = MSComm1.NextSeq();
  MSComm1.setRThreshold(modbus::kWriteReplyLength);
  if (!link.SendWriteCoil(link.SlaveId, c.coil.wire()) || MSComm1.NextSeq() == before) return;
  c.seq = before;
  if (c.firstSeq == 0) c.firstSeq = before;
  c.frame = link.TxFrame;
  if (c.writtenNs < 0) {
    c.writtenNs = MSComm1.NowNs();
    c.timeoutNs = MSComm1.ResponseTimeoutNs(link.TxFrame);
  }
}

bool Screen::resendCommand() {
  // A command held at its press while the line was busy goes first.
  for (SideCommand& c : commands_) {
    if (c.seq != 0 || c.writtenNs < 0) continue;
    writeCommand(c);
    return true;
  }
  for (SideCommand& c : commands_) {
    if (c.resend != Resend::UntilEcho) continue;
    writeCommand(c);
    return true;
  }
  return false;
}

bool Screen::overdue(quint64 seq, qint64 writtenNs, qint64 timeoutNs) const {
  qint64 from = writtenNs;
  const qint64 answered = MSComm1.LastAnswerNs();
  if (answered > from && MSComm1.IsUnanswered(seq)) from = answered;
  return MSComm1.NowNs() >= from + timeoutNs;
}

void Screen::checkDeadlines() {
  syncState();
  if (onceSeq_ != 0 && overdue(onceSeq_, onceWrittenNs_, onceTimeoutNs_)) {
    onceSeq_ = 0;
    OnUnconfirmed(onceCoil_);
  }
  for (auto it = commands_.begin(); it != commands_.end();) {
    if (it->writtenNs < 0 || it->told || !overdue(it->seq, it->writtenNs, it->timeoutNs)) {
      ++it;
      continue;
    }
    it->told = true;
    const QString caption = it->caption;
    // A stop goes on until its echo; anything else is given up.
    if (it->resend == Resend::Never)
      it = commands_.erase(it);
    else
      ++it;
    TellUnconfirmed(caption);
  }
}

void Screen::GoTo(int target) {
  host.Show(target);
  link.ActiveScreen = static_cast<std::uint8_t>(target);
}

void Screen::SetEcho(EchoDisplay* display) {
  echo_ = display;
  connect(&MSComm1, &CommControl::Discarded, display,
          [display](const QByteArray& bytes) { display->appendBytes(bytes); });
}

void Screen::onComm() {
  if (MSComm1.CommEvent() != CommControl::kReceiveEvent) return;
  const Reply reply(MSComm1.Input(), link);
  if (reply.bytes().isEmpty()) return;
  const Transmission answers = MSComm1.Answered();
  const bool echo = reply.bytes().size() > 1 &&
                    static_cast<std::uint8_t>(reply.bytes().at(1)) == modbus::kWriteSingleCoil;
  // The copies of a repeated command are alike, and an echo is matched to
  // the oldest one still waiting: the echo of any copy of this press
  // confirms it.
  bool confirmed = false;
  for (auto it = commands_.begin(); it != commands_.end(); ++it)
    if (echo && it->seq != 0 && answers.seq >= it->firstSeq && answers.seq <= it->seq &&
        answers.request == it->frame) {
      commands_.erase(it);
      confirmed = true;
      break;
    }
  syncState();
  if (answers.seq >= entrySeq_ && !awaited_.isEmpty() && answers.request == awaited_) {
    // Every rule that takes a reply moves the state on.
    const std::uint64_t entries = CommState.entries();
    OnReply(reply);
    confirmed = confirmed || CommState.entries() != entries;
  }
  // A command's echo is an answer too: the link and its figures count it.
  if (confirmed) {
    MSComm1.NoteDecoded(reply.bytes(), answers);
  } else {
    MSComm1.NoteStale(reply.bytes());
  }
  // A reply to an abandoned request, or to a repeat already answered, is
  // never decoded into the current state; it is only shown.
  if (echo_) echo_->appendBytes(reply.bytes());
}

void Screen::onFault(const QString& message) {
  host.Tell(QStringLiteral("通信错误"), message);
  // A moving command held for a busy line when the line went is not sent
  // later: starting the machine when the line is back would surprise.
  for (auto it = commands_.begin(); it != commands_.end();) {
    if (it->resend != Resend::Never || it->seq != 0) {
      ++it;
      continue;
    }
    const QString caption = it->caption;
    it = commands_.erase(it);
    host.Tell(kNoticeTitle,
              QStringLiteral("串口已断开，“%1”没有发送。请等通信恢复后再按。").arg(caption));
  }
}

}  // namespace k9t
