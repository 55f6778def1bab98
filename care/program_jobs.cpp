/*
 * Builds the queues of requests that read a step program from the controller and write one back.
 * Step registers are reached by paging, so a step's requests follow its PushPage. The read job
 * grows its own queue, because the number of steps is known only after the header has arrived. The
 * write job queues everything in its constructor from the differences between two programs; Next
 * then counts the requests handed out, so that a cancel waits for the border between two steps.
 */
#include "care/program_jobs.h"

#include <QCoreApplication>
#include <algorithm>

namespace k9t::care {
namespace {

struct Text {
  Q_DECLARE_TR_FUNCTIONS(k9t::care::ProgramJobs)
};

Request Read(int first, int quantity) {
  return {Request::Kind::Read, first, quantity};
}

QString Range(int first, int quantity) {
  return quantity == 1 ? QString::number(first)
                       : Text::tr("%1 到 %2").arg(first).arg(first + quantity - 1);
}

// The runs of registers a step is read and written in.
std::vector<Block> StepBlocks() {
  std::vector<int> numbers;
  for (const Parameter& p : StepParameters()) numbers.push_back(p.number);
  return BlocksOf(numbers);
}

}  // namespace

// --- Reading -------------------------------------------------------------------

ProgramReadJob::ProgramReadJob() {
  // The header and the current step in one read; the step's window between
  // them comes along.
  constexpr int kFirst = kProjectNumber, kCount = kCurrentStepRegister - kProjectNumber + 1;
  // One read of 16 registers, 40025 to 40040: word 0 is the project number, word 1 the total and
  // word 15 the current step.
  Push({Read(kFirst, kCount), Text::tr("读取工程头 %1").arg(Range(kFirst, kCount)),
        [this](const Outcome& o) {
          header_.insert(kProjectNumber, o.words.at(0));
          header_.insert(kTotalStepsRegister, o.words.at(1));
          header_.insert(kCurrentStepRegister, o.words.at(kCount - 1));
          NoteCurrentStep(o.words.at(kCount - 1));
        }});
  // The steps are queued from this handler, as the total must be in header_ first.
  Push({Read(kProjectLoops, 1), Text::tr("读取工程循环次数 40050"), [this](const Outcome& o) {
          header_.insert(kProjectLoops, o.words.at(0));
          PushSteps();
        }});
}

void ProgramReadJob::PushSteps() {
  const int total = totalSteps();
  if (total > kMaxSteps) {
    Fail(Text::tr("控制器的工程总步数（40026）为 %1，超过最大值 %2").arg(total).arg(kMaxSteps));
    return;
  }
  const std::vector<Block> blocks = StepBlocks();
  for (int step = 1; step <= total; ++step) {
    PushPage(step);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      const Block b = blocks[i];
      const bool last = i + 1 == blocks.size();
      // The handler runs long after this loop, so it captures b, step and last by value.
      Push({Read(b.first, b.quantity), Text::tr("读取第%1步 %2").arg(step).arg(Range(b.first, b.quantity)),
            [this, b, step, last](const Outcome& o) {
              Values& fields = steps_[step];
              for (int k = 0; k < b.quantity; ++k)
                fields.insert(b.first + k, o.words.at(static_cast<std::size_t>(k)));
              // A step counts only with its last block, so a step broken off halfway is not in
              // stepsRead_.
              if (last) stepsRead_ = step;
            }});
    }
  }
  if (total > 0) PushPutBack();
}

// The total is replaced by the steps read completely: after a break in step 4 of 10 the result has
// 3 steps.
Program ProgramReadJob::program() const {
  Values header = header_;
  header.insert(kTotalStepsRegister, static_cast<quint16>(stepsRead_));
  return ProgramFromWords(header, steps_);
}

// --- Writing -------------------------------------------------------------------

ProgramWriteJob::ProgramWriteJob(const Program& program, const Program& controller)
    : target_(program) {
  const Values target = HeaderWords(program), now = HeaderWords(controller);
  const int oldTotal = controller.total(), newTotal = program.total();
  for (int number : {kProjectNumber, kProjectLoops})
    if (target.value(number) != now.value(number)) PushWrite(0, number, {target.value(number)});
  // Growing from 3 to 5 steps, 5 must stand in 40026 before 40040 is set to 4.
  if (newTotal > oldTotal) PushWrite(0, kTotalStepsRegister, {target.value(kTotalStepsRegister)});
  // Put back on a cancel or a failure: within the old total, which stands
  // until the steps are written.
  NoteCurrentStep(std::clamp(static_cast<int>(controller.currentStep), 1, std::max(oldTotal, 1)));
  const std::vector<Block> blocks = StepBlocks();
  bool paged = false;
  for (int step = 1; step <= newTotal; ++step) {
    const Values want = StepWords(program.steps[static_cast<std::size_t>(step - 1)]);
    const bool fresh = step > oldTotal;
    const Values have = fresh ? Values{} : StepWords(controller.steps[static_cast<std::size_t>(step - 1)]);
    // Within each run, from the first register that differs to the last.
    std::vector<std::pair<int, std::vector<quint16>>> writes;
    for (const Block& b : blocks) {
      int lo = -1, hi = -1;
      for (int n = b.first; n < b.first + b.quantity; ++n) {
        // Registers between two differences go along: if the first and fourth of a run differ, all
        // four are written in one frame. A step beyond the old total has nothing to compare with
        // and is written whole.
        if (fresh || want.value(n) != have.value(n)) {
          if (lo < 0) lo = n;
          hi = n;
        }
      }
      if (lo < 0) continue;
      // A pair goes in one frame, both words.
      if (const int c = ColumnOf(lo); ProgramColumns()[std::size_t(c)].reg.number != lo) --lo;
      if (const int c = ColumnOf(hi); ProgramColumns()[std::size_t(c)].pair() &&
                                      ProgramColumns()[std::size_t(c)].reg.number == hi)
        ++hi;
      std::vector<quint16> words;
      for (int n = lo; n <= hi; ++n) words.push_back(want.value(n));
      writes.emplace_back(lo, words);
    }
    if (writes.empty()) continue;
    // Taken before PushPage, so that the span covers the paging and all of the step's writes.
    const int begin = static_cast<int>(queue_.size());
    PushPage(step);
    paged = true;
    for (std::size_t i = 0; i < writes.size(); ++i) {
      const bool last = i + 1 == writes.size();
      PushWrite(step, writes[i].first, writes[i].second,
                last ? std::function<void()>([this, step] { stepsWritten_.append(step); }) : nullptr);
    }
    whole_.push_back({begin, static_cast<int>(queue_.size())});
  }
  const int begin = static_cast<int>(queue_.size());
  // A shrinking total forces this write even when the current step is unchanged, as 40040 was not
  // necessarily within the new total.
  pageCurrent_ = paged || newTotal < oldTotal || program.currentStep != controller.currentStep;
  if (pageCurrent_)
    PushWrite(0, kCurrentStepRegister, {target.value(kCurrentStepRegister)});
  if (newTotal < oldTotal) PushWrite(0, kTotalStepsRegister, {target.value(kTotalStepsRegister)});
  whole_.push_back({begin, static_cast<int>(queue_.size())});
}

// Queues a write and its read-back. Keys enter planned_ now, written_ once the write is answered,
// and unverified_ if the value read back differs; `after` runs after the read-back in either case.
void ProgramWriteJob::PushWrite(int step, int first, const std::vector<quint16>& words,
                                std::function<void()> after) {
  QList<Key> keys;
  for (int i = 0; i < static_cast<int>(words.size()); ++i) keys.append({step, first + i});
  planned_ += keys;
  const int quantity = static_cast<int>(words.size());
  const QString range = Range(first, quantity);
  // One register as the project screen writes it, function 06 (never a
  // pair's half: a pair is written whole).
  Push({{quantity == 1 ? Request::Kind::WriteOne : Request::Kind::Write, first, quantity, words},
        step > 0 ? Text::tr("写入第%1步 %2").arg(step).arg(range) : Text::tr("写入 %1").arg(range),
        [this, keys](const Outcome&) { written_ += keys; }});
  Push({Read(first, quantity),
        step > 0 ? Text::tr("读回第%1步 %2").arg(step).arg(range) : Text::tr("读回 %1").arg(range),
        [this, keys, words, after](const Outcome& o) {
          for (int i = 0; i < keys.size(); ++i) {
            const quint16 got = o.words.at(static_cast<std::size_t>(i));
            if (got != words[static_cast<std::size_t>(i)])
              unverified_.append({keys[i], Text::tr("写入 %1，读回 %2").arg(words[i]).arg(got)});
          }
          if (after) after();
        }});
}

std::optional<Request> ProgramWriteJob::Next() {
  const int index = popped_;
  if (cancelPending_ && !cancelled_ && error_.isEmpty() && !queue_.empty()) {
    const bool inside = std::any_of(whole_.begin(), whole_.end(), [index](const Span& s) {
      // A span's first item may still be cancelled, as nothing of it has run. With a span from 4
      // to 9, a cancel waits at 5 to 8 and is taken at 4 or 9.
      return index > s.begin && index < s.end;
    });
    if (!inside) QueueJob::Cancel();
  }
  auto next = QueueJob::Next();
  if (next) ++popped_;
  return next;
}

void ProgramWriteJob::Cancel() {
  // Taken up by Next at the next step's start.
  cancelPending_ = true;
}

}  // namespace k9t::care
