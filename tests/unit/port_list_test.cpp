// The ports the port box offers, and the words for a port that cannot be
// opened: both from given lists and errors, since the system lists no
// pseudo-terminals and the tests run as root.
#include "link/line/port_list.h"

#include <gtest/gtest.h>

#include <QSerialPort>

#include "link/line/serial_line.h"

namespace k9t {
namespace {

TEST(PortChoices, EachPortUnderTheNumberThatReachesItWithItsDescription) {
  QProcessEnvironment env;
  env.insert("K9T_PORT_7", "/dev/ttyS0");
  const QList<SystemPort> ports = {
      {"ttyUSB0", "/dev/ttyUSB0", "FT232R USB UART", "FTDI"},
      {"ttyUSB1", "/dev/ttyUSB1", "CP2102 USB to UART Bridge Controller", "Silicon Labs"},
      {"ttyS0", "/dev/ttyS0", "", ""},
      {"ttyACM0", "/dev/ttyACM0", "", "Arduino"},
      {"ttyUSB2", "/dev/ttyUSB2", "USB Serial (FTDI)", "FTDI"},
  };
  const QList<PortChoice> choices = PortChoices(ports, env, PortScheme::Posix);
  struct Expected {
    const char* text;
    const char16_t* shown;
  };
  // The adapters first, in their order; the machine's own port last, named so.
  const Expected expected[] = {
      {"1", u"1    /dev/ttyUSB0    FT232R USB UART（FTDI）"},
      {"2", u"2    /dev/ttyUSB1    CP2102 USB to UART Bridge Controller（Silicon Labs）"},
      {"/dev/ttyACM0", u"/dev/ttyACM0    Arduino"},  // no number reaches it
      {"3", u"3    /dev/ttyUSB2    USB Serial (FTDI)"},
      {"7", u"7    /dev/ttyS0    本机串口（不是 USB 转换器）"},  // named by K9T_PORT_7
  };
  ASSERT_EQ(choices.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(choices[i].text.toStdString(), expected[i].text);
    EXPECT_EQ(choices[i].shown.toStdString(), QString::fromUtf16(expected[i].shown).toStdString());
  }
  EXPECT_TRUE(PortChoices({}, env).isEmpty());
}

// On Windows port n is COMn: a COM port is offered under its number, what
// K9T_PORT_<n> names under n.
TEST(PortChoices, OnWindowsEachCOMPortUnderItsNumber) {
  QProcessEnvironment env;
  env.insert("K9T_PORT_9", "COM21");
  const QList<SystemPort> ports = {
      {"COM1", R"(\\.\COM1)", "Communications Port", ""},
      {"COM3", R"(\\.\COM3)", "USB Serial Port", "FTDI"},
      {"COM21", R"(\\.\COM21)", "", "", true},
  };
  const QList<PortChoice> choices = PortChoices(ports, env, PortScheme::Windows);
  ASSERT_EQ(choices.size(), 3);
  EXPECT_EQ(choices[0].text, "3");
  EXPECT_EQ(choices[0].shown, QString::fromUtf16(u"3    \\\\.\\COM3    USB Serial Port（FTDI）"));
  EXPECT_EQ(choices[1].text, "9");  // named by K9T_PORT_9, a USB device
  // The motherboard's port last, named as the machine's own.
  EXPECT_EQ(choices[2].text, "1");
  EXPECT_TRUE(choices[2].shown.contains(QStringLiteral("本机串口")));
}

// Qt reports PermissionError both for missing rights and for a device already in use, so the
// denied flag has to separate them: true leads to the group advice, false to "设备正被其他程序占用".
TEST(OpenError, APermissionProblemSaysHowToFixItAndOtherErrorsSayWhy) {
  struct Case {
    const char* what;
    int error;
    bool denied;
    const char* group;
    // Fragments that must or must not occur; the full wording may change around them. The "root"
    // row expects dialout in the command, since the device file's own group is not offered there.
    std::vector<const char16_t*> says;
    std::vector<const char16_t*> doesNotSay;
  };
  const Case cases[] = {
      {"no access, the usual group",
       QSerialPort::PermissionError,
       true,
       "dialout",
       {u"无法打开串口 /dev/ttyUSB0", u"没有访问这个串口的权限", u"Permission denied",
        u"sudo usermod -aG dialout $USER", u"注销并重新登录"},
       {u"占用"}},
      {"no access, another group",
       QSerialPort::PermissionError,
       true,
       "uucp",
       {u"加入 uucp 组", u"sudo usermod -aG uucp $USER"},
       {u"dialout"}},
      {"no access, the file belongs to root's group",
       QSerialPort::PermissionError,
       true,
       "root",
       {u"sudo usermod -aG dialout $USER"},
       {}},
      {"in use by another program",
       QSerialPort::PermissionError,
       false,
       "",
       {u"无法打开串口 /dev/ttyUSB0", u"设备正被其他程序占用"},
       {u"usermod"}},
      {"missing",
       QSerialPort::DeviceNotFoundError,
       false,
       "",
       {u"无法打开串口 /dev/ttyUSB0", u"设备不存在"},
       {u"usermod"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every row passes the same system text, even the missing device; only the first row requires
    // it to appear in the message.
    const QString text = DescribeOpenError("/dev/ttyUSB0", c.error, "Permission denied", c.denied,
                                           QString::fromLatin1(c.group));
    for (const char16_t* s : c.says)
      EXPECT_TRUE(text.contains(QString::fromUtf16(s))) << text.toStdString();
    for (const char16_t* s : c.doesNotSay)
      EXPECT_FALSE(text.contains(QString::fromUtf16(s))) << text.toStdString();
  }
}

// Unlike the table above, this asks the real file system, so it uses paths whose state is
// predictable: one that does not exist and, on Unix only, /dev/null.
TEST(OpenError, AccessIsJudgedFromTheDeviceFile) {
  QString group;
  EXPECT_FALSE(AccessDenied("/no/such/device", &group));  // missing is not a permission problem
#ifdef Q_OS_UNIX
  EXPECT_FALSE(AccessDenied("/dev/null", &group));  // anyone may read and write it
#endif
}

}  // namespace
}  // namespace k9t
