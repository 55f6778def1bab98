/*
 * Builds and steps the request sequences behind scanning, reading, restoring and saving. Next()
 * hands out one request and Took() brings its answer back. QueueJob pops items from a queue and
 * runs the answered item's callback, which may push further items or end the job through Fail().
 * ScanJob has no queue and steps through rates and IDs by a few flags instead. The queued
 * callbacks capture `this`, so a job must stay at its address while it has work left.
 */
#include "care/jobs.h"

#include <QCoreApplication>
#include <algorithm>

#include "link/line/line_address.h"
#include "link/rtu/modbus.h"

namespace k9t::care {
namespace {

constexpr int kCurrentStep = 40040;
constexpr int kTotalSteps = 40026;
// The restore writes these ahead of the steps, because the total in 40026 bounds which steps can
// be paged to.
const int kHeader[] = {40025, kTotalSteps, 40050};

// What the jobs say they do and why they stopped.
struct Text {
  // The jobs are not QObjects, so tr() comes from here. The context must stay the one PushWrites()
  // names in its QT_TRANSLATE_NOOP texts.
  Q_DECLARE_TR_FUNCTIONS(k9t::care::Jobs)
};

// One reason after another.
QString Joined(const QString& earlier, const QString& why) {
  // The two-argument arg() fills both places at once, so a "%1" inside `earlier` is not taken for
  // a marker.
  return earlier.isEmpty() ? why : Text::tr("%1；%2").arg(earlier, why);
}

// Both ends are included: a block from 40001 with quantity 12 reads as 40001 to 40012.
QString Range(const Block& b) {
  return b.quantity == 1 ? QString::number(b.first)
                         : Text::tr("%1 到 %2").arg(b.first).arg(b.first + b.quantity - 1);
}

Request Read(int first, int quantity) {
  return {Request::Kind::Read, first, quantity};
}

}  // namespace

bool IsLinkSetting(int number) {
  return number == 40017 || number == 40074 || number == 40075;
}

// --- QueueJob ----------------------------------------------------------------

std::optional<Request> QueueJob::Next() {
  if (queue_.empty()) return std::nullopt;
  current_ = std::move(queue_.front());
  queue_.pop_front();
  // The step goes in only now, so the write carries currentStep_ as it stands when sent.
  if (current_->putBack) current_->request.values = {static_cast<quint16>(currentStep_)};
  return current_->request;
}

void QueueJob::Took(const Request&, const Outcome& outcome) {
  if (!current_) return;
  ++done_;
  // The item is moved out first, so that its callback outlives current_ and a Cancel() from within
  // it sees nothing in flight.
  Item item = std::move(*current_);
  current_.reset();
  using S = Outcome::Status;
  if (outcome.status == S::Answered) {
    // A missing callback is allowed: SaveJob needs nothing from its answer.
    if (item.then) item.then(outcome);
    return;
  }
  if (outcome.status == S::NoAnswer && item.silent) {
    item.silent();
    return;
  }
  // A negative exception is no Modbus code, so it is told apart before any code is named.
  const QString why = outcome.status == S::NoAnswer
                          ? Text::tr("控制器没有应答（%1）").arg(item.what)
                      : outcome.exception < 0 ? Text::tr("数值无法发送（%1）").arg(item.what)
                      : outcome.exception == modbus::kSlaveBusy
                          ? Text::tr("控制器一直忙，没有执行（%1）").arg(item.what)
                          : Text::tr("控制器拒绝了请求（%1：%2）")
                                .arg(item.what, modbus::ExceptionName(outcome.exception));
  // A put-back that fails must not queue another one, or a controller that keeps refusing it would
  // hold the job for ever.
  Fail(why, item.putBack);
}

void QueueJob::Fail(const QString& why, bool putBackFailed) {
  error_ = Joined(error_, why);
  queue_.clear();
  if (pagedAway_ && !putBackFailed) PushPutBack();
}

void QueueJob::LineLost(const QString& why) {
  error_ = Joined(error_, Text::tr("通信中断：%1").arg(why));
  queue_.clear();
}

// A put-back already in flight is left to finish. One still waiting is dropped with the queue, so
// it is pushed anew while pagedAway_ is set. A second call changes nothing.
void QueueJob::Cancel() {
  if (cancelled_) return;
  cancelled_ = true;
  queue_.clear();
  if (pagedAway_ && !(current_ && current_->putBack)) PushPutBack();
}

void QueueJob::PushPage(int step) {
  // pagedAway_ turns true only when the write is answered; from then on Fail() and Cancel() queue
  // a put-back.
  Push({{Request::Kind::WriteOne, kCurrentStep, 1, {static_cast<quint16>(step)}},
        Text::tr("翻到第%1步，写入 40040").arg(step),
        [this](const Outcome&) { pagedAway_ = true; }});
  // The fields of all steps share the same register numbers, so a page that did not turn would
  // give or take another step's values. A mismatch ends the job before any field is touched.
  Push({Read(kCurrentStep, 1), Text::tr("读取 40040"), [this, step](const Outcome& o) {
          if (o.words.at(0) != step)
            Fail(Text::tr("控制器没有翻到第%1步（40040 读回 %2）").arg(step).arg(o.words[0]));
        }});
}

void QueueJob::PushPutBack() {
  if (currentStep_ <= 0) return;
  Item item{{Request::Kind::WriteOne, kCurrentStep, 1, {}},
            Text::tr("恢复当前步，写入 40040"),
            [this](const Outcome&) { pagedAway_ = false; }};
  item.putBack = true;
  Push(std::move(item));
}

// --- ScanJob -------------------------------------------------------------------

const std::vector<int>& ScanJob::UsualBauds() {
  static const std::vector<int> bauds = {9600, 19200, 38400, 57600, 115200};
  return bauds;
}

// BaudOrder(19200) gives 19200, 9600, 38400, 57600, 115200; a `first` outside the usual rates
// makes a list of six.
std::vector<int> ScanJob::BaudOrder(int first) {
  std::vector<int> order = {first};
  for (int b : UsualBauds())
    if (b != first) order.push_back(b);
  return order;
}

bool ScanJob::BaudOnWire(const QString& port) {
  return KindOfPortText(port) == LineKind::Serial;
}

qint64 ScanJob::WaitNs(int extraMs, int baud) {
  constexpr int kProbeBytes = 8 + modbus::ReadReplyLength(1);
  // Milliseconds and seconds both become nanoseconds. The 64-bit factor matters: from 2148 ms on,
  // the product would overflow an int.
  return qint64{extraMs} * 1'000'000 +
         static_cast<qint64>(1e9 * modbus::WireSeconds(kProbeBytes, baud));
}

// askingBaud_ reads the member bauds_, as the parameter has been moved from by then; this relies
// on bauds_ being declared first. An empty list gives rate 0 and a sweep that ends at once.
ScanJob::ScanJob(int firstId, int lastId, std::vector<int> bauds, int waitMs, bool findAll)
    : first_(firstId),
      last_(lastId),
      bauds_(std::move(bauds)),
      waitMs_(waitMs),
      findAll_(findAll),
      askingId_(firstId),
      askingBaud_(bauds_.empty() ? 0 : bauds_.front()) {}

bool ScanJob::over() const {
  return cancelled_ || !error_.isEmpty() || (!findAll_ && !found_.empty());
}

int ScanJob::Total() const {
  // A sweep that stopped early is whole at what it did.
  if (over()) return done_;
  // IDs 1 to 247 at 5 rates make 1235 probes; a range whose last ID lies below the first makes
  // none.
  return std::max(0, last_ - first_ + 1) * static_cast<int>(bauds_.size());
}

qint64 ScanJob::LeftNs(qint64 elapsedNs) const {
  if (over()) return 0;
  const int perBaud = std::max(0, last_ - first_ + 1);
  qint64 doneWait = 0, leftWait = 0;
  int left = 0;
  for (std::size_t i = 0; i < bauds_.size(); ++i) {
    // Rates before the current one are fully asked, later ones not at all. With 10 IDs and done_
    // at 13, the second rate (i = 1) has 13 - 10 = 3 asked and 7 left.
    const int asked = i < baudIndex_ ? perBaud : i == baudIndex_ ? done_ - int(i) * perBaud : 0;
    const qint64 wait = WaitNs(waitMs_, bauds_[i]);
    doneWait += asked * wait;
    leftWait += (perBaud - asked) * wait;
    left += perBaud - asked;
  }
  // The overrun per probe so far is assumed for the rest. If each wait is 100 ms and 13 probes
  // took 1430 ms, the overrun is 10 ms each, so 7 more need 700 + 70 = 770 ms. Quick answers can
  // make elapsed time fall below the waits, hence the floor at 0.
  const qint64 beyond = done_ > 0 ? std::max<qint64>(0, elapsedNs - doneWait) / done_ : 0;
  return leftWait + left * beyond;
}

// Each call gives one request. For IDs 1 and 2 at one rate the order is SetBaud, SetSlave 1, Read,
// SetSlave 2, Read, then nothing.
std::optional<Request> ScanJob::Next() {
  if (over()) return std::nullopt;
  while (baudIndex_ < bauds_.size()) {
    const int baud = bauds_[baudIndex_];
    if (!baudSet_) {
      baudSet_ = true;
      // One below the first, because the ID is raised before it is checked.
      id_ = first_ - 1;
      slaveSet_ = false;
      return Request{Request::Kind::SetBaud, baud};
    }
    if (!slaveSet_) {
      if (++id_ > last_) {
        ++baudIndex_;
        baudSet_ = false;
        continue;
      }
      slaveSet_ = true;
      return Request{Request::Kind::SetSlave, id_};
    }
    // Cleared so that the next call moves on to the next ID.
    slaveSet_ = false;
    askingId_ = id_;
    askingBaud_ = baud;
    // Called after the asking fields are set, so the callback sees this probe and not the one
    // before.
    if (onAsking) onAsking();
    // One probe per ID: a controller that is there answers the first.
    return Request{Request::Kind::Read, 40017, 1, {}, WaitNs(waitMs_, baud), 1};
  }
  return std::nullopt;
}

void ScanJob::Took(const Request& request, const Outcome& outcome) {
  // Only probes count as done; the answers to SetBaud and SetSlave carry no result.
  if (request.kind != Request::Kind::Read) return;
  ++done_;
  if (outcome.status == Outcome::Status::NoAnswer) return;
  find(id_, outcome);
}

void ScanJob::TookLate(const Request& request, int slave, const Outcome& outcome) {
  // The link forgets its requests when the line reopens at another rate, so
  // a late answer is one to a probe at the rate asked now.
  if (request.kind != Request::Kind::Read || baudIndex_ >= bauds_.size()) return;
  // The sweep may have moved past this ID, so `slave` is used and not id_. done_ stays, since the
  // probe was counted when it was given up.
  find(slave, outcome);
}

void ScanJob::find(int id, const Outcome& outcome) {
  const int baud = bauds_[baudIndex_];
  // A device is listed once per ID and rate, even if a late answer follows a timely one.
  for (const Found& f : found_)
    if (f.id == id && f.baud == baud) return;
  const Found f{id, baud,
                outcome.status == Outcome::Status::Answered ? int(outcome.words.at(0)) : -1};
  found_.push_back(f);
  if (onFound) onFound(f);
}

QString DurationText(qint64 ns) {
  // Rounded up, so time left never shows as 0 too early: 64.2 s becomes 65 and reads "1 分 05 秒".
  const qint64 seconds = (ns + 999'999'999) / 1'000'000'000;
  if (seconds < 60) return Text::tr("%1 秒").arg(seconds);
  return Text::tr("%1 分 %2 秒").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString ScanProgress(const ScanJob& job, qint64 elapsedNs) {
  const QString asking =
      Text::tr("正在询问 ID %1（%2 波特）").arg(job.askingId()).arg(job.askingBaud());
  const QString found = Text::tr("已找到 %n 个控制器", nullptr, int(job.found().size()));
  const QString left = DurationText(job.LeftNs(elapsedNs));
  return job.findsAll() ? Text::tr("%1；%2；还需约 %3").arg(asking, found, left)
                        : Text::tr("%1；%2；最多还需约 %3").arg(asking, found, left);
}

// --- ReadJob -------------------------------------------------------------------

ReadJob::ReadJob(int deviceId) {
  snapshot_.deviceId = deviceId;
  snapshot_.time = QDateTime::currentDateTime();
  std::vector<int> numbers;
  for (const Parameter& p : ControllerParameters()) numbers.push_back(p.number);
  for (const Block& b : BlocksOf(numbers)) {
    Push({Read(b.first, b.quantity), Text::tr("读取 %1").arg(Range(b)),
          [this, b](const Outcome& o) {
            for (int i = 0; i < b.quantity; ++i)
              snapshot_.registers.insert(b.first + i, o.words.at(static_cast<std::size_t>(i)));
          }});
  }
  // Asked last, because PushSteps() needs the total steps, which the parameter blocks before it
  // have brought.
  Push({Read(kCurrentStep, 1), Text::tr("读取当前步 40040"), [this](const Outcome& o) {
          NoteCurrentStep(o.words.at(0));
          PushSteps();
        }});
}

void ReadJob::PushSteps() {
  const int total = snapshot_.totalSteps();
  // Checked before queueing, so that a senseless total cannot fill the queue with page requests.
  if (total > kMaxSteps) {
    Fail(Text::tr("控制器的工程总步数（40026）为 %1，超过最大值 %2")
             .arg(total)
             .arg(kMaxSteps));
    return;
  }
  std::vector<int> numbers;
  for (const Parameter& p : StepParameters()) numbers.push_back(p.number);
  const std::vector<Block> blocks = BlocksOf(numbers);
  for (int step = 1; step <= total; ++step) {
    PushPage(step);
    // All blocks of a step are read before the next page turns, as 40040 decides whose fields they
    // show.
    for (const Block& b : blocks) {
      Push({Read(b.first, b.quantity), Text::tr("读取第%1步 %2").arg(step).arg(Range(b)),
            [this, b, step](const Outcome& o) {
              Values& fields = snapshot_.steps[step];
              for (int i = 0; i < b.quantity; ++i)
                fields.insert(b.first + i, o.words.at(static_cast<std::size_t>(i)));
            }});
    }
  }
  if (total > 0) PushPutBack();
}

// --- RestoreJob ----------------------------------------------------------------

RestoreJob::RestoreJob(const Snapshot& file, const Snapshot& controller, const QSet<Key>& ticked) {
  Values header, params, baud, id;
  QMap<int, Values> steps;
  for (const Difference& d : Compare(file, controller)) {
    // Equal values, values the file lacks and unticked rows are left alone; `left` is the file's
    // side.
    if (!d.differs() || !d.left || !ticked.contains({d.step, d.number})) continue;
    if (d.step > 0)
      steps[d.step].insert(d.number, *d.left);
    else if (std::find(std::begin(kHeader), std::end(kHeader), d.number) != std::end(kHeader))
      header.insert(d.number, *d.left);
    else if (d.number == 40017)
      id.insert(d.number, *d.left);
    else if (IsLinkSetting(d.number))
      baud.insert(d.number, *d.left);
    else
      params.insert(d.number, *d.left);
  }
  // The controller pages only within its total steps.
  const int total = header.contains(kTotalSteps) ? header[kTotalSteps] : controller.totalSteps();
  // Checked before anything is queued, so a refused plan writes nothing. Step 12 with a total of
  // 10 is refused unless 40026 is ticked and raises the total.
  for (auto it = steps.begin(); it != steps.end(); ++it) {
    if (it.key() > total) {
      error_ = Text::tr("第%1步超出了控制器的工程总步数 %2：请同时勾选 40026 工程总步数")
                   .arg(it.key())
                   .arg(total);
      return;
    }
  }
  PushWrites(0, header, false);
  if (!steps.isEmpty()) {
    Push({Read(kCurrentStep, 1), Text::tr("读取当前步 40040"),
          [this, total](const Outcome& o) {
            // Kept within the total that will hold: step 8 with the total cut to 5 is noted as 5,
            // and 0 as 1. max(total, 1) keeps the clamp's bounds in order when the total is 0.
            NoteCurrentStep(std::clamp<int>(o.words.at(0), 1, std::max(total, 1)));
          }});
    for (auto it = steps.begin(); it != steps.end(); ++it) {
      PushPage(it.key());
      PushWrites(it.key(), it.value(), false);
    }
    PushPutBack();
  }
  PushWrites(0, params, false);
  PushWrites(0, baud, true);
  PushWrites(0, id, true);
}

// Each block's write is followed directly by its read-back. planned_ grows here, while written_
// and unverified_ grow as answers come.
void RestoreJob::PushWrites(int step, const Values& values, bool linkSetting) {
  const QList<int> numbers = values.keys();
  for (const Block& b : BlocksOf(std::vector<int>(numbers.begin(), numbers.end()))) {
    std::vector<quint16> words;
    QList<Key> keys;
    for (int i = 0; i < b.quantity; ++i) {
      words.push_back(values.value(b.first + i));
      keys.append({step, b.first + i});
    }
    planned_ += keys;
    Push({{Request::Kind::Write, b.first, b.quantity, words},
          ForStep("k9t::care::Jobs", step, QT_TRANSLATE_NOOP("k9t::care::Jobs", "写入%2"),
                  QT_TRANSLATE_NOOP("k9t::care::Jobs", "写入第%1步 %2"))
              .arg(Range(b)),
          [this, keys](const Outcome&) { written_ += keys; }});
    Item verify{Read(b.first, b.quantity),
                ForStep("k9t::care::Jobs", step, QT_TRANSLATE_NOOP("k9t::care::Jobs", "读回%2"),
                        QT_TRANSLATE_NOOP("k9t::care::Jobs", "读回第%1步 %2"))
                    .arg(Range(b)),
                [this, keys, words](const Outcome& o) {
                  // Keys, words and answer run in step, so index i means the same register in
                  // each. A mismatch is noted and the job goes on.
                  for (int i = 0; i < keys.size(); ++i) {
                    const quint16 got = o.words.at(static_cast<std::size_t>(i));
                    if (got != words[static_cast<std::size_t>(i)])
                      unverified_.append(
                          {keys[i], Text::tr("写入 %1，读回 %2").arg(words[i]).arg(got)});
                  }
                }};
    // Without `silent`, a missing read-back would reach Fail() and drop what is still queued, such
    // as the ID write after the baud rate.
    if (linkSetting) {
      // The controller may take the new address or rate at once.
      verify.silent = [this, keys] {
        for (const Key& k : keys)
          unverified_.append({k, Text::tr("写入后控制器没有应答：新的设置可能已经生效")});
      };
    }
    Push(std::move(verify));
  }
}

SaveJob::SaveJob() {
  Push({{Request::Kind::Coil, 1}, Text::tr("参数保存00001")});
}

}  // namespace k9t::care
