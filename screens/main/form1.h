// The main screen: connection set-up and link probe, the two angle dials,
// the machine commands and the navigation to the other screens. One request
// state machine carries the connection sequence and every command.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <functional>
#include <vector>

class QAction;
class QMenuBar;

#include "link/rtu/modbus.h"
#include "screens/angle_dial.h"
#include "screens/line_owner.h"
#include "screens/screen.h"

namespace k9t {

class Form1 : public Screen, public LineOwner {
  Q_OBJECT
 public:
  static constexpr int kNumber = screens::kMain;
  static constexpr int kIntervalMs = 100;
  static constexpr int kSaveIntervalMs = 300;  // while a new device ID is saved
  static constexpr int kPositionStep = 3000;   // register value per 30 degrees
  // A new device ID the controller is given: a Modbus slave address of its
  // own (0 is the broadcast address, 248 and above are reserved).
  // CommState: the connection sequence, the new device ID, the parameter
  // commands, the command chains and the dials' writes.
  static constexpr std::uint8_t kProbe = 0;        // 40017 read
  static constexpr std::uint8_t kReadTarget1 = 1;  // 40010-40011 read onto motor 1's dial
  static constexpr std::uint8_t kReadTarget2 = 2;  // 40088-40089 onto motor 2's
  static constexpr std::uint8_t kWriteNewId = 5;
  static constexpr std::uint8_t kSaveNewId = 6;
  static constexpr std::uint8_t kNewIdSaved = 7;   // idle
  static constexpr std::uint8_t kClear = 10;       // 参数清零00003, its echo awaited
  static constexpr std::uint8_t kInitialise = 20;  // 参数初始化00037
  static constexpr std::uint8_t kHome1 = 30;       // 回零: motor 1, then motor 2
  static constexpr std::uint8_t kHome2 = 31;
  static constexpr std::uint8_t kHomed = 32;       // idle
  static constexpr std::uint8_t kSingleRun1 = 40;  // 启动: motor 1, then motor 2
  static constexpr std::uint8_t kSingleRun2 = 41;
  static constexpr std::uint8_t kEmergencyStop = 50;
  static constexpr std::uint8_t kWriteTarget1 = 60;  // a dial chosen
  static constexpr std::uint8_t kWriteTarget2 = 70;
  static constexpr std::uint8_t kIdle = 100;

  static constexpr int kLowestNewId = modbus::kLowestSlave;
  static constexpr int kHighestNewId = modbus::kHighestSlave;

  // The questions before the clear and the initialisation.
  static QString ClearPrompt();
  static QString InitialisePrompt();
  // "启动" before "回零": nothing is sent, and the operator is told so.
  static QString HomeFirst();
  // The question before "恢复默认设置".
  static QString ResetPrompt();

  // The connection boxes' design texts, shown until a connection has been
  // remembered and after "恢复默认设置".
  static inline const char* const kDesignPort = "4";
  static inline const char* const kDesignId = "1";
  static inline const char* const kDesignBaud = "9600";

  Form1(Module1& link, ScreenHost& host);
  ~Form1() override;

  void load() override;

  // Connection.
  QLineEdit* Text5;       // port number
  QLineEdit* Text2;       // device ID; also the new ID
  QLineEdit* Text1;       // baud rate text
  QPushButton* Command4;  // "设定"
  QLabel* Label4;         // "连接成功！"
  QPushButton* Command7;  // "设定新ID"

  // Dials.
  AngleDial* Frame1;
  AngleDial* Frame2;
  QComboBox* Combo1;
  QComboBox* Combo2;

  // Commands.
  QPushButton* Command14;  // "回零"
  QPushButton* Command12;  // "启动"
  QPushButton* Command13;  // "急停"
  QPushButton* Command8;   // "参数清零00003"
  QPushButton* Command9;   // "参数初始化00037"
  QPushButton* Command6;   // "退出"

  // Navigation.
  QPushButton* Command1;
  QPushButton* Command2;
  QPushButton* Command3;
  QPushButton* Command5;
  QPushButton* Command10;
  QPushButton* Command11;

  std::uint8_t ConnectNotice = 0;

  // The menu "工具" in the corner above the connection boxes, outside the
  // designed controls: the controller care tools, wired by the program.
  QMenuBar* MenuBar1;
  QAction* FindAction;     // "查找控制器…"
  QAction* BackupAction;   // "备份参数…"
  QAction* RestoreAction;  // "恢复参数…"
  QAction* CompareAction;  // "比较参数…"
  // "恢复默认设置": forgets what the program remembers (the language stays)
  // and puts the design texts back into the boxes. Enabled when the program
  // keeps settings.
  QAction* ResetAction;

  // A care tool borrows the line for its run: the main screen stops its
  // requests and closes its port, so that the tool can open its own control
  // on the same device. False when the main screen is not the one shown
  // (another screen owns the port) or the line is lent already.
  bool LendLine() override;
  // The tool is done: the port opens again and the connection sequence
  // runs once the screen is idle, as after a dropout; a command that was
  // pending carries on.
  void TakeLineBack() override;
  void SetListenOnly(bool on) override;
  void HandEmergencyStopTo(std::function<void()> stop) override;
  Connection CurrentConnection() const override;
  void ConnectTo(const Connection& connection) override;
  QWidget* OwnerWindow() override { return this; }
  bool LineLent() const { return lent_; }

 protected:
  // Not while a tool that moves the machine stands open over the screen.
  void closeEvent(QCloseEvent* event) override;
  void OnTick() override;
  void OnReply(const Reply& reply) override;
  void OnCommandEnded(const CommandRow& row, CommandOutcome outcome, bool current) override;
  QString CaptionOf(const CommandRow& row) const override;
  void OnRestored() override;
  // Enter in a connection box presses "设定".
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool Idle() const;
  void layOut();      // the controls and where they stand
  void wireClicks();  // what each click does
  void home();
  void start();
  void emergencyStop();
  void connectSetUp();  // "设定"
  void setNewId();      // "设定新ID"
  void askAndSend(QPushButton* button, const QString& prompt, const Coil& coil, std::uint8_t state);
  // A question that holds up nothing but the screen's other commands; `yes`
  // runs on Yes.
  void ask(const QString& question, std::function<void()> yes);
  void holdCommands(bool hold);
  // The target chosen: the box shows it, and the dial's write carries it.
  void setTarget(int motor, int index);
  void chooseDial(int motor, int index);
  void comboChosen(int motor);
  void readBack(int motor, const Reply& reply);
  void navigate(int target);
  void lineFault();
  // The remembered connection, when the settings hold one that can connect.
  std::optional<LineOwner::Connection> rememberedConnection() const;
  // "连接成功！": the connection is remembered for the next start.
  void rememberConnection();
  void resetSettings();  // "恢复默认设置"
  // The device ID the boxes hold, when it can address the controller.
  std::optional<int> typedDeviceId(bool tell);
  // The new device ID "设定新ID" gives the controller, when it is one.
  std::optional<int> typedNewId(bool tell);

  bool reconnect_ = false;  // run the connection sequence once idle
  bool lent_ = false;       // a care tool has the line
  std::function<void()> lenderStop_;  // the stop of a tool that moves the machine
  bool reopen_ = false;     // the line was in use when it was lent
  int holds_ = 0;           // questions standing
  std::vector<std::pair<QPointer<QWidget>, bool>> held_;  // what a question disabled, and how it was

  AngleDial* dial(int motor) const { return motor == 1 ? Frame1 : Frame2; }
  QComboBox* combo(int motor) const { return motor == 1 ? Combo1 : Combo2; }
};

}  // namespace k9t
