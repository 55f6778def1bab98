/*
 * Builds the whole main screen in one pass: each control is created as a child of the form, so Qt
 * deletes it with the form, and is placed at fixed pixel coordinates. Controls that other methods
 * use are kept in members, which hold nothing usable until layOut has run; plain captions are
 * placed and their pointers dropped. No signal is connected here, so the buttons and menu entries
 * do nothing until other code wires them.
 */
#include "screens/main/form1.h"

#include <QMenu>
#include <QMenuBar>

#include "screens/widgets.h"

// The main screen's controls and where they stand.
namespace k9t {

void Form1::layOut() {
  // The positions below are absolute, so the size is fixed with them. The rightmost controls end
  // at 930 (760 + 170, 810 + 120) and the lowest at 606 (566 + 40); anything added must stay
  // inside 960 by 640.
  setFixedSize(960, 640);
  QLabel* Label1 = MakeTitle(this, tr("K9T 自动换样系统"), 18);
  Label1->setGeometry(280, 10, 400, 40);
  QLabel* Label14 = MakeLabel(this, "Label14", tr("技术支持与售后服务：请联系您的设备供应商"));
  Label14->setAlignment(Qt::AlignCenter);
  Label14->setGeometry(230, 52, 500, 22);

  // Connection, top left.
  MakeLabel(this, "Label9", tr("串口号"))->setGeometry(20, 90, 110, 26);
  // The three connection boxes start from the same constants that resetSettings puts back, so a
  // new form and a reset one show the same texts.
  Text5 = MakeTextBox(this, "Text5", QString::fromLatin1(kDesignPort), Qt::AlignCenter);
  Text5->setGeometry(130, 90, 90, 26);
  // Fits the gap between two rows: the port box ends at 116, this label runs from 118 to 140, and
  // the ID row starts at 144.
  Label4 = MakeColouredLabel(this, "Label4", QString(), colour::Blue);
  Label4->setGeometry(130, 118, 120, 22);
  // Hidden explicitly, so showing the form does not bring it up; LendLine hides it again when the
  // line is lent.
  Label4->setVisible(false);
  MakeLabel(this, "Label3", tr("设备ID号40017"))->setGeometry(20, 144, 110, 26);
  Text2 = MakeTextBox(this, "Text2", QString::fromLatin1(kDesignId), Qt::AlignCenter);
  Text2->setGeometry(130, 144, 90, 26);
  MakeLabel(this, "Label2", tr("通信波特率"))->setGeometry(20, 178, 110, 26);
  Text1 = MakeTextBox(this, "Text1", QString::fromLatin1(kDesignBaud), Qt::AlignCenter);
  Text1->setGeometry(130, 178, 90, 26);
  Command4 = MakeButton(this, "Command4", tr("设定"));
  Command4->setGeometry(240, 90, 80, 40);
  Command7 = MakeButton(this, "Command7", tr("设定新ID"));
  Command7->setGeometry(240, 144, 80, 40);
  // Starts disabled, so a click does nothing until other code enables it.
  Command7->setEnabled(false);
  MakeGroundLabel(this, "Label7", tr("注意：点击“设定新ID”之后"), colour::Pink)
      ->setGeometry(330, 144, 200, 20);
  MakeGroundLabel(this, "Label8", tr("控制器需要断电重启才会生效"), colour::Pink)
      ->setGeometry(330, 164, 200, 20);

  // Operating hints.
  MakeLabel(this, "Label10", tr("软件操作步骤:"))->setGeometry(20, 216, 200, 22);
  MakeColouredLabel(this, "Label5",
                    tr("1、输入串口号，设备ID号，波特率   2、然后点击“设定”按钮即可。"),
                    colour::Blue)
      ->setGeometry(20, 238, 520, 22);
  MakeColouredLabel(this, "Label6",
                    tr("若串口号下方提示：连接成功，则表示通信正常。 无提示表示通信不正常。"),
                    colour::Red)
      ->setGeometry(20, 260, 520, 40);

  // The dials.
  Frame1 = new AngleDial(tr("电机1"), "Frame1", "Shape1", "Option1", this);
  Frame1->setGeometry(20, 306, 250, 250);
  Frame2 = new AngleDial(tr("电机2"), "Frame2", "Shape2", "Option2", this);
  Frame2->setGeometry(290, 306, 250, 250);
  MakeLabel(this, "Label12", tr("设置电机1角度："))->setGeometry(20, 566, 120, 26);
  Combo1 = new QComboBox(this);
  Combo1->setObjectName("Combo1");
  // Both angle boxes are filled from the same call, so an index stands for the same caption in
  // either.
  Combo1->addItems(AngleDial::Captions());
  Combo1->setGeometry(140, 566, 80, 26);
  MakeLabel(this, "Label13", tr("设置电机2角度："))->setGeometry(290, 566, 120, 26);
  Combo2 = new QComboBox(this);
  Combo2->setObjectName("Combo2");
  Combo2->addItems(AngleDial::Captions());
  Combo2->setGeometry(410, 566, 80, 26);

  // Machine commands, right.
  MakeGroundLabel(this, "Label11", tr("首次上电，请先点击“回零”→"), colour::Pink)
      ->setGeometry(570, 96, 230, 24);
  Command14 = MakeButton(this, "Command14", tr("回零"));
  Command14->setGeometry(810, 88, 120, 40);
  Command12 = MakeButton(this, "Command12", tr("启动"));
  Command12->setGeometry(810, 138, 120, 40);
  Command13 = MakeButton(this, "Command13", tr("急停"));
  Command13->setGeometry(810, 188, 120, 40);
  Command8 = MakeButton(this, "Command8", tr("参数清零00003"));
  Command8->setGeometry(570, 188, 110, 40);
  Command9 = MakeButton(this, "Command9", tr("参数初始化00037"));
  Command9->setGeometry(690, 188, 110, 40);

  // Navigation.
  Command1 = MakeButton(this, "Command1", tr("电机1基本参数界面"));
  Command2 = MakeButton(this, "Command2", tr("电机1手动调试界面"));
  Command10 = MakeButton(this, "Command10", tr("电机2基本参数界面"));
  Command11 = MakeButton(this, "Command11", tr("电机2手动调试界面"));
  Command3 = MakeButton(this, "Command3", tr("工程参数界面"));
  Command5 = MakeButton(this, "Command5", tr("自动运行界面"));
  Command1->setGeometry(570, 306, 170, 44);
  Command2->setGeometry(760, 306, 170, 44);
  Command10->setGeometry(570, 362, 170, 44);
  Command11->setGeometry(760, 362, 170, 44);
  Command3->setGeometry(570, 418, 170, 44);
  Command5->setGeometry(760, 418, 170, 44);
  // Green sets the two motor 2 buttons apart from those of motor 1.
  SetBackColour(Command10, colour::Green);
  SetBackColour(Command11, colour::Green);
  Command6 = MakeButton(this, "Command6", tr("退出"));
  Command6->setGeometry(810, 566, 120, 40);

  // The care tools' menu, in the free corner at the top left.
  MenuBar1 = new QMenuBar(this);
  MenuBar1->setObjectName("MenuBar1");
  QMenu* tools = MenuBar1->addMenu(tr("工具"));
  tools->setObjectName("MenuTools");
  FindAction = tools->addAction(tr("查找控制器…"));
  BackupAction = tools->addAction(tr("备份参数…"));
  RestoreAction = tools->addAction(tr("恢复参数…"));
  CompareAction = tools->addAction(tr("比较参数…"));
  FindAction->setObjectName("FindAction");
  BackupAction->setObjectName("BackupAction");
  RestoreAction->setObjectName("RestoreAction");
  CompareAction->setObjectName("CompareAction");
  // Runs before the reset entry is added, so it disables just the four tools. Moved further down,
  // it would disable "恢复默认设置" as well.
  for (QAction* a : tools->actions()) a->setEnabled(false);  // until the program wires them
  tools->addSeparator();
  ResetAction = tools->addAction(tr("恢复默认设置"));
  ResetAction->setObjectName("ResetAction");
  // The bar is in no layout, so nothing sizes it automatically. The size hint is taken last, once
  // the menu is in the bar, because it depends on the menu's title.
  MenuBar1->setGeometry(0, 0, MenuBar1->sizeHint().width(), MenuBar1->sizeHint().height());
}

}  // namespace k9t
