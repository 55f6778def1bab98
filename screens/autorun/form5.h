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
//
// The capture column beside the plot (capture_panel.h, capture.h) arms a
// triggered capture. While one runs, and only then, the cycle changes: the
// two coordinates are read back to back, two reads a sample (they lie 76
// registers apart, and one span of them would take four times the wire
// time): 40022-40024 (40022 unused, as in the design's first read) and
// 40097-40098, answers of 11 and 9 bytes, so that when an answer is lost
// the answer to the other read can never be taken for it. Each read goes
// as soon as the line is free after the last reply (3.5 characters after
// its last byte), with one whole design cycle, itself read back to back,
// about once a second, so that the step,
// inputs, outputs and motor states (and the triggers on them) stay current;
// a hint beside the boxes says that those are read once a second then. The
// commands keep their place: a stop at the first free line, the other
// buttons' coils at the start of the next sample or design cycle, every one
// through the command ledger at the link's pace. When the capture ends, the
// design's cycle resumes with its first read.
//
// Every coordinate is a row of the plot, timed at its reply's arrival; a
// read that goes again because its reply did not come, a line lost, a visit
// that begins and a run-count write that pauses the poll break the lines.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>
#include <functional>
#include <optional>

#include "screens/autorun/autorun_record.h"
#include "screens/autorun/capture.h"
#include "screens/autorun/capture_panel.h"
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
  // CommState of the fast capture's two reads.
  static constexpr std::uint8_t kFastCoordinate1 = 50;
  static constexpr std::uint8_t kFastCoordinate2 = 51;
  // While a capture runs, a whole design cycle about this often.
  static constexpr qint64 kDesignCycleEveryNs = 1'000'000'000;
  // CommandCode: 0 nothing pending, 10 to 15 a button, and the run-count box.
  static constexpr std::uint8_t kNoCommand = 0;
  static constexpr std::uint8_t kRunCountArmed = 19;
  static constexpr std::uint8_t kWritingRunCount = 20;
  static constexpr std::int64_t kMaxRunCount = 2147483647;

  static QString RunCountRange();  // the refusal shown at the box
  static QString WritingHint();

  Form5(Module1& link, ScreenHost& host);
  ~Form5() override;

  void load() override;

  // Where the operator picks a file to open (a dialog; tests answer it).
  using OpenChooser = std::function<QString(QWidget* parent)>;
  void setOpenChooser(OpenChooser choose) { chooseOpen_ = std::move(choose); }
  // Every file question of the screen answered by `choose` (tests, the fuzz).
  void setFileChoosers(const std::function<QString()>& choose);

  // The capture: armed or recording, the fast cycle runs.
  bool Capturing() const { return recorder_.running(); }
  const CaptureRecorder& Recorder() const { return recorder_; }
  AutoRunRecord& Record() { return *record_; }
  // Opens a file into the plot, or as the reference; false, told in words,
  // when it cannot be read.
  bool OpenCapture(const QString& path, bool asReference);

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
  QLabel* FastHint;       // shown while a capture reads the coordinates fast
  CoordinatePlot* Plot;
  CapturePanel* Panel;
  LogControls* Log;
  // Sends the fast capture's next read as soon as the line is free.
  QTimer FastTimer;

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
  void buildCapture();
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

  // The capture.
  double Now();  // seconds on the plot history's axis
  void addCoordinate(int motor, std::uint32_t pair);
  void addBreak();
  void observe(Watched what, int index, qint64 value);
  void arm();
  void stopCapture();
  // The capture ended (kept, shown), or stopped: the cycle follows.
  void captureFinished(std::unique_ptr<CaptureRecord> capture);
  void endFast();
  void scheduleFast();
  void fastDue();
  void afterTimerTick();
  void showCaptureState();
  void fillViews();
  void viewChosen(int index);
  QString chooseFile();
  std::uint32_t coordinate1_ = 0;       // this cycle's, for the plot
  std::unique_ptr<AutoRunRecord> own_;  // without the program's record
  AutoRunRecord* record_;
  QString runCount_;  // this cycle's, as read
  QString edited_;    // the run-count box as the operator's last edit left it
  bool refused_ = false;
  QString controllerRefusal_;  // the controller refused the count in the box

  CaptureRecorder recorder_;
  std::uint64_t readEntries_ = ~std::uint64_t{0};  // the state entry of the last read sent
  qint64 designStartNs_ = 0;  // the last design cycle begun while capturing
  bool paused_ = false;       // the poll waits for the run-count write
  int ticks_ = 0;
  OpenChooser chooseOpen_;
};

}  // namespace k9t
