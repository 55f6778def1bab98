// The auto-run monitor's controls and where they stand.
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "screens/autorun/coordinate_plot.h"
#include "screens/autorun/form5.h"
#include "screens/autorun/lamp.h"
#include "screens/widgets.h"

namespace k9t {

// Creates the controls and connects their signals, and leaves sizes and positions to
// placeControls(). That method must run afterwards, because it uses the result of LampOf() for
// each state box without a null check. The state boxes therefore need to exist before the lamp
// loop, and the lamps before anything is placed.
void Form5::buildControls() {
  Label1 = MakeTitle(this, tr("自动运行界面"), 14);

  // Boxes the screen fills: read-only, without a border.
  auto shown = [this](const char* name, const char* text) {
    QLineEdit* t = MakeTextBox(this, name, QString::fromLatin1(text));
    t->setReadOnly(true);
    t->setFrame(false);
    return t;
  };
  Label2 = MakeLabel(this, "Label2", tr("当前坐标1 40023 40024"));
  Text1 = shown("Text1", "0");
  Label10 = MakeLabel(this, "Label10", tr("当前坐标2 40097 40098"));
  Text14 = shown("Text14", "0");
  Label3 = MakeLabel(this, "Label3", tr("当前工程运行次数40021"));
  Text3 = MakeTextBox(this, "Text3", QStringLiteral("0"));
  Label9 = MakeLabel(this, "Label9", tr("次"));
  Label4 = MakeLabel(this, "Label4", tr("当前工程第40042"));
  Text2 = shown("Text2", "0");
  Label5 = MakeLabel(this, "Label5", tr("步"));
  Label6 = MakeLabel(this, "Label6", tr("电机状态40049/40105"));
  Text4 = shown("Text4", "OFF");
  Text13 = shown("Text13", "OFF");
  Label7 = MakeLabel(this, "Label7", tr("输出状态40048 40056 40057"));
  Text5 = shown("Text5", "OFF");
  Text6 = shown("Text6", "OFF");
  Text7 = shown("Text7", "OFF");
  Label8 = MakeLabel(this, "Label8", tr("1-5路输入状态40043--40047"));
  Text8 = shown("Text8", "OFF");
  Text9 = shown("Text9", "OFF");
  Text10 = shown("Text10", "OFF");
  Text11 = shown("Text11", "OFF");
  Text12 = shown("Text12", "OFF");
  // A Qt label has a single buddy, so the labels that stand before several state boxes name the
  // first box of their row. Label3 and Label9 both point to Text3, since one stands before the
  // number and the other is its unit.
  Label2->setBuddy(Text1);
  Label10->setBuddy(Text14);
  Label3->setBuddy(Text3);
  Label9->setBuddy(Text3);
  Label4->setBuddy(Text2);
  Label5->setBuddy(Text2);
  Label6->setBuddy(Text4);
  Label7->setBuddy(Text5);
  Label8->setBuddy(Text8);

  WriteHint = MakeGroundLabel(this, "WriteHint", WritingHint(), colour::Yellow);
  WriteHint->setVisible(false);

  // Each row of kCommands names the member that receives its button, so the loop fills Command2 to
  // Command7 through a pointer to member. The code is copied into the lambda, and clickCommand()
  // gets the row's own number. A further row also needs a place in the grid of placeControls().
  for (const Command& c : kCommands) {
    QPushButton* b = MakeButton(this, c.name, tr(c.caption));
    this->*(c.button) = b;
    connect(b, &QPushButton::clicked, this, [this, code = c.code] { clickCommand(code); });
  }
  Command1 = MakeButton(this, "Command1", tr("返回"));
  connect(Command1, &QPushButton::clicked, this, [this] { GoTo(screens::kMain); });

  OnMouseClick(Text3, [this] { clickRunCount(); });
  // textChanged also fires when the program sets the text, whereas textEdited fires for the
  // operator's typing alone. The two slots keep these cases apart, so they can't be merged onto
  // one signal.
  connect(Text3, &QLineEdit::textChanged, this, &Form5::runCountChanged);
  connect(Text3, &QLineEdit::textEdited, this, &Form5::runCountTyped);

  // The pointers aren't kept: each lamp is a child of its box, which deletes it, and LampOf()
  // finds it again among the box's direct children.
  for (QLineEdit* box : {Text4, Text13, Text5, Text6, Text7, Text8, Text9, Text10, Text11, Text12})
    new Lamp(box);

  // The plot gets the address of the record's own history, not a fresh one, so record_ must
  // already point to a record here.
  Plot = new CoordinatePlot(this, &record_->history);
  // The time in the file name is that of building the screen, not of starting the log. It is
  // written without colons, which Windows doesn't allow in file names.
  Log = new LogControls(
      record_->log,
      tr("自动运行记录-%1.csv")
          .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))),
      CycleHeader(), this);
  buildCapture();
}

// Fixed positions in pixels: the boxes and buttons on the left, the plot on
// the right.
void Form5::placeControls() {
  setFixedSize(1256, 560);
  Label1->setGeometry(0, 8, 440, 32);

  constexpr int kLabelX = 16, kLabelWidth = 200, kBoxX = kLabelX + kLabelWidth + 6;
  constexpr int kTop = 56, kPitch = 40, kHeight = 28;
  // Rows are 40 pixels apart and 28 high, so row 0 starts at 56 and row 6 at 296.
  auto row = [&](int i) { return kTop + kPitch * i; };
  auto caption = [&](QLabel* l, int i) { l->setGeometry(kLabelX, row(i), kLabelWidth, kHeight); };
  // Lays boxes side by side with a gap of 4. Five state boxes of width 46 start at 222, 272, 322,
  // 372 and 422; the last ends at 468, just short of the plot at 476, so there is no room for
  // wider ones.
  auto boxes = [&](std::initializer_list<QLineEdit*> list, int i, int width) {
    int x = kBoxX;
    for (QLineEdit* t : list) {
      t->setGeometry(x, row(i), width, kHeight);
      x += width + 4;
    }
  };
  caption(Label2, 0);
  boxes({Text1}, 0, 150);
  caption(Label10, 1);
  boxes({Text14}, 1, 150);
  caption(Label3, 2);
  boxes({Text3}, 2, 120);
  Label9->setGeometry(kBoxX + 126, row(2), 24, kHeight);
  caption(Label4, 3);
  boxes({Text2}, 3, 70);
  Label5->setGeometry(kBoxX + 76, row(3), 24, kHeight);
  caption(Label6, 4);
  // Wide enough for the lamp and "OFF".
  constexpr int kStateWidth = 46;
  boxes({Text4, Text13}, 4, kStateWidth);
  caption(Label7, 5);
  boxes({Text5, Text6, Text7}, 5, kStateWidth);
  caption(Label8, 6);
  boxes({Text8, Text9, Text10, Text11, Text12}, 6, kStateWidth);
  // Lamp::place() centres on the box's current height, so it has to run again once the boxes have
  // their final size: (28 - 10) / 2 puts the lamp 9 pixels down.
  for (QLineEdit* box : {Text4, Text13, Text5, Text6, Text7, Text8, Text9, Text10, Text11, Text12})
    LampOf(box)->place();

  WriteHint->setGeometry(kLabelX, row(7) - 8, 420, 40);
  // Beside the buttons, below the boxes it speaks of.
  FastHint->setGeometry(344, 380, 126, 112);

  constexpr int kButtonsTop = 380, kButtonWidth = 150, kButtonHeight = 36;
  QPushButton* const grid[] = {Command2, Command3, Command4, Command5, Command6, Command7};
  // Fills the grid row by row, two to a row. Command5 at i = 3 lands in column 1, row 1, which is
  // x = 16 + 166 = 182 and y = 380 + 48 = 428.
  for (int i = 0; i < 6; ++i)
    grid[i]->setGeometry(kLabelX + (i % 2) * (kButtonWidth + 16), kButtonsTop + (i / 2) * 48,
                         kButtonWidth, kButtonHeight);
  Command1->setGeometry(350, 500, 90, 40);
  Log->setGeometry(kLabelX, 520, 326, 32);

  Plot->setGeometry(476, 12, 500, 536);
  Panel->setGeometry(988, 12, 256, 536);

  CentreOnScreen();
}

}  // namespace k9t
