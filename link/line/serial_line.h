// The byte line under a serial control: an interface with the real serial
// port behind it in the program and an in-memory line in tests.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <memory>

QT_BEGIN_NAMESPACE
class QSerialPort;
QT_END_NAMESPACE

namespace k9t {

// Framing the controller speaks: always no parity, 8 data bits, 1 stop bit.
struct LineSettings {
  qint32 baud = 9600;
  // Only to listen to another master: the line is never written and a
  // serial port's DTR and RTS are held off (an adapter that switches its
  // transmitter by RTS would otherwise drive the wire). A line that can
  // only reach a controller of its own (Modbus TCP, the built-in one)
  // refuses to open so.
  bool listenOnly = false;
};

// How the frames a line carries meet the controller's RS-485 wire, for the
// link's timing rules.
struct LineTiming {
  // Request and reply cross the wire at the baud rate, byte for byte as this
  // end sends and hears them (a serial port, or a device server that passes
  // the bytes on as they come): their wire time is owed before a repeat, and
  // the wire stays taken while a reply is unfinished.
  bool sharedWire = true;
  // This end is on the wire itself and keeps the 3.5 characters of silence
  // that end every frame. Over a network the server at the far end keeps them.
  bool keepsGaps = true;
  // The bytes cross this end's wire at the baud rate set, so that no answer
  // can come before the request and the answer have crossed it: a serial
  // port. Not a pseudo-terminal, which carries bytes as fast as they come
  // whatever rate is set, nor a device server, whose rate may be another.
  bool atBaud = true;
};

class AdapterEcho;

class SerialLine : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  ~SerialLine() override = default;

  // Opens the device. On failure returns false and errorText() says why in
  // the operator's language, naming the device.
  virtual bool open(const QString& device, const LineSettings& settings) = 0;
  virtual void close() = 0;
  virtual bool isOpen() const = 0;
  // Bytes the line took for sending; -1 when it refused them.
  virtual qint64 write(const QByteArray& bytes) = 0;
  virtual QString errorText() const = 0;
  // The clock the link times its exchanges by, in nanoseconds: monotonic,
  // from an arbitrary origin.
  virtual qint64 nowNs() const;
  virtual LineTiming timing() const { return {}; }
  // The header the line put before the last frame it wrote, and the one it
  // took off the bytes it delivered last (Modbus TCP's MBAP header), for
  // the traffic monitor; empty on lines that carry the frames as they are.
  virtual QByteArray writtenHeader() const { return {}; }
  virtual QByteArray receivedHeader() const { return {}; }
  // What the program's lines know of the adapter's echo (adapter_echo.h),
  // shared by them; null for a line on its own.
  virtual AdapterEcho* adapterEcho() const { return nullptr; }

 signals:
  // Bytes as the line delivers them, in arbitrary pieces.
  void received(const QByteArray& bytes);
  // The open line went away (USB adapter pulled, device gone). The line is
  // closed when this is emitted.
  void lost(const QString& message);
  // Something the operator should know about the line that is no frame of
  // the controller's (a gateway that could not reach it), in words.
  void notice(const QString& message);
};

// Low latency for a USB serial adapter. An FTDI adapter holds what it
// received for up to its latency timer (16 ms by default) before handing it
// on: at 115200 baud most of every exchange. On Linux the port is asked for
// ASYNC_LOW_LATENCY when it opens (the FTDI driver then sets the timer to
// 1 ms); a driver that refuses (a pseudo-terminal, most built-in ports) is
// no error. The timer is then read back from sysfs, when the adapter has one.
struct LowLatency {
  bool granted = false;  // the driver took the request
  int timerMs = -1;      // the adapter's latency timer; -1: it has none (or not Linux)
  QString timerPath;     // the sysfs file it was read from
};
// Asks the driver of the open port `fd`, device `device`, and reads the
// timer under `sysfs` (the root of sysfs: "/sys"). Does nothing off Linux.
LowLatency AskLowLatency(qintptr fd, const QString& device,
                         const QString& sysfs = QStringLiteral("/sys"));
// What the status strip says when the timer reads above 1 ms, with the
// command that sets it; empty otherwise.
QString LatencyNotice(const QString& device, const LowLatency& latency);

// The adapter behind a serial device, as Linux's sysfs shows it: a USB
// adapter (with its driver and, for FTDI's, its latency timer), a port of
// the machine's own, or a pseudo-terminal, which sysfs does not list. The
// device's own name counts (a link such as /dev/serial/by-id/... names
// ttyUSB0). `sysfs` is the root of sysfs ("/sys"); a test points it at a
// tree of its own.
struct UsbAdapter {
  enum class Kind {
    Unknown,         // not Linux: there is no sysfs to look in
    Missing,         // no such device
    PseudoTerminal,  // no adapter at all
    NotUsb,          // a port of the machine's own, or a device of no bus sysfs names
    Usb,
  };
  Kind kind = Kind::Unknown;
  QString name;    // the device's own name: ttyUSB0
  QString driver;  // ftdi_sio, cp210x, ch341-uart, cdc_acm ...; empty when sysfs names none
  int timerMs = -1;  // the latency timer; -1: the adapter has none
  QString timerPath;
};
UsbAdapter ReadUsbAdapter(const QString& device, const QString& sysfs = QStringLiteral("/sys"));

// The line over QSerialPort.
class SerialPortLine : public SerialLine {
  Q_OBJECT
 public:
  explicit SerialPortLine(QObject* parent = nullptr);
  ~SerialPortLine() override;

  bool open(const QString& device, const LineSettings& settings) override;
  void close() override;
  bool isOpen() const override;
  qint64 write(const QByteArray& bytes) override;
  QString errorText() const override { return errorText_; }
  LineTiming timing() const override {
    LineTiming t;
    t.atBaud = !pseudoTerminal_;
    return t;
  }
  // The system's handle of the open port (a descriptor on Linux), -1 when
  // closed: for the benchmark's look at bytes waiting unread.
  qintptr handle() const;
  // What the open asked of the driver and read back (see LowLatency), and
  // the notice for it; sysfs elsewhere than /sys, for tests.
  const LowLatency& lowLatency() const { return lowLatency_; }
  QString latencyNotice() const { return LatencyNotice(device_, lowLatency_); }
  void setSysfsRoot(const QString& root) { sysfs_ = root; }

 private:
  void onReadyRead();
  void onError(int error);

  QSerialPort* port_;
  QString device_;
  QString errorText_;
  QString sysfs_ = QStringLiteral("/sys");
  LowLatency lowLatency_;
  bool pseudoTerminal_ = false;
  bool listenOnly_ = false;
};

// Whether the open descriptor `fd` is a pseudo-terminal (Linux; false
// elsewhere, where the link learns it from answers quicker than the wire).
bool IsPseudoTerminal(qintptr fd);

// Port naming. A number n is the port COMn on Windows. Elsewhere the
// environment variable K9T_PORT_<n> names the device when set (how a USB
// adapter or the virtual controller is reached as port n); otherwise port n
// is /dev/ttyUSB<n-1>, the usual name of the n-th USB serial adapter on
// Linux. A text that does not start with a digit is a device name ("ttyS0",
// "COM3") or a path ("/dev/ttyACM0") and is used as it stands.
// `name`, when not empty, is the device name typed in place of a number.
// Port 0 and negative numbers name no device (empty) on either system.
// `scheme` is this system's; tests pass the other one.
enum class PortScheme { Windows, Posix };
#ifdef Q_OS_WIN
inline constexpr PortScheme kHostPortScheme = PortScheme::Windows;
#else
inline constexpr PortScheme kHostPortScheme = PortScheme::Posix;
#endif
QString PortDevice(int number, const QString& name, const QProcessEnvironment& env,
                   PortScheme scheme = kHostPortScheme);

// The operator's words for a serial port error (QSerialPort::SerialPortError).
QString DescribePortError(int error);

// Why `device` could not be opened: the error in words and the system's
// text. A device the user has no read and write access to (`accessDenied`)
// gets how to fix that on Linux: membership of the device's group
// (`group`, usually dialout).
QString DescribeOpenError(const QString& device, int error, const QString& systemText,
                          bool accessDenied, const QString& group);
// Whether the user lacks read or write access to an existing device file;
// `group` is then the file's group. Always false where there are no such
// files (Windows).
bool AccessDenied(const QString& device, QString* group);

}  // namespace k9t
