#include "link/line/serial_line.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSerialPort>
#include <chrono>


#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif
#ifdef Q_OS_LINUX
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <sys/sysmacros.h>
#endif

namespace k9t {

namespace {

// A name that exists and is no character device (a folder, a file, a FIFO,
// "..") is no serial port; one that does not exist is left for the port's
// open to report as missing.
bool IsSerialDevice(const QString& device) {
#ifdef Q_OS_UNIX
  // As the serial port finds it: a name that is no path is looked for in /dev.
  const bool path = device.startsWith(u'/') || device.startsWith(QLatin1String("./")) ||
                    device.startsWith(QLatin1String("../"));
  const QString location = path ? device : QStringLiteral("/dev/") + device;
  struct stat st {};
  return ::stat(QFile::encodeName(location).constData(), &st) != 0 || S_ISCHR(st.st_mode);
#else
  // COM3 and \\.\COM3 are left for the port's open; a path that names a
  // folder or a file of the file system is none.
  if (device.startsWith(QLatin1String("\\\\.\\"))) return true;
  if (!device.contains(u'/') && !device.contains(u'\\') && device != QLatin1String(".") &&
      device != QLatin1String(".."))
    return true;
  const QFileInfo info(device);
  return !info.isDir() && !info.isFile();
#endif
}

}  // namespace

bool IsPseudoTerminal(qintptr fd) {
#ifdef Q_OS_LINUX
  // The slaves of Unix 98 pseudo-terminals (/dev/pts/N) have majors 136 to
  // 143, the old BSD ones (ttyp0 ...) major 3.
  struct stat st {};
  if (fd < 0 || ::fstat(static_cast<int>(fd), &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  const unsigned m = major(st.st_rdev);
  return (m >= 136 && m <= 143) || m == 3;
#else
  Q_UNUSED(fd);
  return false;
#endif
}

qint64 SerialLine::nowNs() const {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

SerialPortLine::SerialPortLine(QObject* parent) : SerialLine(parent), port_(new QSerialPort(this)) {
  connect(port_, &QSerialPort::readyRead, this, &SerialPortLine::onReadyRead);
  connect(port_, &QSerialPort::errorOccurred, this,
          [this](QSerialPort::SerialPortError e) { onError(static_cast<int>(e)); });
}

SerialPortLine::~SerialPortLine() {
  close();
}

bool SerialPortLine::open(const QString& device, const LineSettings& settings) {
  close();
  device_ = device;
  errorText_.clear();
  port_->setPortName(device);
  if (!IsSerialDevice(device)) {
    errorText_ =
        QCoreApplication::translate("k9t::SerialLine", "无法打开串口 %1：不是串口设备").arg(device);
    return false;
  }
  listenOnly_ = settings.listenOnly;
  if (!port_->open(listenOnly_ ? QIODevice::ReadOnly : QIODevice::ReadWrite)) {
    QString group;
    const bool denied =
        port_->error() == QSerialPort::PermissionError && AccessDenied(device, &group);
    errorText_ = DescribeOpenError(device, port_->error(), port_->errorString(), denied, group);
    port_->clearError();
    return false;
  }
  const bool framed = port_->setBaudRate(settings.baud) && port_->setDataBits(QSerialPort::Data8) &&
                      port_->setParity(QSerialPort::NoParity) &&
                      port_->setStopBits(QSerialPort::OneStop) &&
                      port_->setFlowControl(QSerialPort::NoFlowControl);
  if (!framed) {
    errorText_ =
        QCoreApplication::translate("k9t::SerialLine", "串口 %1 不接受通信参数 %2,N,8,1：%3（%4）")
            .arg(device)
            .arg(settings.baud)
            .arg(DescribePortError(port_->error()), port_->errorString());
    port_->clearError();
    port_->close();
    return false;
  }
  if (listenOnly_) {
    // The system raises both as it opens the port: down again at once. A
    // pseudo-terminal has no such lines, which is no error here.
    port_->setDataTerminalReady(false);
    port_->setRequestToSend(false);
    port_->clearError();
  }
  port_->clear();  // nothing left over from whoever used the line before
  lowLatency_ = AskLowLatency(handle(), device, sysfs_);
  pseudoTerminal_ = IsPseudoTerminal(handle());
  return true;
}

void SerialPortLine::close() {
  if (port_->isOpen()) port_->close();
}

bool SerialPortLine::isOpen() const {
  return port_->isOpen();
}

qintptr SerialPortLine::handle() const {
  if (!port_->isOpen()) return -1;
  // A descriptor on POSIX systems, a HANDLE (a pointer) on Windows.
#ifdef Q_OS_WIN
  return reinterpret_cast<qintptr>(port_->handle());
#else
  return static_cast<qintptr>(port_->handle());
#endif
}

qint64 SerialPortLine::write(const QByteArray& bytes) {
  if (!port_->isOpen() || listenOnly_) return -1;
#ifdef Q_OS_UNIX
  // Straight to the descriptor (open without blocking) when nothing of an
  // earlier write waits in the port's buffer: one system call. The port's
  // own way (buffer, switch its write notifier on, wake the event loop,
  // write, switch the notifier off) took some 20 us more before the request
  // was on the line, and a round of the event loop after it.
  qint64 done = 0;
  bool full = port_->bytesToWrite() > 0;  // then these bytes go behind the waiting ones
  while (!full && done < bytes.size()) {
    const ssize_t n =
        ::write(port_->handle(), bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
    if (n > 0)
      done += n;
    else if (n < 0 && errno == EINTR)
      continue;
    else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
      full = true;
    else
      break;  // the device failed: the port's own write reports it
  }
  if (done == bytes.size()) return done;
  // The port keeps the rest and writes it as the driver takes it.
  const qint64 taken = port_->write(bytes.constData() + done, bytes.size() - done);
  // A failed device: the port's attempt now reports it (a pulled adapter is
  // a lost line). A full driver is no failure: it takes the rest later.
  if (!full) port_->flush();
  return taken < 0 ? (done > 0 ? done : -1) : done + taken;
#else
  const qint64 taken = port_->write(bytes);
  // QSerialPort only buffers the frame and writes it when the event loop next
  // runs its write notifier: a round of the loop later than the link stamps
  // it, longer when other events are waiting. Written now, without blocking,
  // the request is on the line when the stamp says so.
  port_->flush();
  return taken;
#endif
}

void SerialPortLine::onReadyRead() {
  const QByteArray bytes = port_->readAll();
  if (!bytes.isEmpty()) emit received(bytes);
}

void SerialPortLine::onError(int error) {
  // A pulled adapter shows as a resource error (sometimes a read error) and
  // reading stops for good: close, so that nothing spins on a dead device.
  if (!port_->isOpen()) return;
  if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError) return;
  errorText_ = QCoreApplication::translate("k9t::SerialLine", "串口 %1 已断开：%2（%3）")
                   .arg(device_, DescribePortError(error), port_->errorString());
  port_->clearError();
  port_->close();
  emit lost(errorText_);
}

#ifdef Q_OS_LINUX
namespace {

// The latency timer of the tty `name` under `sysfs`, or -1 when it has none.
int ReadLatencyTimer(const QString& sysfs, const QString& name, QString* path) {
  QFile timer(QStringLiteral("%1/class/tty/%2/device/latency_timer").arg(sysfs, name));
  // A regular file only: a made-up tree could hold a FIFO, which would block.
  if (!QFileInfo(timer.fileName()).isFile() || !timer.open(QIODevice::ReadOnly)) return -1;
  bool ok = false;
  const int ms = timer.read(16).trimmed().toInt(&ok);
  if (!ok || ms < 0) return -1;
  *path = timer.fileName();
  return ms;
}

// The device's own name, through any links to it.
QString OwnName(const QString& device) {
  const QString canonical = QFileInfo(device).canonicalFilePath();
  return QFileInfo(canonical.isEmpty() ? device : canonical).fileName();
}

}  // namespace
#endif

LowLatency AskLowLatency(qintptr fd, const QString& device, const QString& sysfs) {
  LowLatency out;
#ifdef Q_OS_LINUX
  serial_struct serial{};
  const int d = static_cast<int>(fd);
  if (d >= 0 && ::ioctl(d, TIOCGSERIAL, &serial) == 0) {
    serial.flags |= ASYNC_LOW_LATENCY;
    out.granted = ::ioctl(d, TIOCSSERIAL, &serial) == 0;
  }
  const QString name = OwnName(device);
  if (name.isEmpty()) return out;
  out.timerMs = ReadLatencyTimer(sysfs, name, &out.timerPath);
#else
  Q_UNUSED(fd);
  Q_UNUSED(device);
  Q_UNUSED(sysfs);
#endif
  return out;
}

UsbAdapter ReadUsbAdapter(const QString& device, const QString& sysfs) {
  UsbAdapter out;
#ifdef Q_OS_LINUX
  const QString canonical = QFileInfo(device).canonicalFilePath();
  if (canonical.isEmpty()) {
    out.kind = UsbAdapter::Kind::Missing;
    return out;
  }
  out.name = QFileInfo(canonical).fileName();
  // sysfs lists every tty of a device (a USB adapter, a port of the
  // machine's own) with a link to where it sits; pseudo-terminals have none.
  const QFileInfo link(QStringLiteral("%1/class/tty/%2/device").arg(sysfs, out.name));
  const QString at = link.canonicalFilePath();
  if (at.isEmpty()) {
    struct stat st {};
    const bool pty = ::stat(QFile::encodeName(canonical).constData(), &st) == 0 &&
                     S_ISCHR(st.st_mode) &&
                     ((major(st.st_rdev) >= 136 && major(st.st_rdev) <= 143) ||
                      major(st.st_rdev) == 3);
    out.kind = pty ? UsbAdapter::Kind::PseudoTerminal : UsbAdapter::Kind::NotUsb;
    return out;
  }
  // A USB device sits below a bus named usb1, usb2 ...
  bool usb = false;
  for (const QString& part : at.split(u'/'))
    if (part.size() > 3 && part.startsWith(QLatin1String("usb")) && part[3].isDigit()) usb = true;
  out.kind = usb ? UsbAdapter::Kind::Usb : UsbAdapter::Kind::NotUsb;
  out.driver = QFileInfo(QFileInfo(at + QStringLiteral("/driver")).canonicalFilePath()).fileName();
  if (usb) out.timerMs = ReadLatencyTimer(sysfs, out.name, &out.timerPath);
#else
  Q_UNUSED(device);
  Q_UNUSED(sysfs);
#endif
  return out;
}

QString LatencyNotice(const QString& device, const LowLatency& latency) {
  if (latency.timerMs <= 1) return QString();
  return QCoreApplication::translate(
             "k9t::SerialLine",
             "串口 %1 的 USB 转换器延迟计时器为 %2 ms，每个应答最多晚到 %2 ms。"
             "改为 1 ms：sudo sh -c 'echo 1 > %3'")
      .arg(device)
      .arg(latency.timerMs)
      .arg(latency.timerPath);
}

QString PortDevice(int number, const QString& name, const QProcessEnvironment& env,
                   PortScheme scheme) {
  if (!name.isEmpty()) return name;
  const QString overrideName = env.value(QStringLiteral("K9T_PORT_%1").arg(number));
  if (!overrideName.isEmpty()) return overrideName;
  if (number < 1) return QString();
  // QSerialPort reaches COM10 and above by this name as well.
  if (scheme == PortScheme::Windows) return QStringLiteral("COM%1").arg(number);
  return QStringLiteral("/dev/ttyUSB%1").arg(number - 1);
}

QString DescribePortError(int error) {
  switch (error) {
    case QSerialPort::DeviceNotFoundError:
      return QCoreApplication::translate("k9t::SerialLine", "设备不存在");
    case QSerialPort::PermissionError:
      return QCoreApplication::translate("k9t::SerialLine", "设备正被其他程序占用，或没有访问权限");
    case QSerialPort::OpenError:
      return QCoreApplication::translate("k9t::SerialLine", "设备已经打开");
    case QSerialPort::NotOpenError:
      return QCoreApplication::translate("k9t::SerialLine", "设备未打开");
    case QSerialPort::WriteError:
      return QCoreApplication::translate("k9t::SerialLine", "写入失败");
    case QSerialPort::ReadError:
      return QCoreApplication::translate("k9t::SerialLine", "读取失败，设备可能已被拔出");
    case QSerialPort::ResourceError:
      return QCoreApplication::translate("k9t::SerialLine", "设备已不可用，USB 转换器可能已被拔出");
    case QSerialPort::UnsupportedOperationError:
      return QCoreApplication::translate("k9t::SerialLine", "不是串口设备，或不支持这些参数");
    case QSerialPort::TimeoutError:
      return QCoreApplication::translate("k9t::SerialLine", "操作超时");
    default:
      return QCoreApplication::translate("k9t::SerialLine", "未知错误");
  }
}

QString DescribeOpenError(const QString& device, int error, const QString& systemText,
                          bool accessDenied, const QString& group) {
  if (!accessDenied)
    return QCoreApplication::translate("k9t::SerialLine", "无法打开串口 %1：%2（%3）")
        .arg(device, DescribePortError(error), systemText);
  const QString serialGroup =
      group.isEmpty() || group == QLatin1String("root") ? QStringLiteral("dialout") : group;
  return QCoreApplication::translate("k9t::SerialLine",
                                     "无法打开串口 %1：当前用户没有访问这个串口的权限（%2）。\n"
                                     "在 Linux 上，请把当前用户加入 %3 组：在终端中执行\n"
                                     "    sudo usermod -aG %3 $USER\n"
                                     "然后注销并重新登录（或重启电脑），再点击“设定”。")
      .arg(device, systemText, serialGroup);
}

bool AccessDenied(const QString& device, QString* group) {
#ifdef Q_OS_UNIX
  const QFileInfo file(device);
  if (!file.exists()) return false;
  if (::access(QFile::encodeName(file.absoluteFilePath()).constData(), R_OK | W_OK) == 0)
    return false;
  *group = file.group();
  return true;
#else
  Q_UNUSED(device);
  Q_UNUSED(group);
  return false;
#endif
}

}  // namespace k9t
