/*
 * Lets the line test run as one step of a larger job. A thin wrapper passes requests, outcomes and
 * control calls straight to the test job, then puts that job's result into words for the report.
 * The factory at the end is the way in from outside.
 */
#include "care/commission_line.h"

#include <QCoreApplication>

#include "care/line_test.h"

namespace k9t::care {
namespace {

struct Text {
  Q_DECLARE_TR_FUNCTIONS(k9t::care::CommissionLine)
};

class LineTest : public LineStepJob {
 public:
  // The list of baud rates holds just the target's own, so the step tries no other rate.
  explicit LineTest(const Target& target)
      : job_(target.port, target.id, {target.baud}, LineTestJob::kDefaultCount, SysfsRoot()) {}

  std::optional<Request> Next() override { return job_.Next(); }
  void Took(const Request& request, const Outcome& outcome) override {
    job_.Took(request, outcome);
  }
  void TookLate(const Request& request, int slave, const Outcome& outcome) override {
    job_.TookLate(request, slave, outcome);
  }
  void Attached(const CommControl& line) override { job_.Attached(line); }
  void LineLost(const QString& why) override { job_.LineLost(why); }
  void Cancel() override { job_.Cancel(); }
  int Done() const override { return job_.Done(); }
  int Total() const override { return job_.Total(); }

  bool good() const override { return job_.result().error.isEmpty() && LineIsGood(job_.result()); }
  QString verdict() const override {
    const LineTestResult& r = job_.result();
    // An error stands alone as the verdict; the findings are then not judged here.
    if (!r.error.isEmpty()) return r.error;
    // A line with a problem says which, in the step's reason.
    QStringList problems;
    // Findings that are no problem are left out here and appear in figures().
    for (const LineFinding& f : Judge(r))
      if (f.problem) problems << FindingText(f, r);
    return problems.isEmpty()
               ? VerdictText(r)
               : Text::tr("%1：%2").arg(VerdictText(r), problems.join(Text::tr("；")));
  }
  QStringList figures() const override {
    const LineTestResult& r = job_.result();
    QStringList lines;
    const QStringList header = TableHeader();
    for (const BaudResult& b : r.bauds) {
      const QStringList row = TableRow(b);
      QStringList cells;
      // Stops at the shorter of header and row, so neither is read past its end.
      for (qsizetype i = 0; i < std::min(header.size(), row.size()); ++i)
        cells << Text::tr("%1 %2").arg(header[i].trimmed(), row[i].trimmed());
      lines << cells.join(Text::tr("，"));
    }
    for (const LineFinding& f : Judge(r)) lines << FindingText(f, r);
    lines << AdapterText(r);
    return lines;
  }

 private:
  LineTestJob job_;
};

}  // namespace

// Each call makes a new test, owned by the caller, so no result carries over between runs.
LineStepFactory LineTestStep() {
  return [](const Target& target) -> std::unique_ptr<LineStepJob> {
    return std::make_unique<LineTest>(target);
  };
}

}  // namespace k9t::care
