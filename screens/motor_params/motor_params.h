// The motor basic parameter screens: Form2 for motor 1, Form6 for motor 2.
// The screen reads the parameters back once it is shown, writes them to the
// controller on "参数下载" and has the controller store them on
// "参数保存00001". One class; the two screens differ by their design table.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <optional>
#include <vector>

#include "screens/echo_display.h"
#include "screens/motor_params/motor_params_design.h"
#include "screens/parameter_screen.h"

namespace k9t {

class MotorParams : public ParameterScreen {
  Q_OBJECT
 public:
  static constexpr int kIntervalMs = 120;

  MotorParams(const MotorParamsDesign& design, Module1& link, ScreenHost& host);

  const MotorParamsDesign& design() const { return design_; }
  // The parameter box of that name; nullptr when this screen has none.
  QLineEdit* box(const QString& name) const;

  // Parameter boxes by their design names; Form6 has no Text6 and no Text11.
  QLineEdit* Text1 = nullptr;
  QLineEdit* Text2 = nullptr;
  QLineEdit* Text3 = nullptr;
  QLineEdit* Text4 = nullptr;
  QLineEdit* Text5 = nullptr;
  QLineEdit* Text6 = nullptr;
  QLineEdit* Text7 = nullptr;
  QLineEdit* Text8 = nullptr;
  QLineEdit* Text9 = nullptr;
  QLineEdit* Text11 = nullptr;
  QLineEdit* Text12 = nullptr;
  QLineEdit* Text13 = nullptr;
  QLineEdit* Text14 = nullptr;
  QLineEdit* Text15 = nullptr;
  QLineEdit* Text16 = nullptr;

  QLabel* Label1;         // title
  QPushButton* Command1;  // "返回"
  QPushButton* Command2;  // "参数下载"
  QPushButton* Command3;  // "参数保存00001"
  QLabel* Label22;        // the operator hint
  QLabel* Label23;        // "接收数据显示"
  EchoDisplay* Text10;    // the receive display

 protected:
  void OnTick() override;
  void OnReply(const Reply& reply) override;
  std::optional<std::vector<std::int32_t>> DownloadWords(int block, QString* why) const override;

 private:
  struct Refusal {
    const ParamBox* box;
    std::int64_t highest;  // register value
    QString text;          // what the box holds
  };

  void buildControls();
  void placeControls();
  void send(const ParamBlock& block);
  void show(const ParamBlock& block, const Reply& reply);
  // The register values of a block from its boxes as they stand, in
  // register order, a pair as low word then high word; or the first box
  // whose value does not fit.
  std::optional<std::vector<std::int32_t>> wordsOf(const ParamBlock& block, Refusal* refusal) const;
  QString refusalText(const Refusal& refusal) const;
  const ParamBox* boxAt(int registerNumber) const;
  QLineEdit** member(const char* name);

  const MotorParamsDesign& design_;
  std::vector<QLineEdit*> boxes_;  // in the order of design_.boxes
};

class Form2 : public MotorParams {
 public:
  static constexpr int kNumber = screens::kMotor1Params;
  Form2(Module1& link, ScreenHost& host) : MotorParams(Form2Design(), link, host) {}
};

class Form6 : public MotorParams {
 public:
  static constexpr int kNumber = screens::kMotor2Params;
  Form6(Module1& link, ScreenHost& host) : MotorParams(Form6Design(), link, host) {}
};

}  // namespace k9t
