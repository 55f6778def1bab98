/*
 * Builds the column of controls for capturing and comparing plots, and turns their state into a
 * TriggerSettings value. The constructor creates and lays out the widgets, then connects the
 * trigger box to sourceChosen(), which swaps the detail controls to suit the chosen trigger. The
 * buttons have no handlers here; whoever owns the panel connects them through the public pointers.
 * Data leaves through settings() and stepRefused(), and comes back as text through showState() and
 * showReading(). Combo box positions are cast straight to enum values, so the order of the items
 * is part of the contract.
 */
#include "screens/autorun/capture_panel.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "screens/autorun/autorun_record.h"

namespace k9t {
namespace {

// Hands the same pointer back with its type kept, so a widget can be created, named and stored in
// one expression. The object name is not translated, unlike the visible text.
template <class W>
W* Named(W* w, const char* name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

// A coordinate in hundredths, as the boxes show it: no trailing zeros.
QString Value(const std::optional<double>& v) {
  // A missing value shows as a dash, which keeps it apart from a real 0.
  if (!v) return QStringLiteral("—");
  QString text = QString::number(*v, 'f', 2);
  // The point ends the stripping of zeros: 12.50 becomes 12.5, and 100.00 becomes 100. and then
  // 100, with its own zeros kept. Text without a point, such as inf, is left whole.
  if (text.contains(u'.')) {
    while (text.endsWith(u'0')) text.chop(1);
    if (text.endsWith(u'.')) text.chop(1);
  }
  // A small negative value such as -0.001 prints as -0.00 and is stripped to -0; the sign would
  // suggest a value that is not there.
  return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

}  // namespace

CapturePanel::CapturePanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CapturePanel"));
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(4);
  auto label = [this](const char* name, const QString& text) {
    auto* l = Named(new QLabel(text, this), name);
    return l;
  };
  auto button = [this](const char* name, const QString& text, const QString& tip) {
    auto* b = Named(new QPushButton(text, this), name);
    b->setToolTip(tip);
    return b;
  };

  Title = label("CaptureTitle", tr("触发捕获"));
  QFont bold = Title->font();
  bold.setBold(true);
  Title->setFont(bold);

  QLabel* sourceLabel = label("TriggerLabel", tr("触发"));
  TriggerSource = Named(new QComboBox(this), "TriggerSource");
  // The position of each item is cast to k9t::TriggerSource in sourceChosen() and settings(), so
  // items and enum must keep the same order.
  TriggerSource->addItems({tr("当前步变化"), tr("输入或输出边沿"), tr("电机状态变化"),
                           tr("运行次数变化"), tr("命令有结果"), tr("线路中断或应答丢失"),
                           tr("仅手动")});
  TriggerSource->setToolTip(tr("捕获在什么时候触发"));
  sourceLabel->setBuddy(TriggerSource);

  StepLabel = label("StepLabel", tr("变为第"));
  TriggerStep = Named(new QLineEdit(this), "TriggerStep");
  TriggerStep->setPlaceholderText(tr("任意"));
  TriggerStep->setToolTip(tr("当前步变为这一步时触发；空着：任何变化都触发"));
  StepLabel->setBuddy(TriggerStep);
  TriggerChannel = Named(new QComboBox(this), "TriggerChannel");
  TriggerEdge = Named(new QComboBox(this), "TriggerEdge");
  // The position is cast to k9t::TriggerEdge in settings(); the last item, either change, is the
  // one chosen at the start.
  TriggerEdge->addItems({tr("OFF → ON"), tr("ON → OFF"), tr("任一变化")});
  TriggerEdge->setCurrentIndex(2);

  QLabel* preLabel = label("PreLabel", tr("触发前"));
  PreSeconds = Named(new QDoubleSpinBox(this), "PreSeconds");
  PreSeconds->setRange(0, TriggerSettings::kMostPreSeconds);
  PreSeconds->setSingleStep(0.5);
  PreSeconds->setDecimals(1);
  PreSeconds->setValue(2);
  PreSeconds->setSuffix(tr(" 秒"));
  PreSeconds->setToolTip(tr("保留触发之前的时间，最多 60 秒"));
  preLabel->setBuddy(PreSeconds);
  QLabel* postLabel = label("PostLabel", tr("触发后"));
  PostSeconds = Named(new QDoubleSpinBox(this), "PostSeconds");
  PostSeconds->setRange(TriggerSettings::kLeastPostSeconds, TriggerSettings::kMostPostSeconds);
  PostSeconds->setSingleStep(0.5);
  PostSeconds->setDecimals(1);
  PostSeconds->setValue(2);
  PostSeconds->setSuffix(tr(" 秒"));
  // The limits in this text are typed out, apart from the constants given to setRange(). A change
  // to those constants has to be repeated here and in the translations.
  PostSeconds->setToolTip(tr("记录触发之后的时间，最多 3600 秒（一次捕获最多 500000 行）"));
  postLabel->setBuddy(PostSeconds);

  CaptureMode = Named(new QComboBox(this), "CaptureMode");
  CaptureMode->addItems({tr("单次"), tr("重复")});
  CaptureMode->setToolTip(tr("单次：捕获一次后停止；重复：每次捕获后立即再等待触发"));
  QLabel* keptLabel = label("KeptLabel", tr("保留"));
  CapturesKept = Named(new QSpinBox(this), "CapturesKept");
  CapturesKept->setRange(1, AutoRunRecord::kMostCapturesKept);
  CapturesKept->setValue(AutoRunRecord::kDefaultCapturesKept);
  CapturesKept->setSuffix(tr(" 次"));
  CapturesKept->setToolTip(tr("程序保留最近的几次捕获（合计最多 2000000 行）"));
  keptLabel->setBuddy(CapturesKept);
  // The spin boxes' own edits say what their box says, as the hover finds them.
  for (QAbstractSpinBox* box : {static_cast<QAbstractSpinBox*>(PreSeconds),
                                static_cast<QAbstractSpinBox*>(PostSeconds),
                                static_cast<QAbstractSpinBox*>(CapturesKept)})
    if (auto* edit = box->findChild<QLineEdit*>()) edit->setToolTip(box->toolTip());

  Arm = button("Arm", tr("开始捕获"),
               tr("开始快速采样并等待触发；捕获期间坐标按线路允许的最快速度读取"));
  StopCapture = button("StopCapture", tr("停止捕获"), tr("停止等待；正在记录的捕获就此结束并保留"));
  ForceTrigger = button("ForceTrigger", tr("立即触发"), tr("不等条件，现在就触发"));
  CaptureState = label("CaptureState", tr("未在捕获"));
  CaptureState->setWordWrap(true);
  CaptureState->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* line = Named(new QFrame(this), "CaptureRule");
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);

  QLabel* viewLabel = label("ViewLabel", tr("显示"));
  ViewChoice = Named(new QComboBox(this), "ViewChoice");
  ViewChoice->setToolTip(tr("曲线显示实时数据、保留的捕获或打开的文件"));
  viewLabel->setBuddy(ViewChoice);
  OpenFile = button("OpenFile", tr("打开…"), tr("打开导出的 CSV 或运行记录，显示在曲线上"));
  ExportCapture = button("ExportCapture", tr("导出 CSV…"), tr("把曲线显示的数据导出为 CSV"));
  UseAsReference =
      button("UseAsReference", tr("设为参考"), tr("把显示的捕获或文件作为参考曲线，对齐触发点"));
  OpenReference = button("OpenReference", tr("参考…"), tr("打开一个 CSV 作为参考曲线"));
  ClearReference = button("ClearReference", tr("清除参考"), tr("不再显示参考曲线"));
  ClearMarkers = button("ClearMarkers", tr("清除标记"), tr("去掉标记 A 和 B"));
  MarkerReadout = label("MarkerReadout", QString());
  MarkerReadout->setWordWrap(true);
  MarkerReadout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  MarkerReadout->setTextInteractionFlags(Qt::TextSelectableByMouse);

  // The row number moves on with the last widget of each line, so widgets that share a line must
  // be added before the one that carries the ++.
  int row = 0;
  grid->addWidget(Title, row++, 0, 1, 4);
  grid->addWidget(sourceLabel, row, 0);
  grid->addWidget(TriggerSource, row++, 1, 1, 3);
  grid->addWidget(StepLabel, row, 0);
  grid->addWidget(TriggerStep, row, 1);
  // Takes the same cells as StepLabel and TriggerStep. This works because sourceChosen() shows
  // either the step pair or this box, or neither.
  grid->addWidget(TriggerChannel, row, 0, 1, 2);
  grid->addWidget(TriggerEdge, row++, 2, 1, 2);
  grid->addWidget(preLabel, row, 0);
  grid->addWidget(PreSeconds, row, 1);
  grid->addWidget(postLabel, row, 2);
  grid->addWidget(PostSeconds, row++, 3);
  grid->addWidget(CaptureMode, row, 0, 1, 2);
  grid->addWidget(keptLabel, row, 2);
  grid->addWidget(CapturesKept, row++, 3);
  grid->addWidget(Arm, row, 0, 1, 2);
  grid->addWidget(StopCapture, row++, 2, 1, 2);
  grid->addWidget(ForceTrigger, row++, 0, 1, 2);
  grid->addWidget(CaptureState, row++, 0, 1, 4);
  grid->addWidget(line, row++, 0, 1, 4);
  grid->addWidget(viewLabel, row, 0);
  grid->addWidget(ViewChoice, row++, 1, 1, 3);
  grid->addWidget(OpenFile, row, 0, 1, 2);
  grid->addWidget(ExportCapture, row++, 2, 1, 2);
  grid->addWidget(UseAsReference, row, 0, 1, 2);
  grid->addWidget(OpenReference, row++, 2, 1, 2);
  grid->addWidget(ClearReference, row, 0, 1, 2);
  grid->addWidget(ClearMarkers, row++, 2, 1, 2);
  grid->addWidget(MarkerReadout, row, 0, 1, 4);
  // Here row is still that of MarkerReadout, which therefore takes the spare height and keeps the
  // controls together at the top.
  grid->setRowStretch(row, 1);
  for (int c = 0; c < 4; ++c) grid->setColumnStretch(c, 1);
  // Room for two lines of wrapped text, so that the controls below stay put when the state grows
  // from one line to two.
  CaptureState->setMinimumHeight(2 * CaptureState->fontMetrics().lineSpacing() + 2);

  // Connected after the boxes are filled, since filling an empty combo box emits
  // currentIndexChanged too. The direct call then sets up the first source, for which no signal
  // will come.
  connect(TriggerSource, &QComboBox::currentIndexChanged, this, &CapturePanel::sourceChosen);
  sourceChosen();
  showReading(std::nullopt);
}

// Shows the details that belong to the chosen source and refills the channel list. The member
// TriggerSource hides the enum of the same name inside the class, hence the k9t:: prefix.
void CapturePanel::sourceChosen() {
  const auto source = static_cast<k9t::TriggerSource>(TriggerSource->currentIndex());
  const bool step = source == k9t::TriggerSource::Step;
  const bool io = source == k9t::TriggerSource::InputOutput;
  const bool motor = source == k9t::TriggerSource::Motor;
  StepLabel->setVisible(step);
  TriggerStep->setVisible(step);
  TriggerChannel->setVisible(io || motor);
  TriggerEdge->setVisible(io || motor);
  // The same source again keeps the channel the user has picked. source_ starts at -1, so the
  // first call gets past this line and fills the list if the source needs one.
  if (source_ == TriggerSource->currentIndex()) return;
  source_ = TriggerSource->currentIndex();
  // For sources without channels the list stays empty and its index is -1, which settings() turns
  // into 0.
  TriggerChannel->clear();
  if (io)
    TriggerChannel->addItems({tr("输入1 40043"), tr("输入2 40044"), tr("输入3 40045"),
                              tr("输入4 40046"), tr("输入5 40047"), tr("输出1 40048"),
                              tr("输出2 40056"), tr("输出3 40057")});
  else if (motor)
    TriggerChannel->addItems({tr("任一电机"), tr("电机1 40049"), tr("电机2 40105")});
}

// A blank box is accepted and means any change. Text such as 12a, -1 or 70000 is refused.
bool CapturePanel::stepRefused() const {
  const QString text = TriggerStep->text().trimmed();
  if (text.isEmpty()) return false;
  bool ok = false;
  const int n = text.toInt(&ok);
  return !ok || n < 0 || n > 65535;
}

// Reads the controls afresh on each call. Refused step text gives the same stepTo of -1 as a blank
// box, so a caller that wants to tell the user about it must ask stepRefused() as well. The clamps
// cover a combo box with nothing selected, whose index is -1.
TriggerSettings CapturePanel::settings() const {
  TriggerSettings s;
  s.source = static_cast<k9t::TriggerSource>(std::clamp(TriggerSource->currentIndex(), 0,
                                                         kTriggerSources - 1));
  s.stepTo = stepRefused() || TriggerStep->text().trimmed().isEmpty()
                 ? -1
                 : TriggerStep->text().trimmed().toInt();
  // What the number means depends on the source: 1 is the second input in one list and motor 1 in
  // the other, where 0 stands for either motor.
  s.channel = std::max(0, TriggerChannel->currentIndex());
  s.edge = static_cast<k9t::TriggerEdge>(std::clamp(TriggerEdge->currentIndex(), 0, 2));
  s.preSeconds = PreSeconds->value();
  s.postSeconds = PostSeconds->value();
  s.repeat = CaptureMode->currentIndex() == 1;
  return s;
}

// Equal text leaves the label alone, so the state can be reported repeatedly without disturbing
// text selected with the mouse.
void CapturePanel::showState(const QString& text) {
  if (CaptureState->text() != text) CaptureState->setText(text);
}

QString CapturePanel::ReadingText(const MarkerReading& r) {
  QStringList lines;
  // The difference is taken before rounding and is negative when B lies before A. It can differ in
  // the last digit from the times shown: A 0.0004 and B 1.0006 read 0.000 and 1.001, with a
  // difference of 1.000.
  lines << tr("A %1 秒，B %2 秒，Δt %3 秒")
               .arg(r.a, 0, 'f', 3)
               .arg(r.b, 0, 'f', 3)
               .arg(r.b - r.a, 0, 'f', 3);
  for (int m = 0; m < 2; ++m) {
    const SeriesReading& s = r.series[m];
    lines << tr("坐标%1：A %2，B %3").arg(m + 1).arg(Value(s.atA), Value(s.atB));
    // Without samples between the markers a sentence replaces the statistics, while the line above
    // still gives whatever values A and B have.
    lines << (s.samples > 0 ? tr("  最小 %1，最大 %2，平均 %3（%4 个样本）")
                                  .arg(Value(s.min), Value(s.max), Value(s.mean))
                                  .arg(s.samples)
                            : tr("  A 与 B 之间没有样本"));
  }
  return lines.join(u'\n');
}

// Without a reading the label explains how to place the markers, so it is not left blank.
void CapturePanel::showReading(const std::optional<MarkerReading>& reading) {
  const QString text = reading ? ReadingText(*reading) : tr("单击曲线放置标记 A，再单击放置标记 B");
  if (MarkerReadout->text() != text) MarkerReadout->setText(text);
}

}  // namespace k9t
