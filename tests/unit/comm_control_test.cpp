// The serial control: receive threshold and events, discarding stale bytes,
// opening failures, a line that goes away, and the reply acceptance every
// screen shares.
#include "link/comm_control.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "link/module1.h"
#include "link/reply.h"
#include "screens/port_text.h"
#include "tests/support/frames.h"
#include "tests/support/memory_line.h"

namespace k9t {
namespace {

QByteArray Hex(const char* text) {
  return QByteArray::fromHex(QByteArray(text));
}

// A reply of the controller to "read 40017" from slave 1 holding 1.
const char* const kProbeReply = "01030200017984";

// A control on an in-memory line reached as port 4.
struct Rig {
  Rig() {
    auto owned = std::make_unique<MemoryLine>();
    line = owned.get();
    control = std::make_unique<CommControl>(std::move(owned));
    env.insert("K9T_PORT_4", "/dev/test-line");
    control->setEnvironment(env);
    control->setCommPort(4);
    control->setSettings("9600,N,8,1");
  }
  void Open() { ASSERT_TRUE(control->setPortOpen(true)) << control->LastError().toStdString(); }

  QProcessEnvironment env;
  MemoryLine* line = nullptr;
  std::unique_ptr<CommControl> control;
};

class Control : public ::testing::Test, public Rig {};

TEST_F(Control, OpensTheDeviceOfThePortNumberWithTheBaud) {
  control->setSettings("19200,N,8,1");
  Open();
  EXPECT_TRUE(control->PortOpen());
  EXPECT_EQ(line->device(), "/dev/test-line");
  EXPECT_EQ(line->settings().baud, 19200);
  EXPECT_TRUE(control->setPortOpen(true));  // already open: nothing changes
  EXPECT_EQ(line->opens(), 1);
  EXPECT_TRUE(control->setPortOpen(false));
  EXPECT_TRUE(control->setPortOpen(false));  // closing a closed port is harmless
  EXPECT_FALSE(control->PortOpen());
}

TEST_F(Control, ATypedDeviceNameWinsOverTheNumber) {
  control->setPortName("/dev/ttyACM0");
  Open();
  EXPECT_EQ(line->device(), "/dev/ttyACM0");
}

TEST_F(Control, RefusedOpensAreReportedInWordsAndNothingIsSent) {
  struct Case {
    const char* what;
    std::function<void(Rig&)> arrange;
    const char16_t* mustMention;
  };
  const Case cases[] = {
      {"settings never set", [](Rig& t) { t.control->setSettings(""); }, u"设定"},
      {"baud not a number", [](Rig& t) { t.control->setSettings("96OO,N,8,1"); }, u"96OO"},
      {"baud zero", [](Rig& t) { t.control->setSettings("0,N,8,1"); }, u"波特率"},
      {"baud off the list", [](Rig& t) { t.control->setSettings("12,N,8,1"); }, u"230400"},
      {"other framing", [](Rig& t) { t.control->setSettings("9600,E,8,1"); }, u"N,8,1"},
      {"port with no device", [](Rig& t) { t.control->setCommPort(0); }, u"0"},
      {"device refuses", [](Rig& t) { t.line->refuseOpen(QStringLiteral("设备正被其他程序占用")); },
       u"/dev/test-line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig t;
    c.arrange(t);
    QSignalSpy faults(t.control.get(), &CommControl::Fault);
    EXPECT_FALSE(t.control->setPortOpen(true));
    EXPECT_FALSE(t.control->PortOpen());
    ASSERT_EQ(faults.count(), 1);
    const QString message = faults.at(0).at(0).toString();
    EXPECT_EQ(message, t.control->LastError());
    EXPECT_TRUE(message.contains(QString::fromUtf16(c.mustMention))) << message.toStdString();
    t.control->setOutput(Hex("01030010000185CF"));
    EXPECT_TRUE(t.line->written().isEmpty());
    EXPECT_EQ(t.control->Figures().framesSent, 0u);
  }
}

TEST(BaudText, OnlyAWholePositiveNumberInDigits) {
  const std::pair<QString, std::optional<qint32>> cases[] = {
      {"9600", 9600},
      {" 19200\t", 19200},
      {"009600", 9600},
      {"2147483647", 2147483647},
      {QString::fromUtf16(u"９６００"), 9600},
      {"0", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"fast", std::nullopt},
      {"96OO", std::nullopt},
      {"9600.5", std::nullopt},
      {"9600.0", std::nullopt},
      {"1e4", std::nullopt},
      {"+9600", std::nullopt},
      {"-9600", std::nullopt},
      {"96 00", std::nullopt},
      {"&H2580", std::nullopt},
      {QString::fromUtf16(u"1\0 2", 4), std::nullopt},
      {QString::fromUtf16(u"9600\0", 5), std::nullopt},
      {"2147483648", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  for (const auto& [text, baud] : cases) {
    SCOPED_TRACE(text.toStdString());
    EXPECT_EQ(ParseBaud(text), baud);
  }
  // The settings the serial control opens with read the baud the same way.
  LineSettings settings;
  QString error;
  EXPECT_FALSE(ParseSettings(QString::fromUtf16(u"1\0 2,N,8,1", 10), &settings, &error));
  EXPECT_TRUE(ParseSettings(QString::fromUtf16(u"９６００,N,8,1"), &settings, &error));
  EXPECT_EQ(settings.baud, 9600);
}

TEST(StandardBaud, OnlyTheListsRatesAreTaken) {
  const std::pair<QString, std::optional<qint32>> cases[] = {
      {"1200", 1200},
      {"2400", 2400},
      {"4800", 4800},
      {"9600", 9600},
      {"14400", 14400},
      {"19200", 19200},
      {"38400", 38400},
      {"57600", 57600},
      {"115200", 115200},
      {"230400", 230400},
      {" 009600 ", 9600},
      {QString::fromUtf16(u"１２００"), 1200},
      {"1", std::nullopt},
      {"12", std::nullopt},
      {"300", std::nullopt},
      {"9601", std::nullopt},
      {"28800", std::nullopt},
      {"460800", std::nullopt},
      {"2147483647", std::nullopt},
      {"0", std::nullopt},
      {"fast", std::nullopt},
  };
  for (const auto& [text, baud] : cases) {
    SCOPED_TRACE(text.toStdString());
    EXPECT_EQ(ParseStandardBaud(text), baud);
  }
  EXPECT_EQ(StandardBaudList("、"),
            "1200、2400、4800、9600、14400、19200、38400、57600、115200、230400");
  EXPECT_EQ(StandardBaudRule(),
            "通信波特率必须是以下之一：1200、2400、4800、9600、14400、19200、38400、57600、115200、230400");
}

// The port box's and --port's rule: empty is refused as empty, a text that
// begins with a number is a port number, any other a device name.
TEST(PortText, ANumberWithADigitIsAPortAnythingElseADevice) {
  const struct {
    QString text;
    bool ok;
    int number;
    const char* name;
    const char16_t* error;
  } cases[] = {
      {"4", true, 4, "", nullptr},          {" 4 ", true, 4, "", nullptr},
      {"+4", true, 4, "", nullptr},         {"&H4", true, 4, "", nullptr},
      {"&O10", true, 8, "", nullptr},       {QString::fromUtf16(u"４"), true, 4, "", nullptr},
      {"0", true, 0, "", nullptr},          {"4abc", true, 4, "", nullptr},
      {"", false, 0, "", u"串口号为空"},    {"   ", false, 0, "", u"串口号为空"},
      {"256", false, 0, "", u"0 到 255"},   {"-1", false, 0, "", u"0 到 255"},
      {"..", true, 0, "..", nullptr},       {".", true, 0, ".", nullptr},
      {"-", true, 0, "-", nullptr},         {"&H", true, 0, "&H", nullptr},
      {"&Hg", true, 0, "&Hg", nullptr},     {" /dev/ttyACM0 ", true, 0, "/dev/ttyACM0", nullptr},
      {"ttyS0", true, 0, "ttyS0", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    int number = -1;
    QString name = "unset", error;
    EXPECT_EQ(ParsePortText(c.text, &number, &name, &error), c.ok);
    if (c.ok) {
      EXPECT_EQ(number, c.number);
      EXPECT_EQ(name, QString::fromUtf8(c.name));
    } else {
      EXPECT_TRUE(error.contains(QString::fromUtf16(c.error))) << error.toStdString();
    }
  }
}

// A device name that is no serial device is refused as such by the real
// serial line; one that is missing is told as missing.
TEST(PortText, ANameThatIsNoSerialDeviceIsRefusedAsSuch) {
  QTemporaryDir dir;
  QFile file(dir.filePath("plain"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  const std::pair<QString, const char16_t*> cases[] = {
      {"..", u"不是串口设备"},
      {dir.path(), u"不是串口设备"},
      {file.fileName(), u"不是串口设备"},
      {dir.filePath("missing"), u"设备不存在"},
  };
  for (const auto& [device, reason] : cases) {
    SCOPED_TRACE(device.toStdString());
    SerialPortLine line;
    EXPECT_FALSE(line.open(device, LineSettings{9600}));
    EXPECT_TRUE(line.errorText().contains(QString::fromUtf16(reason)))
        << line.errorText().toStdString();
  }
}

TEST_F(Control, MatchingFindsTheReplyBehindAStrayByteAndRaisesOneEventForIt) {
  // A line that delivers one byte at a time, as a real 9600-baud adapter
  // does: one stray byte must not shift the reply.
  Open();
  control->setRThreshold(7);
  QSignalSpy discarded(control.get(), &CommControl::Discarded);
  QList<QByteArray> frames;
  QObject::connect(control.get(), &CommControl::OnComm, [&] { frames.append(control->Input()); });
  control->setOutput(Hex("01030010000185CF"));
  line->deliver(Hex("00"));  // noise
  line->deliverBytewise(Hex(kProbeReply));
  ASSERT_EQ(frames.size(), 1);
  EXPECT_EQ(frames[0], Hex(kProbeReply));
  EXPECT_EQ(control->Answered().request, Hex("01030010000185CF"));
  ASSERT_EQ(discarded.count(), 1);
  EXPECT_EQ(discarded.at(0).at(0).toByteArray(), Hex("00"));
  EXPECT_EQ(control->Figures().bytesDiscarded, 1u);
}

TEST_F(Control, ARequestJustWrittenKeepsTheLineBusyForItsWireTime) {
  control->setSettings("1200,N,8,1");
  Open();
  ManualClock clock;
  line->setClock(&clock);
  control->setOutput(Hex("01050009FF005C38"));
  // 8 bytes out and 8 back at 1200 baud take 133 ms on the wire.
  clock.advanceMs(100);
  EXPECT_TRUE(control->LineBusy());
  clock.advanceMs(50);
  EXPECT_FALSE(control->LineBusy());
  EXPECT_EQ(control->ResponseTimeoutNs(Hex("01050009FF005C38")),
            CommControl::kResponseAllowanceNs + 16 * 10 * 1'000'000'000LL / 1200);
}

// The line is free for a repeat once RTO has passed, as learnt from the
// controller's answers; an answer to the last request frees it at once.
TEST_F(Control, ARepeatWaitsForTheRtoLearntFromTheController) {
  Open();
  ManualClock clock;
  line->setClock(&clock);
  QObject::connect(control.get(), &CommControl::OnComm, [&] { control->Input(); });
  control->setOutput(Hex("01030010000185CF"));
  clock.advanceMs(150);
  line->deliver(Hex(kProbeReply));  // answered in 150 ms: RTO 150 + 4 x 75 ms
  EXPECT_EQ(control->Pace().Rto(), 450'000'000);
  clock.advanceMs(4);
  control->setOutput(Hex("01030010000185CF"));
  clock.advanceMs(420);
  EXPECT_TRUE(control->LineBusy());  // its answer may still come
  clock.advanceMs(6);  // within a quarter tick of its due time: a tick that comes early
  EXPECT_FALSE(control->LineBusy());
  control->Service();  // the repeat fell due: RTO doubles
  EXPECT_EQ(control->Pace().Rto(), 900'000'000);
  control->setOutput(Hex("01030010000185CF"));
  clock.advanceMs(100);
  EXPECT_TRUE(control->LineBusy());
  line->deliver(Hex(kProbeReply));
  clock.advanceMs(4);                 // 3.5 characters of silence after it
  EXPECT_FALSE(control->LineBusy());  // answered: the line is free
}

// Two requests taking turns (a stop pressed again, written after a second
// of busy line, beside a screen's read): the answer to the stop frees the
// line for the stop only; the read, unanswered, keeps its own time.
TEST_F(Control, EachUnansweredRequestKeepsItsOwnTime) {
  Open();
  ManualClock clock;
  line->setClock(&clock);
  QObject::connect(control.get(), &CommControl::OnComm, [&] { control->Input(); });
  control->Pace().SetTick(100'000'000);
  const QByteArray read = Hex("01030010000185CF"), stop = Hex("01050003FF007C3A");
  control->setOutput(read);  // RTO one tick
  clock.advanceMs(40);
  control->setOutput(stop);  // written on the busy line
  clock.advanceMs(10);
  line->deliver(stop.left(6) + Hex("7C3A"));  // the stop's echo
  clock.advanceMs(10);
  EXPECT_TRUE(control->LineBusy());  // the read's time is not up
  clock.advanceMs(40);
  EXPECT_FALSE(control->LineBusy());
}

// Five minutes of silence, a request repeated whenever the line is free on
// a 100 ms tick: only the copies of the last 10 s are kept. The answer that
// ends it teaches the pace nothing (which copy was heard cannot be told),
// and the quick answer to the next request, of the same reply shape, is
// taken for it: the copies from the silence go.
TEST_F(Control, AControllerBackAfterFiveMinutesIsReadAtOnce) {
  Open();
  ManualClock clock;
  line->setClock(&clock);
  control->Pace().SetTick(100'000'000);
  QList<Transmission> answered;
  QObject::connect(control.get(), &CommControl::OnComm, [&] {
    control->Input();
    answered.append(control->Answered());
  });
  const QByteArray first = testing::ReadRequest(40010, 2);
  const QByteArray next = testing::ReadRequest(40088, 2);  // the same reply shape
  int most = 0;
  bool wrote = false;
  for (int tick = 0; tick < 3000 || !wrote; ++tick) {
    clock.advanceMs(100);
    control->Service();
    wrote = !control->LineBusy() && !control->PaceHolds();
    if (wrote) control->setOutput(first);
    most = std::max(most, control->Kept());
  }
  EXPECT_LE(most, 16);
  EXPECT_GT(control->Expired(), 250u);
  clock.advanceMs(20);
  line->deliver(testing::PairReply(1111, 0));  // the answer to the copy it heard first
  ASSERT_EQ(answered.size(), 1);
  EXPECT_EQ(answered[0].request, first);
  EXPECT_FALSE(control->Pace().HasSample());
  clock.advanceMs(80);
  const quint64 seq = control->setOutput(next);
  clock.advanceMs(20);
  line->deliver(testing::PairReply(2222, 0));
  ASSERT_EQ(answered.size(), 2);
  EXPECT_EQ(answered[1].seq, seq);
  EXPECT_EQ(control->Kept(), 0);
  EXPECT_EQ(control->Pace().Srtt(), 20'000'000);
}

// A controller that takes its requests one at a time, 2 s each: the pace
// waits longer than a second before a poll or a repeat, the line is free
// for a stop after a second all the same.
TEST_F(Control, ASlowQueueHoldsPollsAndRepeatsButAStopGoesWithinASecond) {
  Open();
  ManualClock clock;
  line->setClock(&clock);
  for (int i = 0; i < 3; ++i) control->Pace().AnswerInterval(2'000'000'000);
  control->Pace().Sample(4'000'000'000);
  control->setOutput(Hex("01030010000185CF"));
  clock.advanceMs(1000);
  EXPECT_FALSE(control->LineBusy());
  EXPECT_TRUE(control->PaceHolds());
  clock.advanceMs(2000);
  EXPECT_FALSE(control->PaceHolds());
}

TEST_F(Control, BytesArrivedKeepTheLineBusyUntilItIsQuiet) {
  // A whole reply is followed by 3.5 characters of silence (1.75 ms at the
  // least): frames on the line are that far apart, and a controller
  // releases the two-wire line only after its last byte. Bytes that end no
  // reply keep it busy for a turnaround (10 ms), or 3.5 characters when
  // that is longer.
  struct Case {
    const char* name;
    const char* settings;
    const char* bytes;
    double quietMs;
  };
  const Case cases[] = {
      {"a whole reply", "1200,N,8,1", kProbeReply, 29.17},
      {"a whole reply", "9600,N,8,1", kProbeReply, 3.65},
      {"a whole reply", "115200,N,8,1", kProbeReply, 1.75},
      {"part of a reply", "9600,N,8,1", "010302", 10},
      {"part of a reply", "1200,N,8,1", "010302", 29.17},
      {"noise that starts no reply", "9600,N,8,1", "00", 10},
      {"a reply to a request given up", "9600,N,8,1", "0105000AFF00ADC8", 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at " + c.settings);
    control->setSettings(c.settings);
    Open();
    control->Pace().Reset();  // each case learns its own line
    ManualClock clock;
    line->setClock(&clock);
    QObject::connect(control.get(), &CommControl::OnComm, [&] { control->Input(); });
    control->setOutput(Hex("01030010000185CF"));
    clock.advanceMs(300);  // past the wire time of the request and its reply
    ASSERT_FALSE(control->LineBusy());
    line->deliver(Hex(c.bytes));
    EXPECT_TRUE(control->LineBusy());
    // Whoever waits for the line is told the moment it turns free.
    EXPECT_NEAR(static_cast<double>(control->LineFreeAtNs() - control->NowNs()) / 1e6,
                c.quietMs, 0.05);
    clock.ns += static_cast<qint64>((c.quietMs - 0.05) * 1e6);
    EXPECT_TRUE(control->LineBusy());
    clock.ns += 100'000;
    EXPECT_FALSE(control->LineBusy());
    control->setPortOpen(false);
    control->disconnect();
  }
}

// A command held for the line goes the moment it is free: the control says
// so once, by a deadline timer, and never while the line is busy or closed.
TEST_F(Control, ALineFreeIsSignalledOnceWhenTheRuleHolds) {
  Open();
  ManualClock clock;
  line->setClock(&clock);
  QObject::connect(control.get(), &CommControl::OnComm, [&] { control->Input(); });
  QSignalSpy free(control.get(), &CommControl::LineFree);
  control->setOutput(Hex("01030010000185CF"));
  clock.advanceMs(20);
  line->deliver(Hex(kProbeReply));  // 3.65 ms of silence to come at 9600 baud
  control->NotifyWhenFree();
  control->NotifyWhenFree();  // asked twice: told once
  QTest::qWait(30);
  EXPECT_EQ(free.count(), 0);  // on the line's clock the silence has not passed
  clock.advanceMs(4);
  EXPECT_TRUE(free.wait(1000));
  QTest::qWait(20);
  EXPECT_EQ(free.count(), 1);
  // Closed while it waits: no signal.
  control->setOutput(Hex("01030010000185CF"));
  control->NotifyWhenFree();
  control->setPortOpen(false);
  clock.advanceMs(2000);
  QTest::qWait(30);
  EXPECT_EQ(free.count(), 1);
}

TEST_F(Control, ALineThatGoesAwayIsReportedAndComesBackByItself) {
  Open();
  control->setReopenInterval(10);
  QSignalSpy faults(control.get(), &CommControl::Fault);
  QSignalSpy restored(control.get(), &CommControl::Restored);
  line->refuseOpen(QStringLiteral("设备不存在"));
  line->pull(QStringLiteral("设备已不可用"));
  ASSERT_EQ(faults.count(), 1);
  EXPECT_TRUE(faults.at(0).at(0).toString().contains("/dev/test-line"));
  EXPECT_FALSE(control->PortOpen());
  control->setOutput(Hex("01030010000185CF"));
  EXPECT_TRUE(line->written().isEmpty());

  QTest::qWait(50);  // retries while the device is missing stay quiet
  EXPECT_EQ(faults.count(), 1);
  EXPECT_EQ(restored.count(), 0);
  line->allowOpen();
  ASSERT_TRUE(restored.wait(2000));
  EXPECT_TRUE(control->PortOpen());
}

TEST_F(Control, ClosingStopsTheRetries) {
  Open();
  control->setReopenInterval(10);
  QSignalSpy restored(control.get(), &CommControl::Restored);
  line->pull(QStringLiteral("设备已不可用"));
  control->setPortOpen(false);
  QTest::qWait(50);
  EXPECT_EQ(restored.count(), 0);
  EXPECT_FALSE(control->PortOpen());
}

TEST(PortNaming, NumbersOverridesAndNames) {
  QProcessEnvironment env;
  env.insert("K9T_PORT_4", "/dev/pts/7");
  EXPECT_EQ(PortDevice(4, "", env), "/dev/pts/7");
  EXPECT_EQ(PortDevice(2, "ttyS1", env), "ttyS1");
#ifdef Q_OS_WIN
  EXPECT_EQ(PortDevice(3, "", env), "COM3");
#else
  EXPECT_EQ(PortDevice(1, "", env), "/dev/ttyUSB0");
  EXPECT_EQ(PortDevice(3, "", env), "/dev/ttyUSB2");
  EXPECT_EQ(PortDevice(0, "", env), "");
#endif
}

// Both systems' naming, whichever this one is: the Windows build's rule is
// checked here too.
TEST(PortNaming, EachSystemsRule) {
  QProcessEnvironment env;
  env.insert("K9T_PORT_4", "/dev/pts/7");
  env.insert("K9T_PORT_5", "COM12");
  struct Case {
    PortScheme scheme;
    int number;
    const char* typed;
    const char* device;
  };
  const Case cases[] = {
      {PortScheme::Windows, 1, "", "COM1"},
      {PortScheme::Windows, 3, "", "COM3"},
      {PortScheme::Windows, 10, "", "COM10"},
      {PortScheme::Windows, 255, "", "COM255"},
      {PortScheme::Windows, 0, "", ""},  // no COM0: reported as an invalid port
      {PortScheme::Windows, 5, "", "COM12"},
      {PortScheme::Windows, 2, "COM7", "COM7"},
      {PortScheme::Windows, 2, R"(\\.\COM7)", R"(\\.\COM7)"},
      {PortScheme::Posix, 1, "", "/dev/ttyUSB0"},
      {PortScheme::Posix, 10, "", "/dev/ttyUSB9"},
      {PortScheme::Posix, 0, "", ""},
      {PortScheme::Posix, 4, "", "/dev/pts/7"},
      {PortScheme::Posix, 2, "ttyS1", "ttyS1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.scheme == PortScheme::Windows ? "Windows " : "POSIX ")
                                      << c.number << " " << c.typed);
    EXPECT_EQ(PortDevice(c.number, QString::fromLatin1(c.typed), env, c.scheme),
              QString::fromLatin1(c.device));
  }
}

// The reply acceptance every screen's rules share.
TEST(ReplyAcceptance, OnlyASoundReplyFromTheSlaveWithTheFunctionIsAccepted) {
  Module1 link;
  link.SlaveId = 1;
  struct Case {
    const char* what;
    const char* bytes;
    int function;
    int decoded;
    bool accepted;
    FrameStatus status;
  };
  const Case cases[] = {
      {"probe reply", kProbeReply, 3, 5, true, FrameStatus::Complete},
      {"bad CRC", "01030200017985", 3, 5, false, FrameStatus::BadCrc},
      {"exception reply", "018302C0F1", 3, 2, false, FrameStatus::Complete},
      {"another slave", "02030200013D84", 3, 5, false, FrameStatus::Complete},
      {"short batch", "0103020001", 3, 5, false, FrameStatus::Incomplete},
      {"data shorter than the rule reads", kProbeReply, 3, 7, false, FrameStatus::Complete},
      {"other function", "01050009FF005C38", 3, 2, false, FrameStatus::Complete},
      {"coil echo", "01050009FF005C38", 5, 2, true, FrameStatus::Complete},
      {"two replies in one batch: the first counts",
       "01030200017984"
       "01030200017984",
       3, 5, true, FrameStatus::Complete},
      {"garbage before the reply", "0001030200017984", 3, 5, false, FrameStatus::BadCrc},
      {"one byte", "01", 3, 2, false, FrameStatus::Incomplete},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Reply reply(Hex(c.bytes), link.SlaveId);
    EXPECT_EQ(reply.status(), c.status);
    EXPECT_EQ(reply.Is(c.function, c.decoded), c.accepted);
    EXPECT_EQ(reply.Is(c.function, c.decoded), c.accepted);  // asking again changes nothing
  }
}

TEST(ReplyAcceptance, DecodesWordsAndPairs) {
  Module1 link;
  link.SlaveId = 1;
  // 40005/40006 = 34464 / 1 (pitch 1000.00): read of 2 registers.
  const QByteArray body = Hex("01030486A00001");
  QByteArray frame = body;
  link.CalcCrc16(frame);
  frame.append(static_cast<char>(link.CrcLo)).append(static_cast<char>(link.CrcHi));
  const Reply reply(frame, link.SlaveId);
  ASSERT_TRUE(reply.Is(3, 7));
  EXPECT_EQ(reply.Word(3), 34464);
  EXPECT_EQ(reply.Word(5), 1);
  EXPECT_EQ(reply.Pair(3), 100000u);
  // The slave is the one the batch was taken for: a reply taken for slave 2
  // is not slave 1's.
  EXPECT_FALSE(Reply(frame, 2).Is(3, 7));
}

TEST_F(Control, FiguresCountFramesBatchesAndResponseTime) {
  Open();
  control->setRThreshold(7);
  QObject::connect(control.get(), &CommControl::OnComm, [&] { control->Input(); });
  control->setOutput(Hex("01030010000185CF"));
  line->deliver(Hex(kProbeReply));
  control->NoteAccepted();
  control->setOutput(Hex("01030010000185CF"));
  line->deliver(Hex("01030200017985"));  // its CRC is wrong: the finder counts it
  const LinkFigures& f = control->Figures();
  EXPECT_EQ(f.framesSent, 2u);
  EXPECT_EQ(f.batchesReceived, 1u);
  EXPECT_EQ(f.accepted, 1u);
  EXPECT_EQ(f.rejectedCrc, 1u);
  EXPECT_GE(f.lastResponseMs, 0.0);
}

}  // namespace
}  // namespace k9t
