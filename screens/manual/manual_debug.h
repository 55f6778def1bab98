// The manual debugging screens: Form3 for motor 1, Form7 for motor 2. The
// screen reads the motor's manual-run parameters back once it is shown,
// writes them on "参数下载", has the controller store them on
// "参数保存 00001", and fires single coil commands: single run, forward,
// reverse, stop, return to mechanical zero and, on motor 1, the outputs.
// One class; the two screens differ by their design table.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <optional>
#include <vector>

#include "screens/echo_display.h"
#include "screens/manual/manual_debug_design.h"
#include "screens/parameter_screen.h"

namespace k9t {

class ManualDebug : public ParameterScreen {
  Q_OBJECT
 public:
  static QString Forward();  // "正向", direction 0
  static QString Reverse();  // "反向", direction 1
  // The captions of the two project signal boxes.
  static QString StartSignalCaption();
  static QString StopSignalCaption();

  ManualDebug(const ManualDebugDesign& design, Module1& link, ScreenHost& host);

  void load() override;

  const ManualDebugDesign& design() const { return design_; }

  QLabel* Label1;              // title
  QLineEdit* Text1;            // speed
  QLineEdit* Text2;            // distance
  QComboBox* Combo1;           // direction
  QLineEdit* Text3 = nullptr;  // project start signal 40018, motor 1 only
  QLineEdit* Text4 = nullptr;  // project stop signal 40019, motor 1 only
  QPushButton* Command12;      // "参数下载"
  QPushButton* Command13;      // "参数保存 00001"
  QLabel* Label22;             // the operator hint
  QLabel* Label23;             // "接收数据显示"
  EchoDisplay* Text10;         // the receive display
  QLabel* Label7;              // "单次运行到位显示40013", hidden
  QLineEdit* Text5;            // hidden, never filled
  QPushButton* Command1;       // "返回"

 protected:
  void OnTick() override;
  void OnReply(const Reply& reply) override;
  std::optional<std::vector<std::int32_t>> DownloadWords(int block, QString* why) const override;

 private:
  // A box whose number does not fit its register, and the largest value
  // the register takes, in the box's own unit.
  struct Refusal {
    QString caption;
    HoldingRegister reg;
    std::int64_t highest;  // register value
    QString text;          // what the box holds
    bool direction = false;  // the direction box, which takes its two entries only
  };

  void buildControls();
  void placeControls();
  void send(const ManualBlock& block);
  void show(const ManualBlock& block, const Reply& reply);
  // The register values of a block from the boxes as they stand: speed,
  // distance low word, distance high word, direction; or the two signals.
  std::optional<std::vector<std::int32_t>> wordsOf(ManualPart part, Refusal* refusal) const;
  QString refusalText(const Refusal& refusal) const;
  // The direction word the combo box's text stands for: its two entries only.
  std::optional<int> direction() const;
  void showDirection(int word);

  const ManualDebugDesign& design_;
};

class Form3 : public ManualDebug {
 public:
  static constexpr int kNumber = screens::kMotor1Jog;
  Form3(Module1& link, ScreenHost& host) : ManualDebug(Form3Design(), link, host) {}
};

class Form7 : public ManualDebug {
 public:
  static constexpr int kNumber = screens::kMotor2Jog;
  Form7(Module1& link, ScreenHost& host) : ManualDebug(Form7Design(), link, host) {}
};

}  // namespace k9t
