// The lines beyond the serial port: the port texts that name them, Modbus
// TCP against a gateway played by the test on the loopback address, RTU
// over TCP, the connections kept from one line to the next, and the
// built-in controller with its saved parameters.
#include "lines/lines.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "lines/sim_line.h"
#include "link/line/line_address.h"
#include "link/line/tcp_line.h"
#include "link/rtu/rtu_line.h"
#include "screens/port_text.h"
#include "tests/support/frames.h"
#include "tests/support/wait_for.h"

namespace k9t {
namespace {

using testing::Hex;
using testing::WaitFor;
using testing::WithCrc;

TEST(LineAddress, EachPortTextIsTakenApartOrRefusedWithItsReason) {
  struct Case {
    const char* text;
    LineKind kind;
    const char* host;
    int port;
    int unit;
    const char* why;  // part of the reason, for a refused text
  };
  const Case cases[] = {
      {"tcp://127.0.0.1:4001", LineKind::RtuOverTcp, "127.0.0.1", 4001, -1, nullptr},
      {" TCP://gateway.local:10001 ", LineKind::RtuOverTcp, "gateway.local", 10001, -1, nullptr},
      {"tcp://[::1]:4001", LineKind::RtuOverTcp, "::1", 4001, -1, nullptr},
      {"mbtcp://127.0.0.1:502/7", LineKind::ModbusTcp, "127.0.0.1", 502, 7, nullptr},
      {"mbtcp://127.0.0.1", LineKind::ModbusTcp, "127.0.0.1", 502, -1, nullptr},
      {"mbtcp://127.0.0.1:1502/255", LineKind::ModbusTcp, "127.0.0.1", 1502, 255, nullptr},
      {"mbtcp://127.0.0.1:1502/0", LineKind::ModbusTcp, "", 0, -1, "广播地址"},
      {"sim", LineKind::Builtin, "", 0, -1, nullptr},
      {"SIM", LineKind::Builtin, "", 0, -1, nullptr},
      {"tcp://127.0.0.1", LineKind::RtuOverTcp, "", 0, -1, "缺少端口号"},
      {"tcp://127.0.0.1:", LineKind::RtuOverTcp, "", 0, -1, "缺少端口号"},
      {"tcp://:4001", LineKind::RtuOverTcp, "", 0, -1, "缺少主机名"},
      {"tcp://127.0.0.1:70000", LineKind::RtuOverTcp, "", 0, -1, "1 到 65535"},
      {"tcp://127.0.0.1:0", LineKind::RtuOverTcp, "", 0, -1, "1 到 65535"},
      {"tcp://127.0.0.1:4001/1", LineKind::RtuOverTcp, "", 0, -1, "路径"},
      {"mbtcp://127.0.0.1:502/256", LineKind::ModbusTcp, "", 0, -1, "1 到 255"},
      {"mbtcp://127.0.0.1:502/x", LineKind::ModbusTcp, "", 0, -1, "1 到 255"},
      {"mbtcp://[::1:502", LineKind::ModbusTcp, "", 0, -1, "]"},
      {"tcp://a b:1", LineKind::RtuOverTcp, "", 0, -1, "空格"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(KindOfPortText(c.text), c.kind);
    QString error;
    const std::optional<LineAddress> a = ParseLineAddress(c.text, &error);
    if (c.why) {
      EXPECT_FALSE(a);
      EXPECT_TRUE(error.contains(QString::fromUtf8(c.why))) << error.toStdString();
      // The port box tells the same before anything opens.
      int number = -1;
      QString name, boxError;
      EXPECT_FALSE(ParsePortText(c.text, &number, &name, &boxError));
      EXPECT_EQ(boxError, error);
      continue;
    }
    ASSERT_TRUE(a) << error.toStdString();
    EXPECT_EQ(a->host, QString::fromUtf8(c.host));
    EXPECT_EQ(a->port, c.port);
    EXPECT_EQ(a->unit, c.unit);
    int number = -1;
    QString name, boxError;
    EXPECT_TRUE(ParsePortText(c.text, &number, &name, &boxError));
    EXPECT_EQ(number, 0);
    EXPECT_EQ(name, QString::fromUtf8(c.text).trimmed());
  }
  // Serial ports stay as they were.
  for (const char* serial : {"4", "/dev/ttyUSB0", "COM3", "ttyS0", "simulator"}) {
    EXPECT_EQ(KindOfPortText(serial), LineKind::Serial) << serial;
    QString error;
    EXPECT_FALSE(ParseLineAddress(serial, &error));
    EXPECT_TRUE(error.isEmpty());
  }
  EXPECT_EQ(LineLabel("sim"), "虚拟控制器");
  EXPECT_EQ(LineLabel(" mbtcp://127.0.0.1:502/2"), "mbtcp://127.0.0.1:502/2");
  EXPECT_TRUE(LineLabel("/dev/ttyUSB0").isEmpty());
}

// A gateway or device server played by the test on 127.0.0.1.
class Peer {
 public:
  Peer() {
    EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&server, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* s = server.nextPendingConnection()) {
        client = s;
        ++accepted;
      }
    });
  }
  QString Address(const char* scheme, const QString& rest = {}) const {
    return QStringLiteral("%1://127.0.0.1:%2%3").arg(scheme).arg(server.serverPort()).arg(rest);
  }
  // The next `n` bytes the line sent.
  QByteArray Take(int n) {
    EXPECT_TRUE(WaitFor([&] {
      if (client) got += client->readAll();
      return got.size() >= n;
    }));
    const QByteArray out = got.left(n);
    got.remove(0, n);
    return out;
  }
  void Send(const QByteArray& bytes) {
    client->write(bytes);
    client->flush();
  }

  QTcpServer server;
  QTcpSocket* client = nullptr;
  int accepted = 0;
  QByteArray got;
};

QByteArray Mbap(int transaction, int length, int unit, int protocol = 0) {
  QByteArray h;
  h.append(char(transaction >> 8)).append(char(transaction & 0xFF));
  h.append(char(protocol >> 8)).append(char(protocol & 0xFF));
  h.append(char(length >> 8)).append(char(length & 0xFF)).append(char(unit));
  return h;
}

TEST(ModbusTcpLine, FramesGoInMbapAndRepliesAreMatchedByTransaction) {
  Peer peer;
  ModbusTcpLine line;
  QSignalSpy received(&line, &SerialLine::received);
  QSignalSpy notices(&line, &SerialLine::notice);
  ASSERT_TRUE(line.open(peer.Address("mbtcp"), {})) << line.errorText().toStdString();
  EXPECT_FALSE(line.timing().sharedWire);
  EXPECT_FALSE(line.timing().keepsGaps);

  const QByteArray read = WithCrc(Hex("0103001000 01"));
  const QByteArray press = WithCrc(Hex("02050009ff00"));
  EXPECT_EQ(line.write(read), read.size());
  EXPECT_EQ(line.write(press), press.size());
  // No CRC; the unit is the request's device ID; transactions count up.
  EXPECT_EQ(peer.Take(12).toHex(), (Mbap(1, 6, 1) + Hex("0300100001")).toHex());
  EXPECT_EQ(line.writtenHeader().toHex(), Mbap(2, 6, 2).toHex());
  EXPECT_EQ(peer.Take(12).toHex(), (Mbap(2, 6, 2) + Hex("050009ff00")).toHex());

  // The second answered first, then one nobody asked for, then the first in
  // two pieces: each reaches the link as its RTU frame, with its address.
  peer.Send(Mbap(2, 6, 2) + Hex("050009ff00"));
  peer.Send(Mbap(77, 5, 1) + Hex("03020005"));
  const QByteArray first = Mbap(1, 5, 1) + Hex("03020005");
  peer.Send(first.left(4));
  ASSERT_TRUE(WaitFor([&] { return received.size() >= 1; }));
  peer.Send(first.mid(4));
  ASSERT_TRUE(WaitFor([&] { return received.size() >= 2; }));
  QTest::qWait(50);
  ASSERT_EQ(received.size(), 2);
  EXPECT_EQ(received[0][0].toByteArray().toHex(), press.toHex());
  EXPECT_EQ(received[1][0].toByteArray().toHex(), WithCrc(Hex("0103020005")).toHex());
  EXPECT_EQ(line.receivedHeader().toHex(), Mbap(1, 5, 1).toHex());
  EXPECT_TRUE(notices.isEmpty());

  // A gateway's 0B is told in words and is no answer for the link; a
  // controller's own exception is.
  line.write(read);
  peer.Take(12);
  peer.Send(Mbap(3, 3, 1) + Hex("830b"));
  ASSERT_TRUE(WaitFor([&] { return notices.size() == 1; }));
  EXPECT_TRUE(notices[0][0].toString().contains("0B"));
  line.write(read);
  peer.Take(12);
  peer.Send(Mbap(4, 3, 1) + Hex("8302"));
  ASSERT_TRUE(WaitFor([&] { return received.size() == 3; }));
  EXPECT_EQ(received[2][0].toByteArray().toHex(), WithCrc(Hex("018302")).toHex());

  // Something that is not Modbus TCP ends the connection, in words.
  QSignalSpy lost(&line, &SerialLine::lost);
  peer.Send(Mbap(5, 3, 1, 7) + Hex("8302"));
  ASSERT_TRUE(WaitFor([&] { return lost.size() == 1; }));
  EXPECT_FALSE(line.isOpen());
  EXPECT_TRUE(lost[0][0].toString().contains("Modbus TCP"));
}

TEST(ModbusTcpLine, TheUnitGivenInTheAddressGoesInEveryHeader) {
  Peer peer;
  ModbusTcpLine line;
  QSignalSpy received(&line, &SerialLine::received);
  ASSERT_TRUE(line.open(peer.Address("mbtcp", "/9"), {}));
  QSignalSpy notices(&line, &SerialLine::notice);
  line.write(WithCrc(Hex("0103001000 01")));
  EXPECT_EQ(peer.Take(12).left(7).toHex(), Mbap(1, 6, 9).toHex());
  // Another unit's answer under the same transaction is no answer: told, dropped.
  peer.Send(Mbap(1, 5, 1) + Hex("03020063"));
  ASSERT_TRUE(WaitFor([&] { return notices.size() == 1; }));
  EXPECT_TRUE(notices[0][0].toString().contains("单元 1")) << notices[0][0].toString().toStdString();
  EXPECT_TRUE(received.isEmpty());
  peer.Send(Mbap(1, 5, 9) + Hex("03020005"));
  ASSERT_TRUE(WaitFor([&] { return received.size() == 1; }));
  // Back to the link from the device ID it asked.
  EXPECT_EQ(received[0][0].toByteArray().toHex(), WithCrc(Hex("0103020005")).toHex());
}

TEST(TcpLine, BytesPassAsTheyAreAndADropIsReportedThenReopened) {
  Peer peer;
  TcpLine line;
  QSignalSpy received(&line, &SerialLine::received);
  QSignalSpy lost(&line, &SerialLine::lost);
  const QString address = peer.Address("tcp");
  ASSERT_TRUE(line.open(address, {}));
  EXPECT_TRUE(line.timing().sharedWire);
  EXPECT_FALSE(line.timing().keepsGaps);
  const QByteArray read = WithCrc(Hex("0103001000 01"));
  line.write(read);
  EXPECT_EQ(peer.Take(read.size()), read);
  peer.Send(Hex("010302"));
  ASSERT_TRUE(WaitFor([&] { return !received.isEmpty(); }));
  EXPECT_EQ(received[0][0].toByteArray(), Hex("010302"));
  EXPECT_TRUE(line.writtenHeader().isEmpty());

  peer.client->abort();
  ASSERT_TRUE(WaitFor([&] { return lost.size() == 1; }));
  EXPECT_FALSE(line.isOpen());
  EXPECT_TRUE(lost[0][0].toString().contains(address)) << lost[0][0].toString().toStdString();
  EXPECT_TRUE(lost[0][0].toString().contains("断开"));
  // The link reopens it as it reopens a lost port.
  ASSERT_TRUE(WaitFor([&] { return line.open(address, {}); }));
  EXPECT_EQ(peer.accepted, 2);
}

// A peer that sends faster than the link takes its bytes: each piece the
// line hands on is bounded, the bytes all come, in order.
TEST(TcpLine, AFloodComesInBoundedPieces) {
  Peer peer;
  TcpLine line;
  qint64 total = 0, largest = 0;
  QObject::connect(&line, &SerialLine::received, [&](const QByteArray& bytes) {
    total += bytes.size();
    largest = std::max<qint64>(largest, bytes.size());
  });
  ASSERT_TRUE(line.open(peer.Address("tcp"), {}));
  ASSERT_TRUE(WaitFor([&] { return peer.client != nullptr; }));
  const QByteArray flood(4 << 20, '\xEE');
  peer.Send(flood);
  ASSERT_TRUE(WaitFor([&] { return total == flood.size(); }, 20000));
  EXPECT_LE(largest, TcpLine::kReadPiece);
}

TEST(TcpLine, ARefusedConnectionIsToldInWords) {
  quint16 port = 0;
  {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    port = probe.serverPort();
  }
  TcpLine line;
  const QString address = QStringLiteral("tcp://127.0.0.1:%1").arg(port);
  EXPECT_FALSE(line.open(address, {}));
  EXPECT_TRUE(line.errorText().contains(address));
  EXPECT_TRUE(line.errorText().contains("连接被拒绝")) << line.errorText().toStdString();
  EXPECT_FALSE(line.isOpen());
  EXPECT_EQ(line.write("x"), -1);
}

TEST(TcpConnections, ModbusTcpTransactionsCountOnFromOneLineToTheNext) {
  Peer peer;
  auto connections = std::make_shared<TcpConnections>();
  const QByteArray read = WithCrc(Hex("010300100001"));
  for (int screen = 0; screen < 2; ++screen) {
    ModbusTcpLine line(connections);
    ASSERT_TRUE(line.open(peer.Address("mbtcp"), {}));
    line.write(read);
    line.write(read);
    EXPECT_EQ(peer.Take(12).left(2).toHex(), screen == 0 ? "0001" : "0003");
    EXPECT_EQ(peer.Take(12).left(2).toHex(), screen == 0 ? "0002" : "0004");
    line.close();
  }
  EXPECT_EQ(peer.accepted, 1);
}

TEST(TcpConnections, TheNextLineToTheSameAddressTakesTheConnectionOn) {
  Peer peer;
  auto connections = std::make_shared<TcpConnections>();
  const QByteArray read = WithCrc(Hex("0103001000 01"));
  for (int screen = 0; screen < 3; ++screen) {
    TcpLine line(connections);
    ASSERT_TRUE(line.open(peer.Address("tcp"), {}));
    line.write(read);
    EXPECT_EQ(peer.Take(read.size()), read);
    line.close();
  }
  EXPECT_EQ(peer.accepted, 1);
}

TEST(SimLine, TheBuiltInControllerAnswersAndKeepsWhatItSaves) {
  QTemporaryDir dir;
  const QString state = dir.filePath("virtual-controller.txt");
  {
    const Lines lines(state);
    std::unique_ptr<SerialLine> line = lines.New();
    QSignalSpy received(line.get(), &SerialLine::received);
    ASSERT_TRUE(line->open("sim", {}));
    EXPECT_FALSE(line->timing().sharedWire);
    // Device ID 7 written and saved (coil 00001).
    line->write(WithCrc(Hex("010600100007")));
    line->write(WithCrc(Hex("01050000ff00")));
    EXPECT_TRUE(received.isEmpty()) << "replies come from the event loop";
    ASSERT_TRUE(WaitFor([&] { return received.size() == 2; }));
    EXPECT_EQ(received[0][0].toByteArray(), WithCrc(Hex("010600100007")));
    // Another screen's line reaches the same controller.
    std::unique_ptr<SerialLine> other = lines.New();
    QSignalSpy otherReceived(other.get(), &SerialLine::received);
    ASSERT_TRUE(other->open("sim", {}));
    other->write(WithCrc(Hex("010300100001")));
    ASSERT_TRUE(WaitFor([&] { return otherReceived.size() == 1; }));
    EXPECT_EQ(otherReceived[0][0].toByteArray(), WithCrc(Hex("0103020007")));
  }
  ASSERT_TRUE(QFile::exists(state));
  // The next program's controller powers up as slave 7.
  const Lines lines(state);
  std::unique_ptr<SerialLine> line = lines.New();
  QSignalSpy received(line.get(), &SerialLine::received);
  ASSERT_TRUE(line->open("sim", {}));
  line->write(WithCrc(Hex("010300100001")));
  line->write(WithCrc(Hex("070300100001")));
  ASSERT_TRUE(WaitFor([&] { return received.size() == 1; }));
  EXPECT_EQ(received[0][0].toByteArray(), WithCrc(Hex("0703020007")));
}

// A state file that cannot be written (here a folder stands in its place):
// the save is refused with exception 04, never echoed, and told in words;
// nothing replaces what stands there.
TEST(SimLine, ASaveThatCannotBeKeptIsRefusedAndTold) {
  QTemporaryDir dir;
  const QString state = dir.filePath("virtual-controller.txt");
  ASSERT_TRUE(QDir().mkpath(state));
  const Lines lines(state);
  QStringList told;
  lines.setBuiltinTrouble([&](const QString& why) { told << why; });
  std::unique_ptr<SerialLine> line = lines.New();
  QSignalSpy received(line.get(), &SerialLine::received);
  QSignalSpy notices(line.get(), &SerialLine::notice);
  ASSERT_TRUE(line->open("sim", {}));
  line->write(WithCrc(Hex("01050000ff00")));
  ASSERT_TRUE(WaitFor([&] { return received.size() == 1; }));
  EXPECT_EQ(received[0][0].toByteArray(), WithCrc(Hex("018504")));
  ASSERT_EQ(told.size(), 1);
  EXPECT_TRUE(told[0].startsWith(QStringLiteral("参数保存失败："))) << told[0].toStdString();
  EXPECT_TRUE(told[0].contains(QStringLiteral("文件夹"))) << told[0].toStdString();
  ASSERT_EQ(notices.size(), 1);
  EXPECT_EQ(notices[0][0].toString(), told[0]);
  EXPECT_TRUE(QFileInfo(state).isDir());
  // Anything else is answered as before.
  line->write(WithCrc(Hex("010300100001")));
  ASSERT_TRUE(WaitFor([&] { return received.size() == 2; }));
  EXPECT_EQ(received[1][0].toByteArray(), WithCrc(Hex("0103020001")));
}

// For tests of the whole program against it: k9t-sim's line faults, from
// the environment. An echoing adapter with "急停" lost on the way.
TEST(SimLine, TheBuiltInControllerTakesLineFaultsFromTheEnvironment) {
  qputenv("K9T_SIM_FAULTS", "echo; drop,coil=4");
  const Lines lines(QString{});
  std::unique_ptr<SerialLine> line = lines.New();
  QSignalSpy received(line.get(), &SerialLine::received);
  ASSERT_TRUE(line->open("sim", {}));  // the controller is made at the first open
  qunsetenv("K9T_SIM_FAULTS");
  const QByteArray read = WithCrc(Hex("010300100001"));
  line->write(read);
  ASSERT_TRUE(WaitFor([&] { return received.size() == 2; }));
  EXPECT_EQ(received[0][0].toByteArray(), read);
  EXPECT_EQ(received[1][0].toByteArray(), WithCrc(Hex("0103020001")));
  const QByteArray stop = WithCrc(Hex("01050003ff00"));
  line->write(stop);
  ASSERT_TRUE(WaitFor([&] { return received.size() == 3; }));
  EXPECT_EQ(received[2][0].toByteArray(), stop);
  EXPECT_FALSE(WaitFor([&] { return received.size() > 3; }, 200));
}

TEST(RtuLine, ANetworkLineOwesNoGapAfterAReply) {
  const QByteArray read = WithCrc(Hex("010300100001"));
  const QByteArray reply = WithCrc(Hex("0103020005"));
  struct Case {
    LineTiming timing;
    bool busyAfterReply;  // 3.5 characters after the last byte heard
    bool busyWhileCut;    // a reply begun and not finished
  };
  const Case cases[] = {
      {{true, true}, true, true},      // a serial port
      {{true, false}, false, true},    // a device server: its wire is the controller's
      {{false, false}, false, false},  // Modbus TCP, the built-in controller
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.timing.sharedWire) +
                 ::testing::PrintToString(c.timing.keepsGaps));
    RtuLine rtu;
    rtu.setBaud(9600);
    rtu.setTiming(c.timing);
    qint64 now = 1'000'000'000;
    rtu.Written(read, now);
    now += 20'000'000;
    rtu.Received(reply, now);
    while (rtu.Next(now).found) {
    }
    rtu.Settled(now, false, true);
    EXPECT_EQ(rtu.LineBusy(now + 500'000), c.busyAfterReply);

    // Then the start of something more, left unfinished.
    now += 10'000'000;
    rtu.Received(reply.left(3), now);
    const bool dropped = !rtu.Next(now).dropped.isEmpty();
    rtu.Settled(now, dropped, false);
    EXPECT_EQ(rtu.LineBusy(now + 5'000'000), c.busyWhileCut);
  }
}

}  // namespace
}  // namespace k9t
