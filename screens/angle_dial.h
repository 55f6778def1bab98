// One motor's dial on the main screen: a circle with twelve options around it
// like a clock face, "00" at the top, angles growing clockwise, "90" at the
// right. Option i stands for 30 x i degrees.
#pragma once

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <array>

namespace k9t {

class AngleDial : public QGroupBox {
  Q_OBJECT
 public:
  static constexpr int kPositions = 12;
  static const QStringList& Captions();  // "00", "30", ... "330"

  // `frameName` "Frame1", `shapeName` "Shape1", `optionPrefix` "Option1".
  AngleDial(const QString& caption, const QString& frameName, const QString& shapeName,
            const QString& optionPrefix, QWidget* parent = nullptr);

  QRadioButton* option(int i) const { return options_[static_cast<std::size_t>(i)]; }
  int selected() const { return group_.checkedId(); }
  // A selection by the program: nothing is signalled.
  void select(int i) { option(i)->setChecked(true); }

 signals:
  // The operator clicked option i.
  void chosen(int i);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* shape_;
  QButtonGroup group_;
  std::array<QRadioButton*, kPositions> options_{};
};

}  // namespace k9t
