/*
 * Tests a line by reading registers at each rate, then turns the counts and times into findings, a
 * verdict and a text report. LineTestJob goes through the rates one by one; beginBaud() and
 * endBaud() take the link's running counters before and after, so that each BaudResult holds only
 * its own share. Attached() must come before the first Next(), or those counters and the adapter
 * stay unread. Judge() alone decides what counts as a finding, and VerdictText(), FindingText()
 * and ReportText() only word what it returns.
 */
#include "care/line_test.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <climits>
#include <cmath>

#include "link/comm_control.h"
#include "link/protocol/crc16.h"
#include "link/line/line_address.h"
#include "link/rtu/modbus.h"

namespace k9t::care {
namespace {

struct Text {
  Q_DECLARE_TR_FUNCTIONS(k9t::care::LineTest)
};

// A read of `quantity` registers from `first` as it goes on the wire.
QByteArray ReadFrame(int slave, int first, int quantity) {
  // Register 40001 is address 0 on the wire, so 40017 goes out as 16, bytes 00 10.
  const int address = first - 40001;
  QByteArray f;
  f.append(static_cast<char>(slave));
  f.append(static_cast<char>(modbus::kReadHoldingRegisters));
  f.append(static_cast<char>(address >> 8));
  f.append(static_cast<char>(address & 0xFF));
  f.append(static_cast<char>(quantity >> 8));
  f.append(static_cast<char>(quantity & 0xFF));
  const Crc16 crc = CalcCrc16(std::span(reinterpret_cast<const std::uint8_t*>(f.constData()),
                                        static_cast<std::size_t>(f.size())));
  // The CRC goes low byte first, unlike the address and quantity, which go high byte first.
  f.append(static_cast<char>(crc.lo));
  f.append(static_cast<char>(crc.hi));
  return f;
}

// Round trips the test takes for a slow controller, and for uneven ones.
constexpr qint64 kSlowTurnaroundNs = 20'000'000;
constexpr qint64 kUnevenSpreadNs = 20'000'000;

}  // namespace

// --- BaudResult ------------------------------------------------------------------

qint64 BaudResult::PercentileNs(double p) const {
  // -1 means no samples; DurationMs() shows it as a dash.
  if (roundTripsNs.empty()) return -1;
  // A copy is sorted, because roundTripsNs pairs with wiresNs by index and must keep its order.
  std::vector<qint64> sorted = roundTripsNs;
  std::sort(sorted.begin(), sorted.end());
  // Nearest rank: the smallest value at or above p percent of them.
  const auto n = static_cast<double>(sorted.size());
  // For 10 samples p = 50 gives rank 5, the fifth smallest, and p = 99 gives ceil(9.9) = 10, the
  // largest. The floor of 1 keeps p = 0 from indexing before the start.
  const auto rank = static_cast<std::size_t>(std::max(1.0, std::ceil(p / 100.0 * n)));
  return sorted[std::min(rank, sorted.size()) - 1];
}

qint64 BaudResult::TurnaroundNs() const {
  if (roundTripsNs.empty()) return -1;
  // Where the wire time cannot be told from the round trip, the plain median stands.
  if (!WireShown()) return PercentileNs(50);
  BaudResult less;
  // Each read loses its own wire time before the median is taken, since reads differ in length: 30
  // ms with 12 ms on the wire counts as 18 ms. A read quicker than its wire time counts as 0, and
  // one without a wire time is kept whole.
  for (std::size_t i = 0; i < roundTripsNs.size(); ++i)
    less.roundTripsNs.push_back(
        std::max<qint64>(0, roundTripsNs[i] - (i < wiresNs.size() ? wiresNs[i] : 0)));
  return less.PercentileNs(50);
}

qint64 BaudResult::WireNs() const {
  if (wiresNs.empty()) return 0;
  qint64 sum = 0;
  for (qint64 w : wiresNs) sum += w;
  // The mean, cut to whole nanoseconds; the median is compared with it in WireShown().
  return sum / static_cast<qint64>(wiresNs.size());
}

bool BaudResult::WireShown() const {
  // A median below the mean wire time shows that the bytes did not travel at the nominal rate, so
  // subtracting that time would be meaningless.
  return wireCounted && !roundTripsNs.empty() && PercentileNs(50) >= WireNs();
}

const std::vector<qint64>& Histogram::EdgesNs() {
  static const std::vector<qint64> edges = {
      1'000'000,   2'000'000,   5'000'000,     10'000'000,    20'000'000,   50'000'000,
      100'000'000, 200'000'000, 500'000'000, 1'000'000'000, 2'000'000'000, 5'000'000'000};
  return edges;
}

Histogram HistogramOf(const BaudResult& baud) {
  const auto& edges = Histogram::EdgesNs();
  Histogram h;
  // One bin more than edges: the first lies below the lowest edge, the last from the highest
  // upwards.
  h.counts.assign(edges.size() + 1, 0);
  for (qint64 t : baud.roundTripsNs) {
    // A time equal to an edge falls in the bin above it: exactly 2 ms gives bin 2, from 2 to 5 ms,
    // and 7 s gives the last bin, 12.
    const auto bin = std::upper_bound(edges.begin(), edges.end(), t) - edges.begin();
    ++h.counts[static_cast<std::size_t>(bin)];
  }
  return h;
}

// --- Judging -------------------------------------------------------------------

std::vector<LineFinding> Judge(const LineTestResult& result) {
  using K = LineFinding::Kind;
  std::vector<LineFinding> out;
  for (const BaudResult& b : result.bauds) {
    // A rate cancelled before its first read says nothing and gets no finding.
    if (b.asked == 0) continue;
    const auto add = [&](K kind, bool problem = true) { out.push_back({kind, b.baud, problem}); };
    // Late and refused answers also prove that a device is there, so only a rate with none of the
    // three counts as mute.
    if (b.answered + b.late + b.refused == 0) {
      // At another rate it answered: the controller does not use this one,
      // which says nothing against the line.
      const bool other = std::any_of(result.bauds.begin(), result.bauds.end(), [&](const BaudResult& r) {
        return r.baud != b.baud && r.answered + r.late + r.refused > 0;
      });
      add(K::NoReplies, !other);
      // Nothing else can be told of a rate that did not answer; the bytes
      // that came all the same say something of it.
      if (b.crcErrors > 0) add(K::CrcErrors);
      if (b.echoSeen) add(K::Echo, false);
      continue;
    }
    if (b.silent() > 0) add(K::Lost);  // broken answers are told as such
    if (b.late > 0) add(K::Late);
    if (b.crcErrors > 0) add(K::CrcErrors);
    if (b.lengthErrors > 0) add(K::LengthErrors);
    // Stray bytes are told only when no broken answer could account for them.
    if (b.crcErrors == 0 && b.lengthErrors == 0 && b.strayBytes > 0) add(K::StrayBytes);
    if (b.refused > 0) add(K::Refused);
    // An echo is a notice and not a problem, as the link removes it; the same holds for the other
    // findings added with false.
    if (b.echoSeen) add(K::Echo, false);
    const qint64 turnaround = b.TurnaroundNs();
    // With late answers the delay is already told as Late, so slowness is not reported twice.
    if (b.late == 0 && turnaround > kSlowTurnaroundNs) add(K::SlowTurnaround, false);
    const qint64 median = b.PercentileNs(50), p99 = b.PercentileNs(99);
    // Both tests must pass. A median of 5 ms with 99% at 26 ms is uneven (26 > 20, gap 21 ms); at
    // 24 ms the gap of 19 ms is too small, and a 10 ms median with 35 ms fails the factor of four.
    if (b.late == 0 && median >= 0 && p99 > 4 * median && p99 - median > kUnevenSpreadNs)
      add(K::Uneven, false);
  }
  // This belongs to the adapter and not to a rate, so its baud is 0.
  if (result.adapter.kind == UsbAdapter::Kind::Usb && result.adapter.timerMs > 1)
    out.push_back({K::LatencyTimer, 0, false});
  return out;
}

bool LineIsGood(const LineTestResult& result) {
  // A line that was lost, or one where no rate was begun, is never good. Notices do not spoil the
  // result, and a cancelled test is judged by what it got done.
  if (!result.error.isEmpty() || result.bauds.empty()) return false;
  const auto findings = Judge(result);
  return std::none_of(findings.begin(), findings.end(),
                      [](const LineFinding& f) { return f.problem; });
}

// --- The job -------------------------------------------------------------------

LineTestJob::LineTestJob(const QString& port, int id, std::vector<int> bauds, int count,
                         const QString& sysfs)
    : bauds_(std::move(bauds)), sysfs_(sysfs) {
  result_.port = port;
  result_.id = id;
  // At least one read per rate, whatever the caller asks for.
  result_.count = std::clamp(count, 1, kMostCount);
  result_.first = kFirst;
  result_.least = kQuantity;
  // The read lengths run from kQuantity in kShapes steps of one register, so this is the longest.
  result_.most = kQuantity + kShapes - 1;
  result_.serialPort = KindOfPortText(port) == LineKind::Serial;
  // On a network line or the built-in controller no rate reaches the
  // controller's wire: one rate is all there is to test.
  if (!result_.serialPort && bauds_.size() > 1) bauds_.erase(bauds_.begin() + 1, bauds_.end());
}

int LineTestJob::Total() const {
  return static_cast<int>(bauds_.size()) * result_.count;
}

void LineTestJob::Attached(const CommControl& line) {
  // Only the address is kept: the line must outlive its use here, including the endBaud() that
  // LineLost() calls.
  line_ = &line;
  if (result_.serialPort) {
    result_.device = line.DeviceName();
    result_.adapter = ReadUsbAdapter(result_.device, sysfs_);
  }
}

// Must run with the line already at the new rate, since the timeout and the counters are taken
// from it here.
void LineTestJob::beginBaud() {
  BaudResult b;
  b.baud = bauds_[index_];
  if (line_) {
    before_ = line_->Figures();
    // Asked for the longest read, so that waitNs holds for the shorter ones as well.
    b.waitNs = line_->ResponseTimeoutNs(ReadFrame(result_.id, kFirst, result_.most));
    b.wireCounted = line_->line().timing().sharedWire;
  }
  result_.bauds.push_back(std::move(b));
  if (onBaud) onBaud(bauds_[index_]);
}

// Does nothing without a line or a begun rate. The link's counters run on through the whole test,
// so each figure is the present value less the one beginBaud() kept.
void LineTestJob::endBaud() {
  if (!line_ || result_.bauds.empty()) return;
  BaudResult& b = current();
  const LinkFigures& now = line_->Figures();
  b.crcErrors = now.rejectedCrc - before_.rejectedCrc;
  b.lengthErrors = now.rejectedLength - before_.rejectedLength;
  b.strayBytes = now.bytesDiscarded - before_.bytesDiscarded;
  b.echoes = now.echoesRemoved - before_.echoesRemoved;
  // The link may know of an echo from before this rate, so a count of 0 does not rule one out.
  b.echoSeen = b.echoes > 0 || line_->Echo().Seen();
}

// For each rate the order is SetBaud (but for the first), the reads, at most one grace wait, then
// endBaud().
std::optional<Request> LineTestJob::Next() {
  if (!result_.error.isEmpty()) return std::nullopt;
  while (index_ < bauds_.size()) {
    if (result_.cancelled) {
      // What the rate under way did stays, as far as it went.
      if (started_) endBaud();
      started_ = false;
      index_ = bauds_.size();
      break;
    }
    if (!started_) {
      started_ = true;
      graced_ = false;
      readsLeft_ = result_.count;
      // The first rate is not set, so the line must be open at bauds_[0] already. For later rates
      // beginBaud() waits for the answer to this request, in Took().
      if (index_ > 0) return Request{Request::Kind::SetBaud, bauds_[index_]};
      beginBaud();
    }
    if (readsLeft_ > 0) {
      --readsLeft_;
      // Counted as it goes out. A read that brings no answer adds to no other count, so the losses
      // show as the difference.
      ++current().asked;
      // One copy: a read that goes unanswered is a loss, not a reason to ask again.
      const int quantity = kQuantity + reads_++ % kShapes;
      return Request{Request::Kind::Read, kFirst, quantity, {}, 0, 1};
    }
    if (!graced_) {
      // Set before the conditions are checked, so each rate waits once at most.
      graced_ = true;
      // The last reads may still be answered: as late as the latest so far.
      const BaudResult& b = current();
      // Waiting pays only if late answers have been seen at this rate and some reads are still
      // open.
      if (b.late > 0 && b.asked > b.answered + b.late + b.refused) {
        // A quarter more than the longest time so far, less the wait each read already had: 400 ms
        // longest and 300 ms waited give 400 + 100 - 300 = 200 ms, up to kMostGraceNs.
        const qint64 grace =
            std::min(kMostGraceNs, b.MaxNs() + b.MaxNs() / 4 - b.waitNs);
        if (grace > 0) return Request{Request::Kind::Wait, 0, 0, {}, grace};
      }
    }
    // After the grace wait, so that answers arriving during it are in the figures; started_ is
    // still true then and TookLate() accepts them.
    endBaud();
    started_ = false;
    ++index_;
  }
  return std::nullopt;
}

void LineTestJob::Took(const Request& request, const Outcome& outcome) {
  using S = Outcome::Status;
  if (request.kind == Request::Kind::SetBaud) {
    // The line is at the new rate now, so the counters can be taken.
    beginBaud();
    return;
  }
  if (request.kind != Request::Kind::Read || result_.bauds.empty()) return;
  // Every read counts as done, answered or not, so that progress reaches Total().
  ++done_;
  BaudResult& b = current();
  // An unanswered read changes no count of the rate; if its answer still comes, TookLate() adds
  // it.
  if (outcome.status == S::Answered) {
    ++b.answered;
    note(b, request, outcome);
  } else if (outcome.status == S::Refused && outcome.exception > 0) {
    ++b.refused;
    b.refusedCode = outcome.exception;
    note(b, request, outcome);
  }
}

void LineTestJob::note(BaudResult& b, const Request& request, const Outcome& outcome) const {
  const bool refused = outcome.status == Outcome::Status::Refused;
  // A refusal is shorter than a full answer, so it is charged less wire time.
  const int reply = refused ? modbus::kExceptionLength : modbus::ReadReplyLength(request.quantity);
  // Both lists grow together here, which keeps index i the same read in each, as TurnaroundNs()
  // needs.
  b.roundTripsNs.push_back(outcome.roundTripNs);
  // The 8 is the length of a read request; WireSeconds() gives seconds, turned into nanoseconds.
  b.wiresNs.push_back(static_cast<qint64>(1e9 * modbus::WireSeconds(8 + reply, b.baud)));
}

void LineTestJob::TookLate(const Request& request, int slave, const Outcome& outcome) {
  (void)slave;
  // Between rates there is no result the answer could belong to, so it is dropped.
  if (request.kind != Request::Kind::Read || result_.bauds.empty() || !started_) return;
  // The line reopens between rates: an answer is of the rate under way.
  BaudResult& b = current();
  if (outcome.status == Outcome::Status::Answered) {
    ++b.late;
    note(b, request, outcome);
  } else if (outcome.status == Outcome::Status::Refused) {
    ++b.refused;
    b.refusedCode = outcome.exception;
    note(b, request, outcome);
  }
}

void LineTestJob::LineLost(const QString& why) {
  // A set error makes Next() end the test; the figures of the rate under way are still closed, so
  // the report can show them.
  result_.error = why;
  if (started_) endBaud();
  started_ = false;
}

// On failure `bauds` may hold the rates before the bad one, so callers must go by the return
// value. `why` is set only on failure.
bool ParseBaudList(const QString& text, bool allowTwice, std::vector<int>* bauds, QString* why) {
  bauds->clear();
  // split() keeps empty parts, so an empty text and "9600,,19200" are both refused below.
  for (const QString& b : text.split(u',')) {
    if (b.trimmed().isEmpty()) {
      *why = Text::tr("波特率列表中有空项：取以逗号分隔的波特率，每个都必须是以下之一：%1")
                 .arg(StandardBaudList(", "));
      return false;
    }
    const auto baud = ParseStandardBaud(b);
    if (!baud) {
      *why = Text::tr("波特率列表中的“%1”不是可用的波特率：每个都必须是以下之一：%2")
                 .arg(b.trimmed(), StandardBaudList(", "));
      return false;
    }
    if (!allowTwice && std::find(bauds->begin(), bauds->end(), *baud) != bauds->end()) {
      *why = Text::tr("波特率列表中的 %1 给出了两次").arg(*baud);
      return false;
    }
    bauds->push_back(*baud);
  }
  return true;
}

QString SysfsRoot() {
  const QString given = qEnvironmentVariable("K9T_SYSFS");
  // A variable that is set but empty counts as not set.
  return given.isEmpty() ? QStringLiteral("/sys") : given;
}

// --- Words ---------------------------------------------------------------------

// A count for Qt's plural forms, which take an int.
int Count(quint64 n) {
  // Capped before the cast, as a larger count could turn negative.
  return int(std::min<quint64>(n, INT_MAX));
}

// 1.5 s shows as "1.50 s", 9.99 ms keeps two decimals and 12.34 ms shows as "12.3 ms"; a negative
// time means there is none.
QString DurationMs(qint64 ns) {
  if (ns < 0) return QStringLiteral("—");
  if (ns >= 1'000'000'000) return Text::tr("%1 s").arg(static_cast<double>(ns) / 1e9, 0, 'f', 2);
  return Text::tr("%1 ms").arg(static_cast<double>(ns) / 1e6, 0, 'f', ns < 10'000'000 ? 2 : 1);
}

QString VerdictText(const LineTestResult& result) {
  // A lost line outranks every finding, as the figures are then incomplete.
  if (!result.error.isEmpty()) return Text::tr("线路测试中断：%1").arg(result.error);
  if (result.bauds.empty()) return Text::tr("没有进行测试");
  const auto findings = Judge(result);
  const bool problem = std::any_of(findings.begin(), findings.end(),
                                   [](const LineFinding& f) { return f.problem; });
  // Notices alone give the middle verdict; only an empty list of findings makes the line good.
  QString verdict = problem            ? Text::tr("线路有问题")
                    : findings.empty() ? Text::tr("线路良好")
                                       : Text::tr("线路可用，但请注意下面的情况");
  if (result.cancelled) verdict = Text::tr("%1（测试已取消，只完成了一部分）").arg(verdict);
  return verdict;
}

QString FindingText(const LineFinding& f, const LineTestResult& result) {
  using K = LineFinding::Kind;
  const BaudResult* b = nullptr;
  for (const BaudResult& r : result.bauds)
    if (r.baud == f.baud) b = &r;
  // Stands in when no rate matches, as for LatencyTimer with its baud of 0, so that `b` can always
  // be followed.
  static const BaudResult none;
  if (!b) b = &none;
  const QString at = Text::tr("%1 波特").arg(f.baud);
  switch (f.kind) {
    case K::NoReplies: {
      bool other = false;
      // The same test as in Judge(): another rate that answered turns the advice from checking the
      // wiring to a rate that is not in use.
      for (const BaudResult& r : result.bauds)
        if (r.baud != f.baud && r.answered + r.late + r.refused > 0) other = true;
      if (other)
        return Text::tr("%1：%2 次读取都没有应答。控制器不用这个波特率（在其他波特率下有应答）。")
            .arg(at)
            .arg(b->asked);
      return Text::tr("%1：%2 次读取都没有应答。请检查设备ID号（%3）和波特率是否与控制器相同、"
                      "控制器是否通电、A/B 两根线是否接反；不知道设备ID号或波特率时，"
                      "用 工具 → 查找控制器…")
          .arg(at)
          .arg(b->asked)
          .arg(result.id);
    }
    case K::Lost:
      return Text::tr("%1：%2 次读取中有 %3 次没有任何应答（丢失 %4%）。线路上丢了请求或应答："
                      "请检查接线和接地、屏蔽线、线路两端的 120 Ω 终端电阻、线长和附近的干扰源"
                      "（变频器、电机电缆）；也可以降低波特率再试。")
          .arg(at)
          .arg(b->asked)
          .arg(b->silent())
          .arg(100.0 * b->silent() / std::max(1, b->asked), 0, 'f', 1);
    case K::Late:
      return Text::tr("%1：%n 个应答在等待 %2 之后才到（最长 %3）。控制器应答太慢，或中间的"
                      "网关、转换器延迟很大；本工具会等待并重发，但每个命令都会变慢。",
                      nullptr, b->late)
          .arg(at, DurationMs(b->waitNs), DurationMs(b->MaxNs()));
    case K::CrcErrors:
      return Text::tr("%1：%n 个应答的 CRC 错误。字节在线路上被改变了：干扰、接地不良、"
                      "缺少终端电阻或波特率有偏差；请检查接线，或降低波特率再试。",
                      nullptr, Count(b->crcErrors))
          .arg(at);
    case K::LengthErrors:
      return Text::tr("%1：%n 个应答不完整（长度不足）。字节在线路上丢失：干扰、转换器来不及处理，"
                      "或者线路上另有主站同时在发送。",
                      nullptr, Count(b->lengthErrors))
          .arg(at);
    case K::StrayBytes:
      return Text::tr("%1：线路上有 %n 个字节不属于任何应答。另一台主站或设备在同一线路上发送，"
                      "或者有干扰；请确认线路上只有一台主站。",
                      nullptr, Count(b->strayBytes))
          .arg(at);
    case K::Refused:
      // The longest read tells the span: its last register is first + most - 1.
      return Text::tr("%1：控制器拒绝读取 %2 到 %3（%4）。这个设备ID号可能是另一种设备。")
          .arg(at)
          .arg(result.first)
          .arg(result.first + result.most - 1)
          .arg(modbus::ExceptionName(b->refusedCode));
    case K::Echo:
      return Text::tr("%1：适配器把发送的每个字节送回（回显）：两线 RS-485 转换器在发送时没有关闭"
                      "接收。本工具会去除回显，其他主站软件却可能把回显当作应答；请换用能自动切换"
                      "收发的转换器，或关闭它的回显（本地回显）开关。")
          .arg(at);
    case K::SlowTurnaround:
      return Text::tr("%1：控制器每次应答要 %2（中位，%3）。这对 Modbus 控制器偏慢：控制器忙、"
                      "中间有网关或转换器延迟；通信可以进行，但每个命令都会慢一些。")
          .arg(at)
          .arg(DurationMs(b->TurnaroundNs()))
          .arg(b->WireShown() ? Text::tr("已扣除传输时间") : Text::tr("未扣除传输时间"));
    case K::Uneven:
      return Text::tr("%1：应答时间很不均匀（中位 %2，99% 在 %3 之内，最长 %4）：USB 转换器的"
                      "延迟计时器、电脑负载或中间的网关会造成这种情况。")
          .arg(at)
          .arg(DurationMs(b->PercentileNs(50)), DurationMs(b->PercentileNs(99)),
               DurationMs(b->MaxNs()));
    case K::LatencyTimer:
      // "%2" stands twice in the text and one arg() fills both.
      return Text::tr("USB 转换器 %1 的延迟计时器为 %2 ms：每个应答最多晚到 %2 ms。建议改为 1 ms："
                      "sudo sh -c 'echo 1 > %3'")
          .arg(result.adapter.name)
          .arg(result.adapter.timerMs)
          .arg(result.adapter.timerPath);
  }
  return {};
}

QString AdapterText(const LineTestResult& result) {
  if (!result.serialPort) {
    return KindOfPortText(result.port) == LineKind::Builtin
               ? Text::tr("虚拟控制器（程序内置），没有适配器")
               : Text::tr("网络线路，没有本机的 USB 适配器");
  }
  const UsbAdapter& a = result.adapter;
  // An adapter without a known driver is shown by its name alone.
  const QString driver = a.driver.isEmpty() ? a.name : Text::tr("%1，%2").arg(a.driver, a.name);
  switch (a.kind) {
    case UsbAdapter::Kind::Unknown:
      return Text::tr("（只在 Linux 上检查 USB 适配器）");
    case UsbAdapter::Kind::Missing:
      return Text::tr("不是 USB 适配器（设备 %1 不存在）").arg(result.device);
    case UsbAdapter::Kind::PseudoTerminal:
      return Text::tr("不是 USB 适配器（伪终端）");
    case UsbAdapter::Kind::NotUsb:
      return Text::tr("不是 USB 适配器（本机串口 %1）").arg(driver);
    case UsbAdapter::Kind::Usb:
      // A negative timerMs means the adapter has no timer to read.
      if (a.timerMs < 0) return Text::tr("USB 适配器（%1），没有延迟计时器").arg(driver);
      return Text::tr("USB 适配器（%1），延迟计时器 %2 ms").arg(driver).arg(a.timerMs);
  }
  return {};
}

// The order must match TableRow(), cell for cell. ReportText() sizes its widths from this header,
// so a longer row would index past their end.
QStringList TableHeader() {
  return {Text::tr("波特率"), Text::tr("读取"),     Text::tr("应答"),     Text::tr("迟到"),
          Text::tr("丢失"),   Text::tr("丢失率"),   Text::tr("CRC 错误"), Text::tr("长度错误"),
          Text::tr("中位"),   Text::tr("99%"),      Text::tr("最长"),     Text::tr("回显")};
}

QStringList TableRow(const BaudResult& b) {
  return {QString::number(b.baud),
          QString::number(b.asked),
          QString::number(b.answered + b.refused),
          QString::number(b.late),
          QString::number(b.lost()),
          QStringLiteral("%1%").arg(b.lostPercent(), 0, 'f', 1),
          QString::number(b.crcErrors),
          QString::number(b.lengthErrors),
          DurationMs(b.PercentileNs(50)),
          DurationMs(b.PercentileNs(99)),
          DurationMs(b.MaxNs()),
          b.echoSeen ? Text::tr("有") : Text::tr("无")};
}

namespace {

// Columns the width a terminal gives them: CJK characters take two.
int Width(const QString& text) {
  // "中位" takes 4 columns. A character outside the 16-bit range comes as two units of 1 each, which
  // also makes 2.
  int w = 0;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    w += (u >= 0x1100 && (u <= 0x115F || (u >= 0x2E80 && u <= 0xA4CF) ||
                          (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0xF900 && u <= 0xFAFF) ||
                          (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60) ||
                          (u >= 0xFFE0 && u <= 0xFFE6)))
             ? 2
             : 1;
  }
  return w;
}

QString Padded(const QString& text, int width, bool right) {
  // Text wider than the column is kept whole, with no fill.
  const QString fill(std::max(0, width - Width(text)), u' ');
  return right ? fill + text : text + fill;
}

// Takes 0 up to the number of edges, as HistogramOf() counts its bins: bin 3 is "5 ms – 10 ms".
QString BinName(std::size_t i) {
  const auto& edges = Histogram::EdgesNs();
  const auto name = [](qint64 ns) {
    return ns >= 1'000'000'000 ? Text::tr("%1 s").arg(static_cast<double>(ns) / 1e9)
                               : Text::tr("%1 ms").arg(ns / 1'000'000);
  };
  if (i == 0) return Text::tr("< %1").arg(name(edges[0]));
  if (i == edges.size()) return Text::tr("≥ %1").arg(name(edges.back()));
  return Text::tr("%1 – %2").arg(name(edges[i - 1]), name(edges[i]));
}

}  // namespace

QString HistogramText(const BaudResult& baud, int barWidth) {
  const Histogram h = HistogramOf(baud);
  // The histogram has a bin for every edge and one more, so there is always an element to point
  // to.
  const int most = *std::max_element(h.counts.begin(), h.counts.end());
  // From the first bin with an answer to the last, so that the bars say
  // where the answers lie without a column of empty lines.
  std::size_t from = 0, to = h.counts.size();
  while (from < h.counts.size() && h.counts[from] == 0) ++from;
  while (to > from && h.counts[to - 1] == 0) --to;
  QStringList lines;
  int nameWidth = 0;
  for (std::size_t i = from; i < to; ++i) nameWidth = std::max(nameWidth, Width(BinName(i)));
  for (std::size_t i = from; i < to; ++i) {
    const int n = h.counts[i];
    // Rounded up so that a single answer still shows: with 200 at most and a width of 40, one
    // answer gives (40 + 199) / 200 = 1 block, 200 give 40 and none gives 0.
    const int bar = most > 0 ? (n * barWidth + most - 1) / most : 0;
    lines << QStringLiteral("  %1  %2 %3")
                 .arg(Padded(BinName(i), nameWidth, true), QString(bar, QChar(0x2588)))
                 .arg(n);
  }
  // Without any round trip no bin is left, and the text is empty.
  return lines.join(u'\n');
}

QString ReportText(const LineTestResult& result) {
  QStringList out;
  out << Text::tr("线路测试：%1，设备ID %2，每种波特率 %3 次读取（从 %4 起 %5 到 %6 个寄存器），"
                  "只读，不写入控制器")
             .arg(result.port)
             .arg(result.id)
             .arg(result.count)
             .arg(result.first)
             .arg(result.least)
             .arg(result.most);
  out << Text::tr("适配器：%1").arg(AdapterText(result));
  if (!result.bauds.empty()) {
    const QStringList header = TableHeader();
    std::vector<QStringList> rows = {header};
    for (const BaudResult& b : result.bauds) rows.push_back(TableRow(b));
    // Widths are in terminal columns and not characters, so Chinese headings line up with the
    // numbers below them.
    std::vector<int> widths(header.size(), 0);
    for (const QStringList& r : rows)
      for (qsizetype c = 0; c < r.size(); ++c)
        widths[static_cast<std::size_t>(c)] =
            std::max(widths[static_cast<std::size_t>(c)], Width(r[c]));
    for (const QStringList& r : rows) {
      QStringList cells;
      // The rate in the first column is flush left, the figures after it flush right.
      for (qsizetype c = 0; c < r.size(); ++c)
        cells << Padded(r[c], widths[static_cast<std::size_t>(c)], c > 0);
      out << cells.join(QStringLiteral("  "));
    }
    for (const BaudResult& b : result.bauds) {
      // A rate without answers has no times to show; its row in the table still tells the losses.
      if (b.roundTripsNs.empty()) continue;
      out << Text::tr("往返时间（%1 波特）：控制器的应答时间（中位）%2%3")
                 .arg(b.baud)
                 .arg(DurationMs(b.TurnaroundNs()))
                 .arg(b.WireShown() ? Text::tr("，已扣除传输时间（平均 %1）").arg(DurationMs(b.WireNs()))
                                    : Text::tr("，这条线路上没有传输时间可扣除"));
      out << HistogramText(b);
    }
  }
  out << Text::tr("结论：%1").arg(VerdictText(result));
  // The findings come in Judge()'s order: rate by rate, the adapter's last.
  for (const LineFinding& f : Judge(result))
    out << (f.problem ? Text::tr("  问题：%1") : Text::tr("  注意：%1")).arg(FindingText(f, result));
  return out.join(u'\n') + u'\n';
}

}  // namespace k9t::care
