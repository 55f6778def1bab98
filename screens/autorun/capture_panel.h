// The auto-run monitor's capture column, beside its plot: the trigger and
// its times, single or repeat, start, stop and "立即触发", what the capture
// is doing; which view the plot shows (live, the captures kept, a file
// opened), the files, the reference, and the markers' reading. It only
// shows and asks: the monitor (form5.h) does what the controls say.
#pragma once

#include <QWidget>

#include "screens/autorun/capture.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace k9t {

class CapturePanel : public QWidget {
  Q_OBJECT
 public:
  explicit CapturePanel(QWidget* parent = nullptr);

  // The trigger as the controls stand; a step box that holds no whole
  // number means any change.
  TriggerSettings settings() const;
  // The step box's text is no step (not blank, not 0 to 65535).
  bool stepRefused() const;

  // What the capture is doing, in words.
  void showState(const QString& text);
  // The markers' reading, or how to set them.
  void showReading(const std::optional<MarkerReading>& reading);
  static QString ReadingText(const MarkerReading& reading);

  // The controls, by the names tests and the fuzz find them by.
  QLabel* Title;
  QComboBox* TriggerSource;
  QLabel* StepLabel;
  QLineEdit* TriggerStep;
  QComboBox* TriggerChannel;
  QComboBox* TriggerEdge;
  QDoubleSpinBox* PreSeconds;
  QDoubleSpinBox* PostSeconds;
  QComboBox* CaptureMode;
  QSpinBox* CapturesKept;
  QPushButton* Arm;
  QPushButton* StopCapture;
  QPushButton* ForceTrigger;
  QLabel* CaptureState;
  QComboBox* ViewChoice;
  QPushButton* OpenFile;
  QPushButton* ExportCapture;
  QPushButton* UseAsReference;
  QPushButton* OpenReference;
  QPushButton* ClearReference;
  QPushButton* ClearMarkers;
  QLabel* MarkerReadout;

 private:
  // The detail controls follow the trigger chosen.
  void sourceChosen();
  int source_ = -1;
};

}  // namespace k9t
