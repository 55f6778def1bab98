/*
 * Builds Modbus RTU requests in one shared buffer and hands them to the control of the active
 * screen. A builder checks its arguments first, then BeginFrame lays down the six-byte head, a
 * payload follows for multiple registers, and FinishAndSend closes the frame with its CRC and
 * sends it. A refused call returns an empty handle and leaves TxFrame as it was.
 */
#include "link/module1.h"

#include <span>

#include "link/comm_control.h"
#include "link/protocol/crc16.h"
#include "link/rtu/modbus.h"

namespace k9t {
namespace {

constexpr bool InRange(int v, int lo, int hi) {
  return v >= lo && v <= hi;
}
constexpr bool SlaveOk(int slave) {
  return InRange(slave, 0, 255);
}
constexpr bool FieldOk(int v) {
  return InRange(v, 0, 32767);
}

char Hi(int x) {
  return static_cast<char>((x >> 8) & 0xFF);
}
char Lo(int x) {
  return static_cast<char>(x & 0xFF);
}

}  // namespace

void Module1::CalcCrc16(const QByteArray& frame) {
  const auto crc = k9t::CalcCrc16(
      std::span(reinterpret_cast<const std::uint8_t*>(frame.constData()), frame.size()));
  CrcLo = crc.lo;
  CrcHi = crc.hi;
}

// Resizing to six bytes also cuts off the payload and CRC of the frame before. Reading 2 registers
// at address 22 from slave 1 gives 01 03 00 16 00 02.
void Module1::BeginFrame(int slave, int function, int a, int b) {
  TxFrame.resize(6);
  TxFrame[0] = static_cast<char>(slave);
  TxFrame[1] = static_cast<char>(function);
  TxFrame[2] = Hi(a);
  TxFrame[3] = Lo(a);
  TxFrame[4] = Hi(b);
  TxFrame[5] = Lo(b);
}

RequestHandle Module1::FinishAndSend() {
  // The CRC must be taken before its own two bytes are appended, low byte first.
  CalcCrc16(TxFrame);
  TxFrame.append(static_cast<char>(CrcLo));
  TxFrame.append(static_cast<char>(CrcHi));
  RequestHandle handle;
  handle.built = true;
  handle.frame = TxFrame;
  if (ListenOnly) return handle;  // built, never sent
  if (CommControl* control = ControlOf(ActiveScreen)) handle.seq = control->setOutput(TxFrame);
  return handle;
}

RequestHandle Module1::SendReadRegisters(int slave, int start, int quantity) {
  if (!SlaveOk(slave) || !FieldOk(start) || !FieldOk(quantity)) return {};
  BeginFrame(slave, modbus::kReadHoldingRegisters, start, quantity);
  return FinishAndSend();
}

RequestHandle Module1::SendWriteCoil(int slave, int coil) {
  if (!SlaveOk(slave) || !FieldOk(coil)) return {};
  // 0xFF00 switches a coil on; it lies above the limit of FieldOk, so it goes to BeginFrame
  // unchecked.
  BeginFrame(slave, modbus::kWriteSingleCoil, coil, 0xFF00);
  return FinishAndSend();
}

RequestHandle Module1::SendWriteRegister(int slave, int address, int value) {
  if (!SlaveOk(slave) || !FieldOk(address) || !FieldOk(value)) return {};
  BeginFrame(slave, modbus::kWriteSingleRegister, address, value);
  return FinishAndSend();
}

RequestHandle Module1::SendWriteRegisters(int slave, int start, int quantity) {
  // The byte count has one byte in the frame: 127 registers make 254.
  if (!SlaveOk(slave) || !FieldOk(start) || !InRange(quantity, 1, 127)) return {};
  if (TxWords.size() < static_cast<std::size_t>(quantity)) return {};
  // All words are checked before BeginFrame, so a bad one in the middle leaves no half-built
  // frame.
  for (int i = 0; i < quantity; ++i)
    if (!InRange(TxWords[static_cast<std::size_t>(i)], 0, 65535)) return {};
  BeginFrame(slave, modbus::kWriteMultipleRegisters, start, quantity);
  TxFrame.append(static_cast<char>(2 * quantity));
  for (int i = 0; i < quantity; ++i) {
    const int word = TxWords[static_cast<std::size_t>(i)];
    TxFrame.append(Hi(word));
    TxFrame.append(Lo(word));
  }
  return FinishAndSend();
}

void Module1::RegisterControl(int screen, CommControl* control) {
  if (InRange(screen, 1, kScreens)) controls_[static_cast<std::size_t>(screen)] = control;
}

// The slot is cleared only if it still holds this control, so one that goes late does not remove
// its successor.
void Module1::UnregisterControl(int screen, const CommControl* control) {
  if (InRange(screen, 1, kScreens) && controls_[static_cast<std::size_t>(screen)] == control)
    controls_[static_cast<std::size_t>(screen)] = nullptr;
}

CommControl* Module1::ControlOf(int screen) const {
  return InRange(screen, 1, kScreens) ? controls_[static_cast<std::size_t>(screen)] : nullptr;
}

}  // namespace k9t
