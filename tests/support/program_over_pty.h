// The real program against the virtual controller: the program's host and
// forms on QSerialPort, k9t-sim reached as port 4, and before each test the
// main screen connected with the design values ("设定" with port 4, ID 1,
// 9600). End-to-end fixtures of the screens derive from it.
#pragma once

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "app/forms.h"
#include "app/host.h"
#include "lines/lines.h"
#include "link/line/serial_line.h"
#include "link/module1.h"
#include "screens/main/form1.h"
#include "tests/support/screen_rig.h"
#include "tests/support/sim_process.h"
#include "tests/support/wait_for.h"

namespace k9t::testing {

class ProgramOverPty : public ::testing::Test {
 protected:
  // The virtual controller's arguments, given the test's folder.
  using SimArgs = std::function<QStringList(const QTemporaryDir&)>;

  explicit ProgramOverPty(const SimArgs& args)
      : sim(args(dir)), host(link, dialogs, [lines = Lines(QString())] { return lines.New(); }) {
    qputenv("K9T_PORT_4", sim.device().toUtf8());
    RegisterForms(host);
  }
  ~ProgramOverPty() override { qunsetenv("K9T_PORT_4"); }

  void SetUp() override {
    ASSERT_TRUE(sim.running()) << sim.error().toStdString();
    host.Show(screens::kMain);
    Press("Command4");  // "设定" with the design port 4, ID 1, 9600
    ASSERT_TRUE(Connected());
  }

  // The controller's dump file and its registers by number.
  static QStringList DumpArgs(const QTemporaryDir& d) {
    return {"--dump", d.filePath("registers")};
  }
  static QStringList DumpAndStateArgs(const QTemporaryDir& d) {
    return {"--dump", d.filePath("registers"), "--state", d.filePath("state")};
  }
  QMap<int, int> Registers() { return sim.registers(dir.filePath("registers")); }

  Screen* current() { return host.current(); }
  void Press(const char* button) {
    auto* b = current()->findChild<QPushButton*>(button);
    ASSERT_NE(b, nullptr) << button;
    ASSERT_TRUE(b->isEnabled()) << button;
    QTest::mouseClick(b, Qt::LeftButton);
  }
  QString Text(const char* box) { return current()->findChild<QLineEdit*>(box)->text(); }
  // The box's text replaced by typing.
  void Type(const char* box, const char* text) {
    auto* t = current()->findChild<QLineEdit*>(box);
    ASSERT_NE(t, nullptr) << box;
    t->selectAll();
    QTest::keyClicks(t, text);
  }
  // Waits until the screen shown is in `state`.
  bool Reaches(std::uint8_t state) {
    return WaitFor([this, state] { return current()->CommState == state; });
  }
  // Waits until the controller's registers hold these values by number.
  bool Holds(const std::vector<std::pair<int, int>>& values) {
    return WaitFor([&] {
      const QMap<int, int> regs = Registers();
      for (auto [number, value] : values)
        if (regs.value(number, -1) != value) return false;
      return true;
    });
  }
  // SIGHUP power-cycles the controller; it says so once it has.
  bool PowerCycle() {
    QByteArray said;
    ::kill(static_cast<pid_t>(sim.process().processId()), SIGHUP);
    return WaitFor([&] {
      said += sim.process().readAllStandardError();
      return said.contains("power cycle");
    });
  }
  // The main screen shows "连接成功！" once the controller has answered it.
  bool Connected() {
    return WaitFor([this] {
      auto* main = qobject_cast<Form1*>(current());
      return main && main->Label4->isVisible() && main->Label4->text() == "连接成功！";
    });
  }

  QTemporaryDir dir;
  SimProcess sim;
  Module1 link;
  ScriptedDialogs dialogs;
  Host host;
};

}  // namespace k9t::testing
