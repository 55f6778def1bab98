// The link variables shared by every screen and the only code that builds
// Modbus RTU requests. One object, owned by the application and handed to
// every screen.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "link/request_handle.h"
#include "link/rtu/pace.h"

namespace k9t {

class CommControl;

class Module1 {
 public:
  static constexpr int kScreens = 7;  // Form1 .. Form7

  // Link variables: 0 or empty at program start, never saved.
  std::uint8_t ActiveScreen = 0;  // 1..7: the screen whose control sends; 0 before "设定"
  std::uint8_t PortNumber = 0;
  QString PortName;  // a device name typed in place of a number; empty otherwise
  QString PortSettings;
  QString BaudText;
  std::int16_t SlaveId = 0;
  std::uint8_t HomePressed = 0;
  // Another master has the line and the tool only listens ("只监听"):
  // nothing is sent, from any screen, until it is over.
  bool ListenOnly = false;
  // How long the controller takes to answer, as learnt: every screen's
  // serial control keeps this pace, and "设定" starts it afresh.
  LinkPace Pace;

  // Request buffers.
  QByteArray TxFrame;  // the frame being built, CRC included
  std::vector<std::int32_t> TxWords;  // register values for SendWriteRegisters
  std::uint8_t CrcLo = 0;
  std::uint8_t CrcHi = 0;

  // Sets CrcLo and CrcHi over every byte the array holds.
  void CalcCrc16(const QByteArray& frame);

  // The four builders. Each assembles one frame in TxFrame, appends the CRC
  // and sends it through the control of the screen that ActiveScreen names;
  // with no such screen the frame goes nowhere. Each returns the handle of
  // the request it made: built, and the transmission's sequence number on
  // the line with its frame (0 when nothing went out: no screen, a closed
  // line, or a write the line refused). Arguments outside the ranges a frame
  // can carry (slave 0..255; address, quantity and single value 0..32767;
  // TxWords elements 0..65535; 1..127 registers, all present in TxWords)
  // build nothing and send nothing: a request never goes out with a value
  // other than the one the caller meant.
  RequestHandle SendReadRegisters(int slave, int start, int quantity);
  RequestHandle SendWriteCoil(int slave, int coil);
  RequestHandle SendWriteRegister(int slave, int address, int value);
  RequestHandle SendWriteRegisters(int slave, int start, int quantity);

  // A screen's control, registered under its screen number while it exists.
  void RegisterControl(int screen, CommControl* control);
  void UnregisterControl(int screen, const CommControl* control);
  CommControl* ControlOf(int screen) const;

 private:
  void BeginFrame(int slave, int function, int a, int b);
  RequestHandle FinishAndSend();

  std::array<CommControl*, kScreens + 1> controls_{};
};

}  // namespace k9t
