// "调试验收…": the acceptance run in a window. The steps are ticked, the
// operator gives the go ahead once ("机器将要运动"), each step's result
// comes as it ends, "停止" and Esc stop the machine, and the report is
// written at the end, also when the run was stopped half-way.
#pragma once

#include <QDateTime>
#include <map>
#include <memory>

#include "care/care_window.h"
#include "care/commission.h"

class QCheckBox;
class QSpinBox;

namespace k9t::care {

class CommissionWindow : public CareWindow {
  Q_OBJECT
 public:
  CommissionWindow(LineOwner& main, ScreenHost& host);
  ~CommissionWindow() override;

  QLineEdit* ReferenceBox;
  QLineEdit* ReportBox;
  QSpinBox* CyclesBox;
  std::map<CommissionStep, QCheckBox*> StepBoxes;  // "Step_home" ...
  QPushButton* StartButton;
  QTableWidget* Results;

  const CommissionJob* job() const { return job_.get(); }

 protected:
  void setIdle(bool idle) override;

 private:
  void start();
  // Runs with the operator's go ahead given (or not needed).
  void go(CommissionSettings settings, const Target& target);
  bool asking_ = false;
  void showResult(const StepResult& result);
  void runEnded();
  std::unique_ptr<CommissionJob> job_;
  QString report_;
  QDateTime started_;
  QList<QWidget*> inputs_;
};

}  // namespace k9t::care
