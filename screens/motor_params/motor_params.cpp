#include "screens/motor_params/motor_params.h"

#include <QFont>
#include <algorithm>
#include <cstring>

#include "link/module1.h"
#include "link/protocol/pairs.h"
#include "link/reply.h"
#include "link/rtu/modbus.h"
#include "screens/numeric_text.h"
#include "screens/register_box.h"
#include "screens/screen_host.h"
#include "screens/widgets.h"

namespace k9t {
namespace {

using register_box::Highest;
using register_box::IsPair;
using register_box::Shown;

const ParamBlock* Find(const std::vector<ParamBlock>& chain, std::uint8_t state) {
  for (const ParamBlock& b : chain)
    if (b.state == state) return &b;
  return nullptr;
}

}  // namespace

MotorParams::MotorParams(const MotorParamsDesign& design, Module1& link, ScreenHost& host)
    : ParameterScreen(design.number, link, host), design_(design) {
  buildControls();
  placeControls();
  Timer1.setInterval(kIntervalMs);
  SetEcho(Text10);
}

QLineEdit* MotorParams::box(const QString& name) const {
  for (std::size_t i = 0; i < boxes_.size(); ++i)
    if (name == QLatin1String(design_.boxes[i].name)) return boxes_[i];
  return nullptr;
}

const ParamBox* MotorParams::boxAt(int registerNumber) const {
  for (const ParamBox& b : design_.boxes)
    if (b.reg.number == registerNumber) return &b;
  return nullptr;
}

void MotorParams::OnTick() {
  if (CommState == kSave) {
    WriteCoil(coil::SaveParameters);  // ReplyTag stays as it was
    return;
  }
  if (const ParamBlock* b = Find(design_.readBack, CommState)) {
    ReadRegisters(b->first, b->quantity);
    ReplyTag = b->tag;
    return;
  }
  if (const ParamBlock* b = Find(design_.download, CommState)) send(*b);
  // Any other state is idle: 3, 6, the ends of the chains, a stopped download.
}

void MotorParams::send(const ParamBlock& b) {
  // The first block goes out with the words the button took, on every
  // repeat; the later ones take the boxes as they stand at this tick, so
  // that edits made during the download reach the blocks not yet sent.
  if (b.state != kDownload) {
    Refusal refusal{};
    auto words = wordsOf(b, &refusal);
    if (!words) {
      StopDownload(refusalText(refusal));
      return;
    }
    if (b.function == modbus::kWriteSingleRegister) {
      WriteRegister(b.first, words->front());
      ReplyTag = b.tag;
      return;
    }
    link.TxWords = std::move(*words);
  }
  WriteRegisters(b.first, b.quantity);
  ReplyTag = b.tag;
}

void MotorParams::OnReply(const Reply& r) {
  // The save echo first, without ReplyTag: the save may have interrupted
  // any chain.
  if (CommState == kSave && r.Is(modbus::kWriteSingleCoil)) {
    SetBackColour(Command3, ButtonFace());
    CommState = kSaved;
  }
  // Each row needs the next ReplyTag after the one before it, which only
  // the next tick sets: a reply moves the chain on by one step at most.
  for (const ParamBlock& b : design_.readBack) {
    if (ReplyTag == b.tag && CommState == b.state &&
        r.Is(modbus::kReadHoldingRegisters, 3 + 2 * b.quantity)) {
      show(b, r);
      CommState = b.next;
    }
  }
  for (const ParamBlock& b : design_.download) {
    if (ReplyTag == b.tag && CommState == b.state && r.Is(b.function)) {
      if (&b == &design_.download.back()) SetBackColour(Command2, colour::LightBlue);
      CommState = b.next;
    }
  }
}

void MotorParams::show(const ParamBlock& b, const Reply& r) {
  for (int k = 0; k < b.quantity;) {
    const ParamBox* p = boxAt(b.first.number + k);
    Q_ASSERT_X(p, "show", "every register of a read-back block belongs to a box");
    if (!p) return;
    const int at = 3 + 2 * k;
    // Both unsigned: a register holding 32768 to 65535 shows that number.
    const double value = IsPair(p->reg) ? double(r.Pair(at)) : double(r.Word(at));
    box(QLatin1String(p->name))->setText(Shown(p->reg, value));
    k += register_box::Count(p->reg);
  }
}

std::optional<std::vector<std::int32_t>> MotorParams::wordsOf(const ParamBlock& b,
                                                              Refusal* refusal) const {
  std::vector<std::int32_t> words;
  for (int k = 0; k < b.quantity;) {
    const ParamBox* p = boxAt(b.first.number + k);
    Q_ASSERT_X(p, "wordsOf", "every register of a download block belongs to a box");
    if (!p) {
      *refusal = {};
      return std::nullopt;
    }
    const std::int64_t highest = Highest(p->reg, b.function);
    const auto v = register_box::Typed(box(QLatin1String(p->name))->text(), p->reg, highest);
    if (!v) {
      *refusal = {p, highest, box(QLatin1String(p->name))->text()};
      return std::nullopt;
    }
    if (IsPair(p->reg)) {
      const WordPair pair = SplitPair(*v);
      words.push_back(pair.low);
      words.push_back(pair.high);
    } else {
      words.push_back(static_cast<std::int32_t>(*v));
    }
    k += register_box::Count(p->reg);
  }
  return words;
}

QString MotorParams::refusalText(const Refusal& refusal) const {
  if (!refusal.box) return {};
  return register_box::WhyNot(tr(refusal.box->caption), refusal.text, refusal.box->reg,
                              refusal.highest, register_box::Sent::Download);
}

std::optional<std::vector<std::int32_t>> MotorParams::DownloadWords(int block, QString* why) const {
  Refusal refusal{};
  auto words = wordsOf(design_.download[static_cast<std::size_t>(block)], &refusal);
  if (!words) *why = refusalText(refusal);
  return words;
}

QLineEdit** MotorParams::member(const char* name) {
  static const std::pair<const char*, QLineEdit * MotorParams::*> kMembers[] = {
      {"Text1", &MotorParams::Text1},   {"Text2", &MotorParams::Text2},
      {"Text3", &MotorParams::Text3},   {"Text4", &MotorParams::Text4},
      {"Text5", &MotorParams::Text5},   {"Text6", &MotorParams::Text6},
      {"Text7", &MotorParams::Text7},   {"Text8", &MotorParams::Text8},
      {"Text9", &MotorParams::Text9},   {"Text11", &MotorParams::Text11},
      {"Text12", &MotorParams::Text12}, {"Text13", &MotorParams::Text13},
      {"Text14", &MotorParams::Text14}, {"Text15", &MotorParams::Text15},
      {"Text16", &MotorParams::Text16},
  };
  for (const auto& [n, m] : kMembers)
    if (std::strcmp(n, name) == 0) return &(this->*m);
  return nullptr;
}

void MotorParams::buildControls() {
  Label1 = MakeTitle(this, tr(design_.title), 12);

  for (const ParamBox& p : design_.boxes) {
    QLineEdit* t = MakeTextBox(this, p.name, QStringLiteral("0"));
    QLabel* l = MakeLabel(this, p.label, tr(p.caption));
    l->setBuddy(t);
    if (p.unitLabel) MakeLabel(this, p.unitLabel, tr("HZ"))->setBuddy(t);
    boxes_.push_back(t);
    if (QLineEdit** m = member(p.name)) *m = t;
  }
  for (const RunModeLegend& legend : design_.legends)
    MakeLabel(this, legend.label, tr(legend.caption))
        ->setBuddy(box(QLatin1String(design_.runModeBox)));

  Label22 = MakeGroundLabel(this, "Label22", tr("修改参数后，请点击参数下载，再点击保存"),
                            colour::LightBlue);
  Label23 = MakeGroundLabel(this, "Label23", tr("接收数据显示"), colour::Yellow);
  Text10 = new EchoDisplay(this);
  Text10->setObjectName(QStringLiteral("Text10"));

  Command1 = MakeButton(this, "Command1", tr("返回"));
  QFont backFont = font();
  backFont.setPointSize(9);
  backFont.setBold(true);
  Command1->setFont(backFont);
  Command2 = MakeButton(this, "Command2", tr("参数下载"));
  SetBackColour(Command2, colour::LightBlue);
  Command3 = MakeButton(this, "Command3", tr("参数保存00001"));
  SetBackColour(Command3, ButtonFace());

  connect(Command1, &QPushButton::clicked, this, &MotorParams::goBack);
  SetChainButtons(Command2, Command3, StatesOf(design_.download));
  connect(Command2, &QPushButton::clicked, this, &MotorParams::download);
  connect(Command3, &QPushButton::clicked, this, &MotorParams::save);
}

// Fixed positions in pixels, as on the designed window: three columns of
// caption, box (and unit) from the top, the bottom row below them, then the
// hint, the receive display and the buttons.
void MotorParams::placeControls() {
  // 15 twips to the pixel at 96 dpi.
  const QSize size = design_.sizeTwips / 15;
  setFixedSize(size);

  struct Column {
    int x, labelWidth, boxWidth;
  };
  constexpr Column kColumns[] = {{8, 106, 50}, {198, 114, 64}, {384, 128, 62}};
  constexpr Column kBottomColumns[] = {{8, 124, 50}, {198, 124, 54}, {384, 128, 62}};
  constexpr int kTop = 40, kPitch = 33, kBoxHeight = 24, kLabelHeight = 31;
  constexpr int kCaptionLine = 16;  // a caption standing on its own line
  constexpr int kRows = 4;

  Label1->setGeometry(0, 6, size.width(), 26);

  // The columns from the top. A caption too long to stand beside its box
  // (the stop mode's, with its blanks) gets a line of its own above the box,
  // across the whole column and in a smaller font if need be: wrapped, it
  // would lose its blanks at the break.
  int next[3] = {kTop, kTop, kTop};
  int columnsBottom = kTop + kRows * kPitch;
  for (std::size_t i = 0; i < design_.boxes.size(); ++i) {
    const ParamBox& p = design_.boxes[i];
    if (p.place == Place::Bottom) continue;
    const int column = static_cast<int>(p.place);
    const Column& c = kColumns[column];
    auto* label = findChild<QLabel*>(QLatin1String(p.label));
    int y = next[column];
    if (label->fontMetrics().horizontalAdvance(label->text()) > c.labelWidth) {
      const int width = c.labelWidth + c.boxWidth;
      ShowOnOneLine(label, width);
      label->setGeometry(c.x, y, width, kCaptionLine);
      y += kCaptionLine;
    } else {
      label->setGeometry(c.x, y, c.labelWidth, kLabelHeight);
    }
    boxes_[i]->setGeometry(c.x + c.labelWidth, y + (kLabelHeight - kBoxHeight) / 2, c.boxWidth,
                           kBoxHeight);
    if (p.unitLabel)
      findChild<QLabel*>(QLatin1String(p.unitLabel))
          ->setGeometry(c.x + c.labelWidth + c.boxWidth + 4, y, 24, kLabelHeight);
    next[column] = y + kPitch;
    columnsBottom = std::max(columnsBottom, next[column]);
  }

  // The bottom row, from the left, below the tallest column.
  const int bottomRow = columnsBottom + 4;
  int bottom = 0;
  for (std::size_t i = 0; i < design_.boxes.size(); ++i) {
    const ParamBox& p = design_.boxes[i];
    if (p.place != Place::Bottom) continue;
    const Column& c = kBottomColumns[bottom++];
    findChild<QLabel*>(QLatin1String(p.label))
        ->setGeometry(c.x, bottomRow, c.labelWidth, kLabelHeight);
    boxes_[i]->setGeometry(c.x + c.labelWidth, bottomRow + (kLabelHeight - kBoxHeight) / 2,
                           c.boxWidth, kBoxHeight);
    if (p.unitLabel)
      findChild<QLabel*>(QLatin1String(p.unitLabel))
          ->setGeometry(c.x + c.labelWidth + c.boxWidth + 4, bottomRow, 24, kLabelHeight);
  }
  const Column& runMode = kColumns[2];
  for (std::size_t i = 0; i < design_.legends.size(); ++i)
    findChild<QLabel*>(QLatin1String(design_.legends[i].label))
        ->setGeometry(runMode.x + 8, bottomRow + kLabelHeight + 2 + 18 * static_cast<int>(i), 180,
                      18);

  const int hintY = bottomRow + kLabelHeight + 8;
  Label22->setGeometry(8, hintY, 360, 22);
  const int echoY = hintY + 32;
  Label23->setGeometry(8, echoY, 96, 20);
  Text10->setGeometry(8, echoY + 22, 360, size.height() - echoY - 30);

  const int buttonsY = bottomRow + kLabelHeight + 2 + 18 * 3 + 10;
  Command2->setGeometry(384, buttonsY, 92, 34);
  Command3->setGeometry(482, buttonsY, 96, 34);
  Command1->setGeometry(482, size.height() - 42, 96, 34);

  CentreOnScreen();
}

}  // namespace k9t
