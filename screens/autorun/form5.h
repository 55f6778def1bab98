// The auto-run monitor: while the controller runs its stored project the
// screen polls five blocks without pause (run count and coordinate 1; step,
// inputs, output 1 and motor 1; outputs 2 and 3; coordinate 2; motor 2),
// one read a tick, and plots both coordinates. Its six buttons queue a coil
// for the start of the next poll cycle; the run-count box, once clicked and
// changed, is written to the controller on every tick until a button or
// the box is clicked again. The state boxes carry a lamp beside their text
// (green ON, grey OFF). "记录到文件…" logs every poll cycle's values as CSV;
// the plot's samples and the log are the program's (ScreenHost::KeptAutoRun),
// so they go on across visits to the screen.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>
#include <optional>

#include "screens/autorun/autorun_record.h"
#include "screens/autorun/coordinate_plot.h"
#include "screens/file_log.h"
#include "screens/screen.h"

namespace k9t {

class Form5 : public Screen {
  Q_OBJECT
 public:
  static constexpr int kNumber = screens::kAutoRun;
  static constexpr int kIntervalMs = 100;
  // CommState while a button's coil is in flight; 0 to 4 are the poll steps.
  static constexpr std::uint8_t kCommandInFlight = 200;
  // CommandCode: 0 nothing pending, 10 to 15 a button, and the run-count box.
  static constexpr std::uint8_t kNoCommand = 0;
  static constexpr std::uint8_t kRunCountArmed = 19;
  static constexpr std::uint8_t kWritingRunCount = 20;
  static constexpr std::int64_t kMaxRunCount = 2147483647;

  static QString RunCountRange();  // the refusal shown at the box
  static QString WritingHint();

  Form5(Module1& link, ScreenHost& host);

  void load() override;

  QLabel* Label1;  // "自动运行界面"
  QLabel* Label2;  // coordinate 1
  QLineEdit* Text1;
  QLabel* Label10;  // coordinate 2
  QLineEdit* Text14;
  QLabel* Label3;  // run count
  QLineEdit* Text3;
  QLabel* Label9;  // "次"
  QLabel* Label4;  // step
  QLineEdit* Text2;
  QLabel* Label5;  // "步"
  QLabel* Label6;  // motor states
  QLineEdit* Text4;
  QLineEdit* Text13;
  QLabel* Label7;  // outputs
  QLineEdit* Text5;
  QLineEdit* Text6;
  QLineEdit* Text7;
  QLabel* Label8;  // inputs
  QLineEdit* Text8;
  QLineEdit* Text9;
  QLineEdit* Text10;
  QLineEdit* Text11;
  QLineEdit* Text12;
  QPushButton* Command1;  // "返回"
  QPushButton* Command2;  // "工程启动00009"
  QPushButton* Command3;  // "工程停止00004"
  QPushButton* Command4;  // "回数据零1 00007"
  QPushButton* Command5;  // "坐标清零1 00011"
  QPushButton* Command6;  // "回数据零2 00025"
  QPushButton* Command7;  // "坐标清零2 00026"
  QLabel* WriteHint;      // shown while the run count is being written
  CoordinatePlot* Plot;
  LogControls* Log;

  // The lamp beside a state box's text: green for ON, grey for OFF.
  static QColor LampColour(const QLineEdit* box);
  static const QColor kLampOn;
  static const QColor kLampOff;
  // The head of the poll cycles' CSV log.
  static QByteArray CycleHeader();

  std::uint8_t CommandCode = kNoCommand;

  // The run count the box stands for, when it can be written.
  std::optional<std::int64_t> TypedRunCount() const;
  bool RunCountRefused() const { return refused_; }

 protected:
  void OnTick() override;
  void OnReply(const Reply& reply) override;
  void OnCommandEnded(const CommandRow& row, CommandOutcome outcome, bool current) override;
  QString CaptionOf(const CommandRow& row) const override;

 private:
  struct Command {
    QPushButton* Form5::*button;
    const char* name;
    const char* caption;  // translated in the context k9t::Form5
    std::uint8_t code;
    Coil coil;
  };
  static const Command kCommands[6];
  static const Command* CommandFor(std::uint8_t code);

  void buildControls();
  void placeControls();
  void clickCommand(std::uint8_t code);
  void clickRunCount();
  void runCountChanged();
  void runCountTyped();
  void writeRunCount();
  // The command in flight is over, by its echo or without one.
  void endCommand();
  // The code of the button whose command is `row`; 0 for none.
  static std::uint8_t CodeOf(const CommandRow* row);
  // CommandCode follows the commands the ledger holds.
  void settleCode();
  // The box's frame, tooltip and the hint follow CommandCode and the text.
  void showRunCountState();
  // A state box's text and lamp.
  void showState(QLineEdit* box, std::uint16_t value);
  // One row of the log: this cycle's values as the screen shows them.
  void logCycle();

  std::uint32_t coordinate1_ = 0;       // this cycle's, for the plot
  std::unique_ptr<AutoRunRecord> own_;  // without the program's record
  AutoRunRecord* record_;
  QString runCount_;  // this cycle's, as read
  QString edited_;    // the run-count box as the operator's last edit left it
  bool refused_ = false;
  QString controllerRefusal_;  // the controller refused the count in the box
};

}  // namespace k9t
