/*
 * Puts one serial line interface in front of four ways of carrying bytes. An open reads the kind
 * from the port text, builds the matching line behind when the kind differs from the last one, and
 * passes the call on; reads, writes and timing then go to that line, and its signals come out as
 * this one's. The factory hands its lines one shared block, so connections, the built-in machine
 * and the echo knowledge outlast a single line.
 */
#include "lines/lines.h"

#include <QCoreApplication>

#include "lines/sim_line.h"
#include "link/line/line_address.h"
#include "link/line/tcp_line.h"

namespace k9t {

std::shared_ptr<VirtualController> VirtualControllerSlot::get() {
  // The callback keeps this slot's address, so the slot must stay in place for as long as the
  // controller may report.
  if (!controller_) {
    // Through the slot, so that a teller set later is the one told.
    controller_ = std::make_shared<VirtualController>(statePath_, [this](const QString& why) {
      if (trouble_) trouble_(why);
    });
  }
  return controller_;
}

SharedLines::SharedLines(QString statePath)
    : builtin(std::move(statePath)), connections(std::make_shared<TcpConnections>()) {
  // The command line's way to choose it; the window's setting, when one
  // was chosen, goes over it.
  if (const auto choice = EchoChoiceOf(qEnvironmentVariable("K9T_ADAPTER_ECHO")))
    echo.setChoice(*choice);
}

AnyLine::AnyLine(std::shared_ptr<SharedLines> shared, QObject* parent)
    : SerialLine(parent), shared_(std::move(shared)) {}

// The line behind is destroyed before shared_, being declared after it, so the slot is still there
// when a built-in line lets go.
AnyLine::~AnyLine() {
  close();
}

// The listen-only flag is stored before the refusals, so after a refused open write() still sends
// nothing.
bool AnyLine::open(const QString& device, const LineSettings& settings) {
  const LineKind kind = KindOfPortText(device);
  listenOnly_ = settings.listenOnly;
  refused_.clear();
  if (listenOnly_ && kind == LineKind::ModbusTcp) {
    refused_ = QCoreApplication::translate(
        "k9t::SerialLine",
        "%1 是 Modbus TCP：这种连接只看得到本工具自己的请求和应答，听不到线路上别的主站。"
        "要监听，请用透明传输的串口服务器（tcp://主机:端口）或本机串口。")
                   .arg(device);
    return false;
  }
  if (listenOnly_ && kind == LineKind::Builtin) {
    refused_ = QCoreApplication::translate(
        "k9t::SerialLine", "内置的虚拟控制器不在任何线路上，没有别的主站可以监听。请选择串口或 tcp:// 地址。");
    return false;
  }
  // A reopen of the same kind keeps the object and its three connections. kind_ starts at -1,
  // which matches no kind.
  if (!line_ || kind_ != static_cast<int>(kind)) {
    line_.reset();
    switch (kind) {
      case LineKind::Serial:
        line_ = std::make_unique<SerialPortLine>();
        break;
      case LineKind::RtuOverTcp:
        line_ = std::make_unique<TcpLine>(shared_->connections);
        break;
      case LineKind::ModbusTcp:
        line_ = std::make_unique<ModbusTcpLine>(shared_->connections);
        break;
      case LineKind::Builtin:
        line_ = std::make_unique<SimLine>(shared_->builtin.get());
        break;
    }
    kind_ = static_cast<int>(kind);
    connect(line_.get(), &SerialLine::received, this, &SerialLine::received);
    connect(line_.get(), &SerialLine::lost, this, &SerialLine::lost);
    connect(line_.get(), &SerialLine::notice, this, &SerialLine::notice);
  }
  return line_->open(device, settings);
}

void AnyLine::close() {
  if (line_) line_->close();
}

bool AnyLine::isOpen() const {
  return line_ && line_->isOpen();
}

qint64 AnyLine::write(const QByteArray& bytes) {
  if (listenOnly_) return -1;  // nothing, ever, while listening
  return line_ ? line_->write(bytes) : -1;
}

QString AnyLine::errorText() const {
  if (!refused_.isEmpty()) return refused_;
  return line_ ? line_->errorText() : QString();
}

qint64 AnyLine::nowNs() const {
  // Callers compare these times with the line's own, so both must come from one clock.
  return line_ ? line_->nowNs() : SerialLine::nowNs();
}

LineTiming AnyLine::timing() const {
  return line_ ? line_->timing() : LineTiming{};
}

QByteArray AnyLine::writtenHeader() const {
  return line_ ? line_->writtenHeader() : QByteArray();
}

QByteArray AnyLine::receivedHeader() const {
  return line_ ? line_->receivedHeader() : QByteArray();
}

Lines::Lines() : Lines(VirtualController::DefaultStatePath()) {}

Lines::Lines(QString statePath) : shared_(std::make_shared<SharedLines>(std::move(statePath))) {}

std::unique_ptr<SerialLine> Lines::New() const {
  return std::make_unique<AnyLine>(shared_);
}

}  // namespace k9t
