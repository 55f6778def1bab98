// "线路测试…": timed reads at the rates asked, the table of what came back,
// and what it shows of the line in words. It only reads.
#pragma once

#include <memory>

#include "care/care_window.h"

class QPlainTextEdit;

namespace k9t::care {

class LineTestJob;

class LineTestWindow : public CareWindow {
  Q_OBJECT
 public:
  LineTestWindow(LineOwner& main, ScreenHost& host);
  ~LineTestWindow() override;

  QLineEdit* RatesBox;  // empty: the rate of the baud box only
  QLineEdit* CountBox;
  QPushButton* StartButton;
  QLabel* Verdict;
  QTableWidget* Table;
  QPlainTextEdit* Details;  // the findings, the adapter, the histograms

 protected:
  void setIdle(bool idle) override;

 private:
  void start();
  void showResult();
  std::unique_ptr<LineTestJob> job_;
};

}  // namespace k9t::care
