// A line in memory, for fast tests: it records every frame written and lets
// the test deliver reply bytes in any split, refuse an open, or drop the line.
#pragma once

#include <QList>
#include <functional>

#include "link/line/serial_line.h"

namespace k9t {

// Time as a test sets it, shared by the lines of one test.
struct ManualClock {
  qint64 ns = 1'000'000'000;
  void advanceMs(qint64 ms) { ns += ms * 1'000'000; }
};

class MemoryLine : public SerialLine {
  Q_OBJECT
 public:
  using SerialLine::SerialLine;

  bool open(const QString& device, const LineSettings& settings) override;
  void close() override { open_ = false; }
  bool isOpen() const override { return open_; }
  qint64 write(const QByteArray& bytes) override {
    if (refuseWrites_) return -1;
    written_.append(bytes);
    if (onWrite_) onWrite_(bytes);
    return bytes.size();
  }
  // Told of every frame the line takes, as it takes it.
  void setWriteHook(std::function<void(const QByteArray&)> hook) { onWrite_ = std::move(hook); }
  // The driver refuses what is written from now on (a full or broken port).
  void refuseWrites(bool refuse) { refuseWrites_ = refuse; }
  QString errorText() const override { return errorText_; }
  // No wire of its own by default: the test delivers its bytes when it
  // likes. A test of the wire's timing rules sets them.
  LineTiming timing() const override { return timing_; }
  void setTiming(const LineTiming& timing) { timing_ = timing; }
  // The test's clock when one is set, else the system's.
  qint64 nowNs() const override { return clock_ ? clock_->ns : SerialLine::nowNs(); }
  void setClock(const ManualClock* clock) { clock_ = clock; }

  // Test side.
  void deliver(const QByteArray& bytes) { emit received(bytes); }
  void deliverBytewise(const QByteArray& bytes);
  void refuseOpen(const QString& reason) { refusal_ = reason; }
  void allowOpen() { refusal_.clear(); }
  void pull(const QString& reason);  // the adapter goes away

  const QList<QByteArray>& written() const { return written_; }
  QByteArray lastWritten() const { return written_.isEmpty() ? QByteArray() : written_.last(); }
  void clearWritten() { written_.clear(); }
  const QString& device() const { return device_; }
  const LineSettings& settings() const { return settings_; }
  int opens() const { return opens_; }

 private:
  const ManualClock* clock_ = nullptr;
  std::function<void(const QByteArray&)> onWrite_;
  LineTiming timing_ = {true, true, false};
  bool refuseWrites_ = false;
  bool open_ = false;
  int opens_ = 0;
  QString device_;
  LineSettings settings_;
  QString refusal_;
  QString errorText_;
  QList<QByteArray> written_;
};

}  // namespace k9t
