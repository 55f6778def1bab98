// Reading the whole step program from the controller and writing a program
// back: each step paged through 40040 as the backup pages it, every value
// written read back, the controller's current step put back.
#pragma once

#include "care/jobs.h"
#include "care/program.h"

namespace k9t::care {

// The header, then every step, then the current step put back. A lost line
// or a cancel leaves the steps read so far in stepsRead().
class ProgramReadJob : public QueueJob {
 public:
  ProgramReadJob();
  // What was read; the whole program only when error() is empty and the job
  // was not cancelled.
  Program program() const;
  // The steps read completely, from step 1 on.
  int stepsRead() const { return stepsRead_; }
  int totalSteps() const { return header_.value(kTotalStepsRegister); }

 private:
  void PushSteps();
  Values header_;
  QMap<int, Values> steps_;
  int stepsRead_ = 0;
};

// Writes what differs between `program` (checked, without problems) and
// `controller` (read just before), each write read back:
//  - the project number and the loops;
//  - the total steps when it grows, before any step beyond the old total is
//    paged to;
//  - each step that differs, paged to and written in as few frames as its
//    registers allow (one function-16 frame per run of registers);
//  - the current step, when it differs or steps were paged;
//  - the total steps when it shrinks, after the current step stands within it.
// 40040 is never set above the total the controller holds at that moment.
// A cancel takes effect between two steps, never inside one; the
// controller's own current step is then put back.
class ProgramWriteJob : public QueueJob {
 public:
  ProgramWriteJob(const Program& program, const Program& controller);
  std::optional<Request> Next() override;
  void Cancel() override;

  // A register (step 0) or a step's register.
  const QList<Key>& written() const { return written_; }
  const QList<QPair<Key, QString>>& unverified() const { return unverified_; }
  const QList<Key>& planned() const { return planned_; }
  // The steps written whole, in their order.
  const QList<int>& stepsWritten() const { return stepsWritten_; }
  const Program& target() const { return target_; }
  // Nothing differs: the job asks for nothing.
  bool nothingToDo() const { return planned_.isEmpty() && !pageCurrent_; }

 private:
  void PushWrite(int step, int first, const std::vector<quint16>& words,
                 std::function<void()> after = nullptr);
  // Items from `begin` to `end` (exclusive) run without a cancel between them.
  struct Span {
    int begin, end;
  };
  Program target_;
  std::vector<Span> whole_;
  int popped_ = 0;
  bool cancelPending_ = false;
  bool pageCurrent_ = false;
  QList<Key> planned_, written_;
  QList<QPair<Key, QString>> unverified_;
  QList<int> stepsWritten_;
};

}  // namespace k9t::care
