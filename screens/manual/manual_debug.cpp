#include "screens/manual/manual_debug.h"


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

// Speed, distance pair and direction; the two signals.
constexpr int kParameterRegisters = 4;
constexpr int kSignalRegisters = 2;

int Quantity(ManualPart part) {
  return part == ManualPart::Parameters ? kParameterRegisters : kSignalRegisters;
}

const ManualBlock* Find(const std::vector<ManualBlock>& chain, std::uint8_t state) {
  for (const ManualBlock& b : chain)
    if (b.state == state) return &b;
  return nullptr;
}

}  // namespace

QString ManualDebug::Forward() {
  return tr("正向");
}

QString ManualDebug::Reverse() {
  return tr("反向");
}

QString ManualDebug::StartSignalCaption() {
  return tr("工程启动信号40018");
}

QString ManualDebug::StopSignalCaption() {
  return tr("工程停止   （急停）信号40019");
}

ManualDebug::ManualDebug(const ManualDebugDesign& design, Module1& link, ScreenHost& host)
    : ParameterScreen(design.number, link, host), design_(design) {
  setWindowTitle(design_.windowTitle);
  buildControls();
  placeControls();
  Timer1.setInterval(design_.intervalMs);
  SetEcho(Text10);
}

void ManualDebug::load() {
  Screen::load();
  showDirection(0);  // "正向"
}

void ManualDebug::OnTick() {
  if (CommState == kSave) {
    WriteCoil(coil::SaveParameters);  // ReplyTag stays as it was
    return;
  }
  if (const ManualBlock* b = Find(design_.readBack, CommState)) {
    ReadRegisters(b->part == ManualPart::Parameters ? design_.speed : reg::ProjectStartSignal,
                  Quantity(b->part));
    ReplyTag = b->tag;
    return;
  }
  if (const ManualBlock* b = Find(design_.download, CommState)) send(*b);
  // Any other state is idle: 2, 6, 102 on Form3; 1, 6, 101 on Form7; a
  // stopped download.
}

void ManualDebug::send(const ManualBlock& b) {
  if (b.part == ManualPart::Parameters) {
    // The words "参数下载" took, on every repeat.
    WriteRegisters(design_.speed, kParameterRegisters);
  } else {
    // The signals go out as the boxes stand at this tick, so that edits
    // made while the parameters were written reach the controller.
    Refusal refusal;
    auto words = wordsOf(b.part, &refusal);
    if (!words) {
      StopDownload(refusalText(refusal));
      return;
    }
    link.TxWords = std::move(*words);
    WriteRegisters(reg::ProjectStartSignal, kSignalRegisters);
  }
  ReplyTag = b.tag;
}

void ManualDebug::OnReply(const Reply& r) {
  // Each row needs the ReplyTag of its own request, which only the tick
  // sets: a reply moves a chain on by one step at most.
  for (const ManualBlock& b : design_.readBack) {
    if (ReplyTag == b.tag && CommState == b.state &&
        r.Is(modbus::kReadHoldingRegisters, 3 + 2 * Quantity(b.part))) {
      show(b, r);
      CommState = b.next;
    }
  }
  for (const ManualBlock& b : design_.download) {
    if (ReplyTag == b.tag && CommState == b.state && r.Is(modbus::kWriteMultipleRegisters)) {
      if (&b == &design_.download.back()) SetBackColour(Command12, colour::LightBlue);
      CommState = b.next;
    }
  }
  // The save's own echo: the base hands over only the reply to the coil
  // 00001 this state wrote, never the echo of a coil button pressed
  // meanwhile, so a save is not reported done before the controller saved.
  if (CommState == kSave && r.Is(modbus::kWriteSingleCoil)) {
    SetBackColour(Command13, ButtonFace());
    CommState = kSaved;
  }
}

void ManualDebug::show(const ManualBlock& b, const Reply& r) {
  if (b.part == ManualPart::Signals) {
    Text3->setText(ShowInteger(r.Word(3)));
    Text4->setText(ShowInteger(r.Word(5)));
    return;
  }
  // Both unsigned: a speed of 32768 to 65535 shows that number, as the
  // controller holds it and as the download takes it.
  Text1->setText(ShowInteger(r.Word(3)));
  Text2->setText(ShowHundredths(double(r.Pair(5))));
  showDirection(r.Word(9));
}

void ManualDebug::showDirection(int word) {
  // 0 "正向", 1 "反向"; any other word leaves the text as it stands.
  if (word != 0 && word != 1) return;
  Combo1->setCurrentIndex(word);
  Combo1->setEditText(Combo1->itemText(word));
}

std::optional<int> ManualDebug::direction() const {
  // Only the two entries of the list count: a typo would run the motor the
  // other way.
  const QString text = Combo1->currentText().trimmed();
  if (text == Combo1->itemText(0)) return 0;
  if (text == Combo1->itemText(1)) return 1;
  return std::nullopt;
}

std::optional<std::vector<std::int32_t>> ManualDebug::wordsOf(ManualPart part,
                                                              Refusal* refusal) const {
  struct Field {
    const QLineEdit* box;
    QString caption;
    HoldingRegister reg;
  };
  // The distance pair follows the speed; everything goes with function 16.
  const HoldingRegister distance =
      Low(static_cast<std::uint16_t>(design_.speed.number + 1), RegUnit::Hundredths);
  std::vector<Field> fields;
  if (part == ManualPart::Parameters) {
    fields = {{Text1, tr(design_.speedCaption), design_.speed},
              {Text2, tr(design_.distanceCaption), distance}};
  } else {
    fields = {{Text3, StartSignalCaption(), reg::ProjectStartSignal},
              {Text4, StopSignalCaption(), reg::ProjectStopSignal}};
  }
  std::vector<std::int32_t> words;
  for (const Field& f : fields) {
    const std::int64_t highest = register_box::Highest(f.reg, modbus::kWriteMultipleRegisters);
    const auto v = register_box::Typed(f.box->text(), f.reg, highest);
    if (!v) {
      *refusal = {f.caption, f.reg, highest, f.box->text()};
      return std::nullopt;
    }
    if (register_box::IsPair(f.reg)) {
      const WordPair pair = SplitPair(*v);
      words.push_back(pair.low);
      words.push_back(pair.high);
    } else {
      words.push_back(static_cast<std::int32_t>(*v));
    }
  }
  if (part == ManualPart::Parameters) {
    const std::optional<int> d = direction();
    if (!d) {
      *refusal = {tr(design_.directionCaption), design_.speed, 0, Combo1->currentText(), true};
      return std::nullopt;
    }
    words.push_back(*d);
  }
  return words;
}

QString ManualDebug::refusalText(const Refusal& refusal) const {
  if (refusal.direction)
    return tr("“%1”的“%2”不是“%3”或“%4”，没有下载")
        .arg(refusal.caption, register_box::Quoted(refusal.text), Forward(), Reverse());
  return register_box::WhyNot(refusal.caption, refusal.text, refusal.reg, refusal.highest,
                              register_box::Sent::Download);
}

std::optional<std::vector<std::int32_t>> ManualDebug::DownloadWords(int block, QString* why) const {
  Refusal refusal;
  auto words = wordsOf(design_.download[static_cast<std::size_t>(block)].part, &refusal);
  if (!words) *why = refusalText(refusal);
  return words;
}

void ManualDebug::buildControls() {
  Label1 = MakeTitle(this, tr(design_.title), 12);

  Text1 = MakeTextBox(this, "Text1", QStringLiteral("0"));
  MakeLabel(this, "Label2", tr(design_.speedCaption))->setBuddy(Text1);
  if (design_.rpmLabel) MakeLabel(this, "Label8", tr("RPM"))->setBuddy(Text1);
  Text2 = MakeTextBox(this, "Text2", QStringLiteral("0"));
  MakeLabel(this, "Label3", tr(design_.distanceCaption))->setBuddy(Text2);

  // An editable drop-down box whose list stays the two directions: a text
  // typed into it is not added to the list.
  Combo1 = new QComboBox(this);
  Combo1->setObjectName(QStringLiteral("Combo1"));
  Combo1->setEditable(true);
  Combo1->setInsertPolicy(QComboBox::NoInsert);
  Combo1->addItems({Forward(), Reverse()});
  MakeLabel(this, "Label6", tr(design_.directionCaption))->setBuddy(Combo1);

  if (design_.signalBoxes) {
    Text3 = MakeTextBox(this, "Text3", QStringLiteral("0"));
    MakeLabel(this, "Label4", StartSignalCaption())->setBuddy(Text3);
    Text4 = MakeTextBox(this, "Text4", QStringLiteral("0"));
    MakeLabel(this, "Label5", StopSignalCaption())->setBuddy(Text4);
  }

  Command12 = MakeButton(this, "Command12", tr("参数下载"));
  SetBackColour(Command12, colour::LightBlue);
  Command13 = MakeButton(this, "Command13", tr("参数保存 00001"));
  SetBackColour(Command13, ButtonFace());
  Label22 = MakeGroundLabel(this, "Label22", tr("修改参数后，请点击参数下载，再点击保存"),
                            colour::LightBlue);

  for (const CoilButton& c : design_.buttons) {
    QPushButton* b = MakeButton(this, c.name, tr(c.caption));
    b->setHidden(!c.shown);
    // At once, beside the chains: CommState, ReplyTag and the colours stay
    // as they are.
    connect(b, &QPushButton::clicked, this, [this, &c] { Press(c.name); });
  }

  Label23 = MakeGroundLabel(this, "Label23", tr("接收数据显示"), colour::Yellow);
  Text10 = new EchoDisplay(this);
  Text10->setObjectName(QStringLiteral("Text10"));

  Label7 = MakeLabel(this, "Label7", tr("单次运行到位显示40013"));
  Text5 = MakeTextBox(this, "Text5", QStringLiteral("0"));
  Label7->setBuddy(Text5);
  Label7->setHidden(true);
  Text5->setHidden(true);

  Command1 = MakeButton(this, "Command1", tr("返回"));

  connect(Command1, &QPushButton::clicked, this, &ManualDebug::goBack);
  SetChainButtons(Command12, Command13, StatesOf(design_.download));
  connect(Command12, &QPushButton::clicked, this, &ManualDebug::download);
  connect(Command13, &QPushButton::clicked, this, &ManualDebug::save);
}

// Fixed positions in pixels: the parameter boxes with their captions on the
// left, the download and save buttons, the hint and the receive display
// under them; the coil buttons in two columns on the right, "返回" at the
// bottom right.
void ManualDebug::placeControls() {
  const QSize size(660, 480);
  setFixedSize(size);
  constexpr int kLeft = 16, kLabelWidth = 176, kBoxWidth = 110, kTop = 50, kPitch = 38;
  constexpr int kRowHeight = 32, kBoxHeight = 26;
  constexpr int kBoxX = kLeft + kLabelWidth + 4;

  Label1->setGeometry(0, 8, size.width(), 28);

  struct Row {
    const char* label;
    QWidget* box;
    const char* unit;
  };
  std::vector<Row> rows = {{"Label2", Text1, design_.rpmLabel ? "Label8" : nullptr},
                           {"Label3", Text2, nullptr},
                           {"Label6", Combo1, nullptr}};
  if (design_.signalBoxes) {
    rows.push_back({"Label4", Text3, nullptr});
    rows.push_back({"Label5", Text4, nullptr});
  }
  int y = kTop;
  for (const Row& row : rows) {
    findChild<QLabel*>(QLatin1String(row.label))->setGeometry(kLeft, y, kLabelWidth, kRowHeight);
    row.box->setGeometry(kBoxX, y + (kRowHeight - kBoxHeight) / 2, kBoxWidth, kBoxHeight);
    if (row.unit)
      findChild<QLabel*>(QLatin1String(row.unit))
          ->setGeometry(kBoxX + kBoxWidth + 6, y, 40, kRowHeight);
    y += kPitch;
  }

  // The chain buttons, the hint and the receive display under the boxes.
  y += 6;
  Command12->setGeometry(kLeft, y, 130, 36);
  Command13->setGeometry(kLeft + 140, y, 150, 36);
  y += 46;
  Label22->setGeometry(kLeft, y, 320, 24);
  y += 34;
  Label23->setGeometry(kLeft, y, 110, 22);
  y += 26;
  Text10->setGeometry(kLeft, y, 330, size.height() - y - 16);

  // The coil buttons by row and column, the hidden ones included.
  constexpr int kButtonsX = 390, kButtonWidth = 120, kButtonHeight = 36, kButtonPitch = 46;
  int lastRow = 0;
  for (const CoilButton& c : design_.buttons) {
    findChild<QPushButton*>(QLatin1String(c.name))
        ->setGeometry(kButtonsX + c.column * (kButtonWidth + 12), kTop + c.row * kButtonPitch,
                      kButtonWidth, kButtonHeight);
    lastRow = std::max(lastRow, c.row);
  }
  const int hiddenY = kTop + (lastRow + 1) * kButtonPitch;
  Label7->setGeometry(kButtonsX, hiddenY, 170, kRowHeight);
  Text5->setGeometry(kButtonsX + 176, hiddenY + 3, 60, kBoxHeight);

  Command1->setGeometry(size.width() - 136, size.height() - 52, 120, 36);

  CentreOnScreen();
}

}  // namespace k9t
