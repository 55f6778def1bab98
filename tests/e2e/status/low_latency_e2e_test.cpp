// USB adapters at low latency: opening a port asks the driver for it, a
// driver that refuses (a pseudo-terminal) is no error, and an adapter whose
// latency timer still reads above 1 ms is named once on the status strip
// with the command that sets it. sysfs is a folder of the test's own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include "link/comm_control.h"
#include "link/line/serial_line.h"
#include "link/traffic.h"
#include "screens/status/status_strip.h"

namespace k9t {
namespace {

// A pseudo-terminal reached through a link named like a USB adapter's
// device, and a sysfs folder holding (or not) that device's timer.
class Adapter {
 public:
  Adapter() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master_, 0);
    EXPECT_EQ(::grantpt(master_), 0);
    EXPECT_EQ(::unlockpt(master_), 0);
    pts_ = QString::fromLocal8Bit(::ptsname(master_));
    device_ = dir_.filePath("ttyUSB9");
    EXPECT_TRUE(QFile::link(pts_, device_));
  }
  ~Adapter() { ::close(master_); }
  // The timer file the driver would show for the device; nothing for none.
  QString setTimer(const QByteArray* text) {
    const QString folder =
        dir_.filePath("sys/class/tty/%1/device").arg(QFileInfo(pts_).fileName());
    QDir().mkpath(folder);
    const QString path = folder + "/latency_timer";
    QFile::remove(path);
    if (text) {
      QFile f(path);
      EXPECT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(*text);
    }
    return path;
  }
  QString sysfs() const { return dir_.filePath("sys"); }
  const QString& device() const { return device_; }

 private:
  QTemporaryDir dir_;
  int master_ = -1;
  QString pts_, device_;
};

TEST(LowLatency, APseudoTerminalRefusesTheRequestAndTheLineOpensAllTheSame) {
  Adapter adapter;
  SerialPortLine line;  // the real /sys: a pseudo-terminal has no timer there
  ASSERT_TRUE(line.open(adapter.device(), LineSettings{})) << line.errorText().toStdString();
  EXPECT_FALSE(line.lowLatency().granted);
  EXPECT_EQ(line.lowLatency().timerMs, -1);
  EXPECT_TRUE(line.latencyNotice().isEmpty());
  EXPECT_EQ(line.write(QByteArray::fromHex("01030010000185CF")), 8);
  // Nothing open to ask: refused, no crash.
  EXPECT_FALSE(AskLowLatency(-1, adapter.device()).granted);
}

TEST(LowLatency, TheTimerIsReadThroughTheDevicesOwnNameAndNamedOnlyAbove1Ms) {
  const struct {
    const char* timer;  // nullptr: no file
    int ms;
    bool told;
  } cases[] = {{"16\n", 16, true}, {"2", 2, true}, {"1\n", 1, false}, {"0", 0, false},
               {"many", -1, false}, {"", -1, false}, {nullptr, -1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.timer ? c.timer : "(none)");
    Adapter adapter;
    const QByteArray text = c.timer ? QByteArray(c.timer) : QByteArray();
    const QString path = adapter.setTimer(c.timer ? &text : nullptr);
    SerialPortLine line;
    line.setSysfsRoot(adapter.sysfs());
    ASSERT_TRUE(line.open(adapter.device(), LineSettings{})) << line.errorText().toStdString();
    EXPECT_EQ(line.lowLatency().timerMs, c.ms);
    const QString notice = line.latencyNotice();
    EXPECT_EQ(!notice.isEmpty(), c.told) << notice.toStdString();
    if (c.told) {
      EXPECT_TRUE(notice.contains(adapter.device())) << notice.toStdString();
      EXPECT_TRUE(notice.contains(QStringLiteral("%1 ms").arg(c.ms))) << notice.toStdString();
      EXPECT_TRUE(notice.contains(QStringLiteral("echo 1 > ") + path)) << notice.toStdString();
    }
  }
}

TEST(LowLatency, TheStripSaysItOnceForTheAdapter) {
  Adapter adapter;
  const QByteArray sixteen = "16\n";
  adapter.setTimer(&sixteen);
  Traffic tap;
  auto make = [&] {
    auto line = std::make_unique<SerialPortLine>();
    line->setSysfsRoot(adapter.sysfs());
    auto control = std::make_unique<CommControl>(std::move(line));
    control->setPortName(adapter.device());
    control->setSettings(QStringLiteral("115200,N,8,1"));
    EXPECT_TRUE(control->setPortOpen(true)) << control->LastError().toStdString();
    return control;
  };
  auto first = make();
  StatusStrip strip(*first, tap, nullptr);
  strip.refresh();
  EXPECT_FALSE(strip.hint()->isHidden());
  EXPECT_TRUE(strip.hint()->text().contains(QStringLiteral("16 ms")))
      << strip.hint()->text().toStdString();
  strip.refresh();  // still shown while it stands
  EXPECT_TRUE(strip.hint()->text().contains(QStringLiteral("16 ms")));
  // Another screen's strip on the same adapter: told already.
  first->setPortOpen(false);
  auto second = make();
  StatusStrip next(*second, tap, nullptr);
  next.refresh();
  EXPECT_FALSE(next.hint()->text().contains(QStringLiteral("16 ms")))
      << next.hint()->text().toStdString();
}

}  // namespace
}  // namespace k9t
