#include "screens/project/form4.h"

#include <QFont>
#include <QFontMetrics>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>
#include <utility>

#include "link/module1.h"
#include "link/protocol/pairs.h"
#include "link/reply.h"
#include "link/rtu/modbus.h"
#include "screens/numeric_text.h"
#include "screens/register_box.h"
#include "screens/screen_host.h"
#include "screens/tooltips.h"
#include "screens/widgets.h"

namespace k9t {
namespace {

using register_box::IsPair;
using register_box::Shown;

// The largest register value a field can be given: a pair 0 to 2147483647,
// a single register, written with function 06, 0 to 32767.
std::int64_t Highest(const HoldingRegister& reg) {
  return register_box::Highest(reg, modbus::kWriteSingleRegister);
}

// A button whose caption wraps onto a second line when one line is too
// narrow, as the designed buttons are: "参数保存00001" in 1095 twips. The
// caption stays the button's text; only the drawing differs. Should two lines
// still not hold it, the font shrinks until they do.
class WrappedButton : public QPushButton {
 public:
  using QPushButton::QPushButton;

  void fitCaption() {
    QFont f = font();
    while (f.pointSizeF() > 6 && !fits(QFontMetrics(f))) f.setPointSizeF(f.pointSizeF() - 0.5);
    setFont(f);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    p.drawControl(QStyle::CE_PushButton, option);
    p.setPen(option.palette.color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                  QPalette::ButtonText));
    p.drawText(room(), kFlags, text());
  }

 private:
  static constexpr int kFlags = Qt::AlignCenter | Qt::TextWordWrap;
  QRect room() const { return rect().adjusted(3, 1, -3, -1); }
  bool fits(const QFontMetrics& m) const {
    const QRect need = m.boundingRect(room(), kFlags, text());
    return need.width() <= room().width() && need.height() <= room().height();
  }
};

QPushButton* MakeWrappedButton(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new WrappedButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setFocusPolicy(Qt::TabFocus);
  return b;
}

const char* const kRangeProperty = "outOfRange";
const char* const kRefusedProperty = "refused";
const QString kRangeFrame = QStringLiteral("QLineEdit { border: 2px solid rgb(255, 0, 0); }");

}  // namespace

QString Form4::StepsBelowCurrent() {
  return tr("总步数不能小于当前步,请重新设置");
}

QString Form4::StepsZero() {
  return tr("总步数不能为0,请重新设置");
}

QString Form4::CurrentAboveSteps() {
  return tr("当前步不能大于总步数，请重新设置");
}

QString Form4::CurrentBelowOne() {
  return tr("当前步不能小于1，请重新设置");
}

Form4::Form4(Module1& link, ScreenHost& host) : Screen(kNumber, link, host) {
  buildControls();
  placeControls();
  Timer1.setInterval(kIntervalMs);
}

QLineEdit* Form4::box(const QString& name) const {
  const auto& fields = ProjectFields();
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (name == QLatin1String(fields[i].name)) return boxes_[i];
  return nullptr;
}

QLineEdit* Form4::boxOf(const ProjectField& field) const {
  return boxes_[static_cast<std::size_t>(&field - ProjectFields().data())];
}

bool Form4::OutOfRange(const QLineEdit* box) {
  return box->property(kRangeProperty).toBool();
}

const ProjectField* Form4::writing() const {
  for (const ProjectField& f : ProjectFields())
    if (CommState == f.write) return &f;
  return nullptr;
}

// The tests run in this order, each seeing what the ones before it set, so
// that the save's pause ends with read block 1 in the same tick; at most one
// request leaves per tick. A state stepped on here is entered before its
// request goes out, since the reply answers the request of the new state.
void Form4::OnTick() {
  if (CommState == kSavePauseEnd) {
    Timer1.setInterval(kIntervalMs);
    CommState = 0;
    ReplyTag = 0;
  }
  if (CommState == kSavePause) CommState = kSavePauseEnd;
  // The project commands change the program and go out once per press: the
  // button stays red until the echo, and pressing it again sends it again.
  if (CommState == kProjectRead) {
    CommState = kProjectReadSent;
    WriteCoil(coil::ProjectRead);
  }
  if (CommState == kSave) {
    CommState = kSaveSent;
    WriteCoil(coil::SaveParameters);
    Timer1.setInterval(kSaveIntervalMs);
  }
  if (CommState == kClear) {
    CommState = kClearSent;
    WriteCoil(coil::ClearParameters);
  }
  // Paging moves the controller: once per press, however long the echo takes.
  if (CommState == kPreviousStep) WriteCoil(coil::PreviousStep);
  if (CommState == kNextStep) WriteCoil(coil::NextStep);
  if (const ProjectField* f = writing()) write(*f);
  for (const ProjectBlock& b : ProjectBlocks()) {
    if (CommState == b.state) {
      ReadRegisters(b.first, b.quantity);
      ReplyTag = b.tag;
    }
  }
  // Any other state sends nothing: 4, the armed fields, 40, 41, 42.
}

void Form4::write(const ProjectField& f) {
  // The box as it stands at this tick; a value that cannot be sent waits,
  // marked at the box, until the text is valid again.
  // Only what the operator's last edit left there: a text the program put
  // into the box since is never written.
  if (const auto e = edited_.find(&f); e == edited_.end() || e->second != boxOf(f)->text()) return;
  const auto v = valueOf(f);
  if (!v) return;
  written_[&f] = *v;
  if (IsPair(f.reg)) {
    const WordPair pair = SplitPair(*v);
    link.TxWords = {pair.low, pair.high};
    WriteRegisters(f.reg, 2);
  } else {
    WriteRegister(f.reg, static_cast<int>(*v));
  }
}

void Form4::OnReply(const Reply& r) {
  using namespace modbus;
  // The echo of a field's write: the controller holds what it carried.
  if (const ProjectField* f = writing();
      f && (r.Is(kWriteSingleRegister) || r.Is(kWriteMultipleRegisters)) && written_.count(f))
    held_[f] = written_[f];
  // The step coils' echoes; the base hands on only the echo of the coil
  // this state wrote, never that of an abandoned project command.
  if (CommState == kPreviousStep && r.Is(kWriteSingleCoil)) CommState = 0;
  if (CommState == kNextStep && r.Is(kWriteSingleCoil)) CommState = 0;
  // The project number and the current step end on their echo; the window
  // is read again.
  if (CommState == 9 && r.Is(kWriteSingleRegister)) {
    CommState = 0;
    ReplyTag = 0;
  }
  if (CommState == 10 && r.Is(kWriteSingleRegister)) {
    CommState = 0;
    ReplyTag = 0;
  }
  if (CommState == kProjectReadSent && r.Is(kWriteSingleCoil)) {
    CommState = 0;
    ReplyTag = 0;
    SetBackColour(Command4, ButtonFace());
    Timer1.setInterval(kReadIntervalMs);
  }
  if (CommState == kSaveSent && r.Is(kWriteSingleCoil)) {
    CommState = kSavePause;
    SetBackColour(Command5, ButtonFace());
  }
  if (CommState == kClearSent && r.Is(kWriteSingleCoil)) {
    CommState = 0;
    ReplyTag = 0;
    SetBackColour(Command6, ButtonFace());
    Timer1.setInterval(kClearIntervalMs);
  }
  // Each block needs the next ReplyTag, which only the next tick sets: a
  // reply moves the read-back on by one block at most.
  for (const ProjectBlock& b : ProjectBlocks()) {
    if (ReplyTag == b.tag && CommState == b.state &&
        r.Is(kReadHoldingRegisters, 3 + 2 * b.quantity)) {
      show(b, r);
      CommState = static_cast<std::uint8_t>(b.state + 1);
      if (&b == &ProjectBlocks().back()) Timer1.setInterval(kIntervalMs);
    }
  }
}

void Form4::show(const ProjectBlock& b, const Reply& r) {
  // In states 0 to 3 no box is armed, so these texts write nothing.
  for (const ProjectField& f : ProjectFields()) {
    const int k = f.reg.number - b.first.number;
    if (k < 0 || k >= b.quantity) continue;
    const int at = 3 + 2 * k;
    // Both unsigned: a register holding 32768 to 65535 shows that number,
    // and its box shows that it could not be sent back as it stands.
    const double value = IsPair(f.reg) ? double(r.Pair(at)) : double(r.Word(at));
    held_[&f] = static_cast<std::int64_t>(value);
    boxOf(f)->setText(Shown(f.reg, value));
  }
}

const ProjectField* Form4::fieldOf(const CommandRow& row) {
  for (const ProjectField& f : ProjectFields())
    if (QByteArrayView(row.control) == QByteArrayView(f.name)) return &f;
  return nullptr;
}

QString Form4::captionOf(const ProjectField& field) {
  return tr(field.caption);
}

QString Form4::CaptionOf(const CommandRow& row) const {
  if (const ProjectField* f = fieldOf(row)) return captionOf(*f);
  return Screen::CaptionOf(row);
}

void Form4::OnCommandEnded(const CommandRow& row, CommandOutcome outcome, bool current) {
  if (outcome == CommandOutcome::StillSending) return;  // it goes on
  if (const ProjectField* f = fieldOf(row)) {
    if (outcome == CommandOutcome::Refused) {
      // Framed in red with the refusal; not written again until its text
      // changes, which arms it again.
      QLineEdit* b = boxOf(*f);
      b->setProperty(kRefusedProperty, true);
      b->setStyleSheet(kRangeFrame);
      b->setToolTip(LastTold());
      if (current) CommState = f->armed;
    } else if (current) {
      CommState = 0;  // the window is read again
      ReplyTag = 0;
    }
    return;
  }
  // Refused, busy, not confirmed or not sent: whether the controller acted
  // may be unknown, so the window is read again at the normal pace and
  // nothing is sent again without a new press.
  if (auto* button = findChild<QPushButton*>(QString::fromLatin1(row.control));
      button && button != Command2 && button != Command3)
    SetBackColour(button, ButtonFace());
  if (!current) return;
  Timer1.setInterval(kIntervalMs);
  CommState = 0;
  ReplyTag = 0;
}

// --- Field editing ----------------------------------------------------------

void Form4::clicked(const ProjectField& f) {
  // Whatever the screen was doing stops; a second click re-arms the box,
  // which stops its write until the next change.
  CommState = f.armed;
}

void Form4::typed(const ProjectField& f) {
  // Only the operator's own edit (a key, a paste, a cut, an undo) writes: a
  // text the program puts into a box is never written back. A key that
  // changes the text arms the box as a click does; focus alone does not.
  edited_[&f] = boxOf(f)->text();
  if (CommState != f.armed && CommState != f.write) CommState = f.armed;
  if (CommState != f.armed) return;  // being written: the tick takes the box as it stands
  if (!passesCheck(f)) return;       // the box stays armed; the next edit is checked
  CommState = f.write;
}

void Form4::changed(const ProjectField& f) {
  QLineEdit* b = boxOf(f);
  if (b->property(kRefusedProperty).toBool()) {
    // A new text is a new value: the refusal no longer stands for it.
    b->setProperty(kRefusedProperty, false);
    b->setProperty(kRangeProperty, false);
    b->setStyleSheet(QString());
    b->setToolTip(tooltips::Of(b));
  }
  markRange(f);
}

bool Form4::passesCheck(const ProjectField& f) {
  // The numbers as they stand in the two boxes, unrounded.
  const double total = ReadNumber(box(QStringLiteral("Text2"))->text());
  const double current = ReadNumber(box(QStringLiteral("Text3"))->text());
  if (f.reg.number == reg::TotalSteps.number) {
    if (current > total) {
      Tell(StepsBelowCurrent(), QStringLiteral("check"));
      return false;
    }
    if (total == 0) {
      Tell(StepsZero(), QStringLiteral("check"));
      return false;
    }
  } else if (f.reg.number == reg::CurrentStep.number) {
    if (total < current) {
      Tell(CurrentAboveSteps(), QStringLiteral("check"));
      return false;
    }
    if (current < 1) {
      Tell(CurrentBelowOne(), QStringLiteral("check"));
      return false;
    }
  }
  return true;
}

std::optional<std::int64_t> Form4::valueOf(const ProjectField& f) const {
  return register_box::Typed(boxOf(f)->text(), f.reg, Highest(f.reg));
}

void Form4::markRange(const ProjectField& f) {
  QLineEdit* b = boxOf(f);
  const bool out = !valueOf(f);
  QString tip;
  if (out) {
    // What the box holds is not written; what the controller holds is said,
    // so that no other value stands hidden behind the text.
    tip = register_box::WhyNot(captionOf(f), b->text(), f.reg, Highest(f.reg),
                               register_box::Sent::Field);
    if (const auto held = held_.find(&f); held != held_.end()) {
      const QString holds = tr("控制器保持 %1").arg(Shown(f.reg, double(held->second)));
      tip += u'\n' + holds;
      if (!OutOfRange(b)) NoteStrip(tr("“%1”：%2").arg(captionOf(f), holds));
    }
  }
  if (out == OutOfRange(b) && (!out || tip == b->toolTip())) return;
  b->setProperty(kRangeProperty, out);
  b->setStyleSheet(out ? kRangeFrame : QString());
  b->setToolTip(out ? tip : tooltips::Of(b));
}

// --- Buttons ----------------------------------------------------------------

void Form4::command(QPushButton* button, std::uint8_t state) {
  if (!Press(button->objectName().toLatin1().constData(), state)) return;
  SetBackColour(button, colour::Red);
}

void Form4::buildControls() {
  QFont titleFont = font();
  titleFont.setPointSizeF(14.25);
  titleFont.setBold(true);
  Label1 = MakeLabel(this, "Label1", tr("工程参数界面"));
  Label1->setFont(titleFont);

  for (const ProjectField& f : ProjectFields()) {
    QLineEdit* t = MakeTextBox(this, f.name, f.initial);
    const QString text = captionOf(f);
    QLabel* caption = f.motor2 ? MakeGroundLabel(this, f.captionLabel, text, colour::Green)
                               : MakeLabel(this, f.captionLabel, text);
    caption->setBuddy(t);
    for (const ProjectBeside& b : f.beside) {
      QLabel* l = b.note ? MakeGroundLabel(this, b.label, tr(b.text), colour::LightBlue)
                         : MakeLabel(this, b.label, tr(b.text));
      l->setBuddy(t);
    }
    boxes_.push_back(t);
    OnMouseClick(t, [this, &f] { clicked(f); });
    connect(t, &QLineEdit::textChanged, this, [this, &f] { changed(f); });
    connect(t, &QLineEdit::textEdited, this, [this, &f] { typed(f); });
  }

  QFont noticeFont = font();
  noticeFont.setPointSizeF(10.5);
  QFont warningFont = noticeFont;
  warningFont.setBold(true);
  for (auto [name, text] : {std::pair{"Label37", tr("注意：工程号必须为1，总步数最大24")},
                            std::pair{"Label38", tr("工程号若显示为0，参数保存会不成功")}})
    MakeColouredLabel(this, name, text, colour::Red)->setFont(warningFont);
  for (auto [name, text] :
       {std::pair{"Label39", tr("工程设置步骤：1、工程号默认为1， 然后设定工程总步数，")},
        std::pair{"Label40", tr("2、再分别设定第1步，第2步，第N步的参数。")}})
    MakeColouredLabel(this, name, text, colour::Blue)->setFont(noticeFont);
  MakeGroundLabel(this, "Label41", tr("设置完工程参数后，请点击参数保存"), colour::LightBlue);

  Command1 = MakeButton(this, "Command1", tr("返回"));
  QFont backFont = font();
  backFont.setPointSize(9);
  backFont.setBold(true);
  Command1->setFont(backFont);
  Command2 = MakeWrappedButton(this, "Command2", tr("上一步00018"));
  Command3 = MakeWrappedButton(this, "Command3", tr("下一步00019"));
  Command5 = MakeWrappedButton(this, "Command5", tr("参数保存00001"));
  Command4 = MakeWrappedButton(this, "Command4", tr("工程读取00002"));
  Command6 = MakeWrappedButton(this, "Command6", tr("工程清零00003"));
  for (QPushButton* b : {Command4, Command5, Command6}) SetBackColour(b, ButtonFace());

  connect(Command1, &QPushButton::clicked, this, [this] { GoTo(screens::kMain); });
  // The step buttons keep their colour.
  connect(Command2, &QPushButton::clicked, this, [this] { Press("Command2", kPreviousStep); });
  connect(Command3, &QPushButton::clicked, this, [this] { Press("Command3", kNextStep); });
  connect(Command4, &QPushButton::clicked, this, [this] { command(Command4, kProjectRead); });
  connect(Command5, &QPushButton::clicked, this, [this] { command(Command5, kSave); });
  connect(Command6, &QPushButton::clicked, this, [this] { command(Command6, kClear); });
}

// The designed positions, in pixels at 15 twips to the pixel; Qt scales the
// window on high-DPI screens. A caption runs from its own left edge to just
// before its box, the texts beside a box follow it to the right.
void Form4::placeControls() {
  const auto px = [](int twips) { return twips / kTwipsPerPixel; };
  setFixedSize(px(kWidthTwips), px(kHeightTwips));
  const int boxWidth = px(kBoxWidthTwips), boxHeight = px(kBoxHeightTwips);

  Label1->setGeometry(px(4560), px(120), 200, 28);

  const auto& fields = ProjectFields();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const ProjectField& f = fields[i];
    const int x = px(f.leftTwips), y = px(f.topTwips);
    boxes_[i]->setGeometry(x, y, boxWidth, boxHeight);
    auto* caption = findChild<QLabel*>(QLatin1String(f.captionLabel));
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A caption that needs more lines than the box is high grows evenly
    // above and below it, into the space between the rows.
    const int width = x - 3 - f.captionLeft;
    const int height = std::max(boxHeight + 4, caption->heightForWidth(width));
    caption->setGeometry(f.captionLeft, y + boxHeight / 2 - height / 2, width, height);
    int next = x + boxWidth + 4;
    for (const ProjectBeside& b : f.beside) {
      auto* l = findChild<QLabel*>(QLatin1String(b.label));
      l->setGeometry(next, y - 2, b.width, boxHeight + 4);
      l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
      next += b.width + 4;
    }
  }

  findChild<QLabel*>(QStringLiteral("Label37"))->setGeometry(6, 6, 290, 20);
  findChild<QLabel*>(QStringLiteral("Label38"))->setGeometry(6, 28, 290, 20);
  findChild<QLabel*>(QStringLiteral("Label39"))->setGeometry(310, 44, 395, 20);
  findChild<QLabel*>(QStringLiteral("Label40"))->setGeometry(310, 66, 395, 20);
  findChild<QLabel*>(QStringLiteral("Label41"))->setGeometry(440, 374, 265, 22);

  Command1->setGeometry(px(9480), px(120), px(855), px(495));
  Command2->setGeometry(px(3480), px(1800), px(975), px(495));
  Command3->setGeometry(px(4680), px(1800), px(975), px(495));
  Command5->setGeometry(px(6480), px(6000), px(1095), px(615));
  Command4->setGeometry(px(8040), px(6000), px(1095), px(615));
  Command6->setGeometry(px(9480), px(6000), px(1095), px(615));
  for (QPushButton* b : {Command2, Command3, Command4, Command5, Command6})
    static_cast<WrappedButton*>(b)->fitCaption();

  CentreOnScreen();
}

}  // namespace k9t
