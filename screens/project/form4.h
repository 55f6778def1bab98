// The project screen: the controller's stored step program, read back in
// four blocks, paged step by step by the controller's current step, and
// written field by field while the operator types. The controller's project
// read, parameter save and project clear are given from here as well.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <map>
#include <optional>
#include <vector>

#include "screens/project/form4_design.h"
#include "screens/screen.h"

namespace k9t {

class Form4 : public Screen {
  Q_OBJECT
 public:
  static constexpr int kNumber = screens::kProject;
  static constexpr int kIntervalMs = 100;
  static constexpr int kSaveIntervalMs = 1000;  // from the save until its pause ends
  static constexpr int kReadIntervalMs = 500;   // the read-back after a project read
  static constexpr int kClearIntervalMs = 600;  // the read-back after a project clear
  static constexpr int kWidthTwips = 10665;     // the window
  static constexpr int kHeightTwips = 7605;
  static constexpr int kBoxWidthTwips = 855;  // every box
  static constexpr int kBoxHeightTwips = 495;
  static constexpr int kTwipsPerPixel = 15;

  // CommState. 0 to 3 read blocks 1 to 4; the armed and write values of the
  // fields are in their table.
  static constexpr std::uint8_t kReadBackDone = 4;  // idle
  static constexpr std::uint8_t kProjectRead = 30;  // coil 00002 to send
  static constexpr std::uint8_t kSave = 31;         // coil 00001 to send
  static constexpr std::uint8_t kClear = 32;        // coil 00003 to send
  static constexpr std::uint8_t kPreviousStep = 33;
  static constexpr std::uint8_t kNextStep = 34;
  static constexpr std::uint8_t kProjectReadSent = 40;  // its echo awaited
  static constexpr std::uint8_t kSaveSent = 41;
  static constexpr std::uint8_t kClearSent = 42;
  static constexpr std::uint8_t kSavePause = 51;  // two quiet ticks after the save
  static constexpr std::uint8_t kSavePauseEnd = 52;

  // Why a total-steps or current-step value is not written.
  static QString StepsBelowCurrent();
  static QString StepsZero();
  static QString CurrentAboveSteps();
  static QString CurrentBelowOne();

  Form4(Module1& link, ScreenHost& host);

  // The box of that design name; nullptr when there is none.
  QLineEdit* box(const QString& name) const;
  // Whether the box holds a value that cannot be sent (shown by a red frame
  // and a tooltip naming the range).
  static bool OutOfRange(const QLineEdit* box);

  QLabel* Label1;         // title
  QPushButton* Command1;  // "返回"
  QPushButton* Command2;  // "上一步00018"
  QPushButton* Command3;  // "下一步00019"
  QPushButton* Command4;  // "工程读取00002"
  QPushButton* Command5;  // "参数保存00001"
  QPushButton* Command6;  // "工程清零00003"

 protected:
  void OnTick() override;
  void OnReply(const Reply& reply) override;
  void OnCommandEnded(const CommandRow& row, CommandOutcome outcome, bool current) override;
  QString CaptionOf(const CommandRow& row) const override;

 private:
  void buildControls();
  void placeControls();
  void clicked(const ProjectField& field);
  void changed(const ProjectField& field);
  void typed(const ProjectField& field);
  static const ProjectField* fieldOf(const CommandRow& row);
  // The caption beside the box, in the language shown.
  static QString captionOf(const ProjectField& field);
  // The total-steps and current-step checks; true when the write may start.
  bool passesCheck(const ProjectField& field);
  void write(const ProjectField& field);
  void show(const ProjectBlock& block, const Reply& reply);
  // The value the box's text gives its register (or pair), when it can be
  // sent; the red frame and its tooltip follow.
  std::optional<std::int64_t> valueOf(const ProjectField& field) const;
  void markRange(const ProjectField& field);
  void command(QPushButton* button, std::uint8_t state);
  const ProjectField* writing() const;
  QLineEdit* boxOf(const ProjectField& field) const;

  std::vector<QLineEdit*> boxes_;  // in the order of ProjectFields()
  // What the controller holds for each field, as read back or confirmed by
  // the echo of its write, and what its last write carried.
  std::map<const ProjectField*, std::int64_t> held_, written_;
  // Each box as the operator's last edit left it.
  std::map<const ProjectField*, QString> edited_;
};

}  // namespace k9t
