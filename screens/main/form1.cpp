#include "screens/main/form1.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenuBar>

#include "link/comm_control.h"
#include "link/line/serial_line.h"
#include "link/module1.h"
#include "link/reply.h"
#include "link/rtu/modbus.h"
#include "screens/main/port_chooser.h"
#include "screens/numeric_text.h"
#include "screens/port_text.h"
#include "screens/screen_host.h"
#include "screens/widgets.h"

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
  // The line is a tool's that moves the machine: the stop is the tool's.
  if (lent_ && lenderStop_) {
    lenderStop_();
    return;
  }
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
