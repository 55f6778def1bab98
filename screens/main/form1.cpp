#include "form1.h"

#include <QFont>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

#include "modbus.h"
#include "module1.h"
#include "numeric_text.h"
#include "port_chooser.h"
#include "screen_host.h"
#include "serial_line.h"
#include "settings.h"
#include "widgets.h"

namespace k9t {
namespace {

constexpr int kRead = modbus::kReadHoldingRegisters;
constexpr int kCoil = modbus::kWriteSingleCoil;
constexpr int kWriteOne = modbus::kWriteSingleRegister;
constexpr int kWriteMany = modbus::kWriteMultipleRegisters;

}  // namespace

QString Form1::ClearPrompt() {
  return tr("                    确定要参数清零吗 ?");
}

QString Form1::InitialisePrompt() {
  return tr("                    确定要参数初始化吗 ?");
}

QString Form1::HomeFirst() {
  return tr("请先点击“回零”，回零完成后才能启动。");
}

QString Form1::ResetPrompt() {
  return tr("要恢复默认设置吗？\n记住的串口号、设备ID号、波特率，维护工具的文件夹和文件，"
            "通信监视的显示和行数都将清除，连接框恢复为 %1、%2、%3。界面语言保持不变。")
      .arg(QString::fromLatin1(kDesignPort), QString::fromLatin1(kDesignId),
           QString::fromLatin1(kDesignBaud));
}

Form1::Form1(Module1& link, ScreenHost& host) : Screen(kNumber, link, host) {
  layOut();
  wireClicks();
  new PortChooser(Text5);
  Timer1.setInterval(kIntervalMs);
  connect(&MSComm1, &CommControl::Fault, this, &Form1::lineFault);
  for (QLineEdit* box : {Text5, Text2, Text1}) box->installEventFilter(this);
  if (const auto remembered = rememberedConnection()) {
    Text5->setText(remembered->port);
    Text2->setText(remembered->id);
    Text1->setText(remembered->baud);
  }
  ResetAction->setEnabled(host.KeptSettings() != nullptr);
  connect(ResetAction, &QAction::triggered, this, &Form1::resetSettings);
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        (watched == Text5 || watched == Text2 || watched == Text1)) {
      // A key held down presses once.
      if (!key->isAutoRepeat()) Command4->click();
      return true;
    }
  }
  return Screen::eventFilter(watched, event);
}

std::optional<LineOwner::Connection> Form1::rememberedConnection() const {
  Settings* settings = host.KeptSettings();
  const auto kept = settings ? settings->connection() : std::nullopt;
  if (!kept) return std::nullopt;
  int number = 0;
  QString name, error;
  if (!ParsePortText(kept->port, &number, &name, &error)) {
    Settings::Ignore(QStringLiteral("connection"),
                     QStringLiteral("the port \"%1\": %2").arg(kept->port, error));
    return std::nullopt;
  }
  if (!TypedWhole(kept->id, 1, kLowestNewId, kHighestNewId)) {
    Settings::Ignore(QStringLiteral("connection"),
                     QStringLiteral("the device ID \"%1\" is not one of %2 to %3")
                         .arg(kept->id)
                         .arg(kLowestNewId)
                         .arg(kHighestNewId));
    return std::nullopt;
  }
  if (!ParseStandardBaud(kept->baud)) {
    Settings::Ignore(QStringLiteral("connection"),
                     QStringLiteral("the baud rate \"%1\" is not one of %2")
                         .arg(kept->baud, StandardBaudList(QStringLiteral(", "))));
    return std::nullopt;
  }
  return LineOwner::Connection{kept->port, kept->id, kept->baud};
}

void Form1::rememberConnection() {
  Settings* settings = host.KeptSettings();
  // Only an address a controller can have is taken up again.
  if (!settings || link.SlaveId < kLowestNewId || link.SlaveId > kHighestNewId) return;
  settings->setConnection({link.PortName.isEmpty() ? ShowInteger(link.PortNumber) : link.PortName,
                           ShowInteger(link.SlaveId), link.BaudText});
}

void Form1::resetSettings() {
  if (!host.KeptSettings()) return;
  ask(ResetPrompt(), [this] {
    Settings* settings = host.KeptSettings();
    if (!settings) return;
    settings->forget();
    Text5->setText(QString::fromLatin1(kDesignPort));
    Text2->setText(QString::fromLatin1(kDesignId));
    Text1->setText(QString::fromLatin1(kDesignBaud));
  });
}

void Form1::ask(const QString& question, std::function<void()> yes) {
  // The question holds up nothing: the stop stays usable, and every other
  // command waits for the answer, so that nothing moves before it.
  holdCommands(true);
  QPointer<Form1> self(this);
  host.Question(NoticeTitle(), question, [self, yes = std::move(yes)](bool answer) {
    if (!self) return;  // the screen was left meanwhile
    self->holdCommands(false);
    if (answer) yes();
  });
}

void Form1::holdCommands(bool hold) {
  QWidget* const commands[] = {Command14, Command12, Command7, Command8, Command9, Command4,
                               Frame1,    Frame2,    Combo1,   Combo2,   Command1, Command2,
                               Command3,  Command5,  Command10, Command11, MenuBar1};
  if (hold) {
    if (++holds_ > 1) return;
    held_.clear();
    for (QWidget* w : commands) {
      held_.push_back({w, w->isEnabled()});
      w->setEnabled(false);
    }
    return;
  }
  if (holds_ == 0 || --holds_ > 0) return;
  for (auto& [w, enabled] : held_)
    if (w) w->setEnabled(enabled);
  held_.clear();
}

bool Form1::Idle() const {
  return CommState == kNewIdSaved || CommState == kHomed || CommState == kIdle;
}

void Form1::OnRestored() {
  // The line came back by itself. A command that was pending carries on;
  // the connection sequence runs again once the screen is idle, so that the
  // notice shows only what has been seen to work.
  SetBackColour(Command4, colour::Red);
  reconnect_ = true;
}

bool Form1::LendLine() {
  const bool shown = link.ActiveScreen == 0 || link.ActiveScreen == kNumber;
  if (lent_ || !shown || !isVisible()) return false;
  lent_ = true;
  reopen_ = Timer1.isActive();
  Timer1.stop();
  MSComm1.setPortOpen(false);
  Label4->setVisible(false);
  return true;
}

void Form1::TakeLineBack() {
  if (!lent_) return;
  lent_ = false;
  if (!reopen_) return;
  // A device lost while the tool had it is tried again until it is back,
  // as a line lost on any screen; the connection is checked again then.
  OpenLine(true);
  Timer1.start();
  SetBackColour(Command4, colour::Red);
  reconnect_ = true;
}

void Form1::SetListenOnly(bool on) {
  link.ListenOnly = on;
}

LineOwner::Connection Form1::CurrentConnection() const {
  return {Text5->text(), Text2->text(), Text1->text()};
}

void Form1::ConnectTo(const Connection& connection) {
  Text5->setText(connection.port);
  Text2->setText(connection.id);
  Text1->setText(connection.baud);
  Command4->click();  // "设定"
}

void Form1::load() {
  PrepareControl();
  Timer1.stop();
  if (link.ActiveScreen > 1 && link.PortSettings.isEmpty()) {
    // Back from another screen before any "设定": there is nothing to
    // reconnect to, so the boxes keep their design texts and no port opens.
    link.ActiveScreen = kNumber;
    CommState = kProbe;
  } else if (link.ActiveScreen > 1) {
    // Returning from another screen: reopen the line with the stored
    // settings and run the connection sequence again.
    Text1->setText(link.BaudText);
    const bool open = OpenLine();
    if (open) {
      Timer1.start();
      SetBackColour(Command4, colour::Red);
    }
    link.ActiveScreen = kNumber;
    CommState = kProbe;
    Text2->setText(ShowInteger(link.SlaveId));
    Timer1.setInterval(kIntervalMs);
    Text5->setText(link.PortName.isEmpty() ? ShowInteger(link.PortNumber) : link.PortName);
  }
  for (int motor : {1, 2}) {
    combo(motor)->setCurrentIndex(0);
    dial(motor)->select(0);
  }
}

void Form1::connectSetUp() {
  // Refuse what cannot address the controller before anything changes.
  const QString portText = Text5->text();
  int portNumber = 0;
  QString portName, portError;
  if (!ParsePortText(portText, &portNumber, &portName, &portError)) {
    Tell(portError, QStringLiteral("connect"));
    return;
  }
  const auto id = typedDeviceId(true);
  if (!id) return;
  if (!ParseStandardBaud(Text1->text())) {
    Tell(StandardBaudRule(), QStringLiteral("connect"));
    return;
  }

  // Pressing "设定" again starts over on a closed port, and the link learns
  // the controller's pace afresh.
  link.Pace.Reset();
  MSComm1.setPortOpen(false);
  Timer1.stop();
  Label4->setVisible(false);

  MSComm1.setCommPort(portNumber);
  MSComm1.setPortName(portName);
  link.PortNumber = static_cast<std::uint8_t>(portNumber);
  link.PortName = portName;
  link.PortSettings = Text1->text() + QStringLiteral(",N,8,1");
  link.BaudText = Text1->text();
  PrepareControl();
  if (!MSComm1.setPortOpen(true)) {
    // The serial layer has told the operator why; nothing is connected.
    SetBackColour(Command4, ButtonFace());
    return;
  }
  Timer1.start();
  link.SlaveId = static_cast<std::int16_t>(*id);
  SetBackColour(Command4, colour::Red);
  link.ActiveScreen = kNumber;
  CommState = kProbe;
}

std::optional<int> Form1::typedDeviceId(bool tell) {
  const auto id = TypedWhole(Text2->text(), 1, 0, 255);
  if (!id && tell) Tell(tr("设备ID号必须在 0 到 255 之间"));
  if (!id) return std::nullopt;
  return static_cast<int>(*id);
}

std::optional<int> Form1::typedNewId(bool tell) {
  const auto id = TypedWhole(Text2->text(), 1, kLowestNewId, kHighestNewId);
  if (!id && tell) Tell(tr("设备ID号必须在 1 到 247 之间"));
  if (!id) return std::nullopt;
  return static_cast<int>(*id);
}

// The command buttons set the state whose row of the tick table below sends
// their first request.
void Form1::home() {  // "回零"
  if (!Press("Command14", kHome1)) return;
  link.HomePressed = 1;
  SetBackColour(Command14, colour::Red);
}

void Form1::start() {  // "启动", only after "回零"
  if (link.HomePressed != 1) {
    // Refused before anything is sent, as a value that does not fit is.
    Tell(HomeFirst());
    return;
  }
  if (!Press("Command12", kSingleRun1)) return;
  SetBackColour(Command12, colour::Red);
}

void Form1::emergencyStop() {  // "急停"
  if (!Press("Command13", kEmergencyStop)) return;
  SetBackColour(Command13, colour::Red);
}

void Form1::OnTick() {
  if (reconnect_ && Idle()) {
    reconnect_ = false;
    CommState = kProbe;
  }
  switch (CommState) {
    case kProbe:
      ReadRegisters(reg::DeviceId, 1);
      ReplyTag = 1;
      ConnectNotice = 1;
      break;
    case kReadTarget1:
      ReadRegisters(reg::RunDistance1Low, 2);
      ReplyTag = 2;
      break;
    case kReadTarget2:
      ReadRegisters(reg::RunDistance2Low, 2);
      ReplyTag = 3;
      break;
    case kWriteNewId:
      // The box may have been edited since the click: an ID that cannot
      // serve as the controller's address is not written.
      if (const auto id = typedNewId(false)) {
        WriteRegister(reg::DeviceId, *id);
        ReplyTag = 2;
      }
      break;
    case kSaveNewId:
      WriteCoil(coil::SaveParameters);
      ReplyTag = 3;
      Timer1.setInterval(kSaveIntervalMs);
      break;
    case kHome1:
      WriteCoil(coil::MechZero1);
      ReplyTag = 30;
      break;
    case kHome2:
      ReplyTag = 31;
      if (WriteCoil(coil::MechZero2)) SetBackColour(Command14, ButtonFace());
      break;
    // A single run repeated would move the motor twice: once per press.
    case kSingleRun1:
      if (WriteCoil(coil::SingleRun1)) ReplyTag = 40;
      break;
    case kSingleRun2:
      if (WriteCoil(coil::SingleRun2)) {
        ReplyTag = 41;
        SetBackColour(Command12, ButtonFace());
      }
      break;
    case kEmergencyStop:
      ReplyTag = 50;
      if (WriteCoil(coil::ProjectStop)) SetBackColour(Command13, ButtonFace());
      break;
    // The clear and the initialisation go at the confirmation if the line
    // was free then, else on the first free tick; once either way.
    case kClear:
      WriteCoil(coil::ClearParameters);
      break;
    case kInitialise:
      WriteCoil(coil::InitialiseParameters);
      break;
    case kWriteTarget1:
      WriteRegisters(reg::RunDistance1Low, 2);
      ReplyTag = 60;
      break;
    case kWriteTarget2:
      WriteRegisters(reg::RunDistance2Low, 2);
      ReplyTag = 70;
      break;
    default:  // kNewIdSaved, kHomed, kIdle and any other: nothing
      break;
  }
}

void Form1::OnReply(const Reply& r) {
  if (static_cast<std::uint8_t>(r.bytes().at(0)) == 0xFF) return;

  // 1: the probe.
  if (ReplyTag == 1 && CommState == kProbe && r.Is(kRead, 5)) {
    int id = r.Word(3);
    if (id == 0 || id > 254) id = 1;
    link.SlaveId = static_cast<std::int16_t>(id);
    Text2->setText(ShowInteger(id));
    if (ConnectNotice == 1) {
      Label4->setText(tr("连接成功！"));
      Label4->setVisible(true);
      ConnectNotice = 2;
      Command7->setEnabled(true);
      rememberConnection();
    }
    CommState = kReadTarget1;
  }
  // 2, 3: the new device ID written, then saved.
  if (ReplyTag == 2 && CommState == kWriteNewId && r.Is(kWriteOne)) {
    SetBackColour(Command7, ButtonFace());
    CommState = kSaveNewId;
  }
  if (ReplyTag == 3 && CommState == kSaveNewId && r.Is(kCoil)) {
    if (const auto id = typedNewId(false)) link.SlaveId = static_cast<std::int16_t>(*id);
    CommState = kNewIdSaved;
  }
  // 4, 5: clear and initialise; then the connection sequence again.
  if (CommState == kClear && r.Is(kCoil)) {
    SetBackColour(Command8, ButtonFace());
    CommState = kProbe;
  }
  if (CommState == kInitialise && r.Is(kCoil)) {
    SetBackColour(Command9, ButtonFace());
    CommState = kProbe;
  }
  // 6 to 12: the command chains.
  if (ReplyTag == 30 && CommState == kHome1 && r.Is(kCoil)) CommState = kHome2;
  if (ReplyTag == 31 && CommState == kHome2 && r.Is(kCoil)) CommState = kHomed;
  if (ReplyTag == 40 && CommState == kSingleRun1 && r.Is(kCoil)) CommState = kSingleRun2;
  if (ReplyTag == 41 && CommState == kSingleRun2 && r.Is(kCoil)) CommState = kIdle;
  if (ReplyTag == 50 && CommState == kEmergencyStop && r.Is(kCoil)) CommState = kIdle;
  if (ReplyTag == 60 && CommState == kWriteTarget1 && r.Is(kWriteMany)) CommState = kIdle;
  if (ReplyTag == 70 && CommState == kWriteTarget2 && r.Is(kWriteMany)) CommState = kIdle;
  // 13, 14: the targets read back onto the dials.
  if (ReplyTag == 2 && CommState == kReadTarget1 && r.Is(kRead, 7)) {
    readBack(1, r);
    CommState = kReadTarget2;
  }
  if (ReplyTag == 3 && CommState == kReadTarget2 && r.Is(kRead, 7)) {
    readBack(2, r);
    CommState = kIdle;
  }
}

void Form1::readBack(int motor, const Reply& r) {
  const std::uint32_t value = r.Pair(3);
  if (value % kPositionStep != 0 || value / kPositionStep >= AngleDial::kPositions) return;
  const int i = static_cast<int>(value / kPositionStep);
  combo(motor)->setCurrentIndex(i);
  dial(motor)->select(i);
}

void Form1::chooseDial(int motor, int index) {
  if (!Press(motor == 1 ? "Frame1" : "Frame2", motor == 1 ? kWriteTarget1 : kWriteTarget2)) {
    // The dial goes back to the target it showed: nothing was written.
    dial(motor)->select(combo(motor)->currentIndex());
    return;
  }
  setTarget(motor, index);
}

void Form1::setTarget(int motor, int index) {
  combo(motor)->setCurrentIndex(index);
  link.TxWords = {kPositionStep * index, 0};
}

void Form1::comboChosen(int motor) {
  const int i = static_cast<int>(AngleDial::Captions().indexOf(combo(motor)->currentText()));
  if (i < 0) return;
  if (!Press(motor == 1 ? "Frame1" : "Frame2", motor == 1 ? kWriteTarget1 : kWriteTarget2)) {
    // The box goes back to the target the dial shows: nothing was written.
    combo(motor)->setCurrentIndex(dial(motor)->selected());
    return;
  }
  dial(motor)->select(i);
  setTarget(motor, i);
}

void Form1::setNewId() {
  // The new ID goes to the controller at the connection's address.
  if (!typedNewId(true) || !Press("Command7", kWriteNewId)) return;
  SetBackColour(Command7, colour::Red);
}

void Form1::askAndSend(QPushButton* button, const QString& prompt, const Coil& coil,
                       std::uint8_t state) {
  const auto send = [this, button, coil, state] {
    // The state first: the coil is what this state waits for. Red before
    // the write, which may end the command at once (a port that refuses it).
    if (!Press(button->objectName().toLatin1().constData(), state)) return;
    SetBackColour(button, colour::Red);
    if (!MSComm1.LineBusy()) WriteCoil(coil);
  };
  // Asked only when it could go; otherwise the press tells why not.
  if (MSComm1.PortOpen() && SlaveTakesWrites())
    ask(prompt, send);
  else
    send();
}

QString Form1::CaptionOf(const CommandRow& row) const {
  const QByteArrayView control(row.control);
  if (control == "Frame1") return tr("设置电机1角度");
  if (control == "Frame2") return tr("设置电机2角度");
  return Screen::CaptionOf(row);
}

void Form1::OnCommandEnded(const CommandRow& row, CommandOutcome outcome, bool current) {
  if (outcome == CommandOutcome::StillSending) return;  // it goes on
  // Refused, busy, not confirmed or not sent: the button shows nothing
  // pending, and the state machine does not wait for the rest.
  if (auto* button = findChild<QPushButton*>(QString::fromLatin1(row.control)))
    SetBackColour(button, ButtonFace());
  if (!current) return;
  const QByteArrayView control(row.control);
  // A dial shows what the controller holds: the targets are read back.
  CommState = control == "Frame1" || control == "Frame2" ? kReadTarget1 : kIdle;
}

void Form1::navigate(int target) {
  GoTo(target);
}

void Form1::lineFault() {
  // Whatever was shown of the connection is no longer true.
  Label4->setVisible(false);
  if (!MSComm1.PortOpen()) SetBackColour(Command4, ButtonFace());
}

void Form1::layOut() {
  setFixedSize(960, 640);
  QFont titleFont = font();
  titleFont.setPointSize(18);
  titleFont.setBold(true);

  QLabel* Label1 = MakeLabel(this, "Label1", tr("K9T 自动换样系统"));
  Label1->setFont(titleFont);
  Label1->setAlignment(Qt::AlignCenter);
  Label1->setGeometry(280, 10, 400, 40);
  QLabel* Label14 = MakeLabel(this, "Label14", tr("技术支持与售后服务：请联系您的设备供应商"));
  Label14->setAlignment(Qt::AlignCenter);
  Label14->setGeometry(230, 52, 500, 22);

  // Connection, top left.
  MakeLabel(this, "Label9", tr("串口号"))->setGeometry(20, 90, 110, 26);
  Text5 = MakeTextBox(this, "Text5", QString::fromLatin1(kDesignPort), Qt::AlignCenter);
  Text5->setGeometry(130, 90, 90, 26);
  Label4 = MakeColouredLabel(this, "Label4", QString(), colour::Blue);
  Label4->setGeometry(130, 118, 120, 22);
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
  for (QAction* a : tools->actions()) a->setEnabled(false);  // until the program wires them
  tools->addSeparator();
  ResetAction = tools->addAction(tr("恢复默认设置"));
  ResetAction->setObjectName("ResetAction");
  MenuBar1->setGeometry(0, 0, MenuBar1->sizeHint().width(), MenuBar1->sizeHint().height());
}

void Form1::wireClicks() {
  const std::pair<QPushButton*, int> targets[] = {
      {Command1, screens::kMotor1Params},  {Command2, screens::kMotor1Jog},
      {Command3, screens::kProject},       {Command5, screens::kAutoRun},
      {Command10, screens::kMotor2Params}, {Command11, screens::kMotor2Jog}};
  for (auto [button, target] : targets) {
    // A screen that the program does not have is shown, but disabled.
    button->setEnabled(host.CanShow(target));
    connect(button, &QPushButton::clicked, this, [this, target = target] { navigate(target); });
  }
  connect(Command4, &QPushButton::clicked, this, &Form1::connectSetUp);
  connect(Command7, &QPushButton::clicked, this, &Form1::setNewId);
  connect(Command14, &QPushButton::clicked, this, &Form1::home);
  connect(Command12, &QPushButton::clicked, this, &Form1::start);
  connect(Command13, &QPushButton::clicked, this, &Form1::emergencyStop);
  connect(Command8, &QPushButton::clicked, this,
          [this] { askAndSend(Command8, ClearPrompt(), coil::ClearParameters, kClear); });
  connect(Command9, &QPushButton::clicked, this, [this] {
    askAndSend(Command9, InitialisePrompt(), coil::InitialiseParameters, kInitialise);
  });
  connect(Command6, &QPushButton::clicked, this, [this] { host.Quit(); });
  connect(Frame1, &AngleDial::chosen, this, [this](int i) { chooseDial(1, i); });
  connect(Frame2, &AngleDial::chosen, this, [this](int i) { chooseDial(2, i); });
  connect(Combo1, &QComboBox::activated, this, [this] { comboChosen(1); });
  connect(Combo2, &QComboBox::activated, this, [this] { comboChosen(2); });
}

}  // namespace k9t
