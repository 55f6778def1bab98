// The real program, started by the test once its controller runs: the
// program's host and forms on QSerialPort, the controller reached as port
// 4. The fixtures that start a controller of their own for each test
// derive from it.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <memory>

#include "app/forms.h"
#include "app/host.h"
#include "link/line/serial_line.h"
#include "link/module1.h"
#include "screens/main/form1.h"
#include "tests/support/screen_rig.h"
#include "tests/support/sim_process.h"
#include "tests/support/wait_for.h"

namespace k9t::testing {

class ProgramOnLine : public ::testing::Test {
 protected:
  ~ProgramOnLine() override {
    host.reset();
    qunsetenv("K9T_PORT_4");
  }
  // The main screen, its port 4 the pseudo-terminal `device`.
  void StartProgram(const QString& device) {
    qputenv("K9T_PORT_4", device.toUtf8());
    host = std::make_unique<Host>(link, dialogs, [] { return std::make_unique<SerialPortLine>(); });
    RegisterForms(*host);
    host->Show(screens::kMain);
  }
  Form1& main() { return *static_cast<Form1*>(host->current()); }
  void Click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
  void Click(const char* name) {
    auto* b = host->current()->findChild<QAbstractButton*>(QLatin1String(name));
    ASSERT_NE(b, nullptr) << name;
    QTest::mouseClick(b, Qt::LeftButton);
  }
  // How often the controller (run with --verbose) has heard coil `n`
  // written, its log read into `log` as it comes.
  static int Heard(SimProcess& sim, QByteArray* log, int n) {
    *log += sim.process().readAllStandardError();
    const QString coil = QStringLiteral("%1").arg(n - 1, 2, 16, QLatin1Char('0')).toUpper();
    return static_cast<int>(
        log->count(QStringLiteral("rx 01 05 00 %1 FF 00").arg(coil).toLatin1()));
  }
  // "连接成功！" shows and the main screen idles.
  bool Connected(int ms = 10000) {
    return WaitFor([&] { return main().Label4->isVisible() && main().CommState == 100; }, ms);
  }

  Module1 link;
  ScriptedDialogs dialogs;
  std::unique_ptr<Host> host;
};

}  // namespace k9t::testing
