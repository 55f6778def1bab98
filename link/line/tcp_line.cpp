#include "link/line/tcp_line.h"

#include <QTcpSocket>
#include <QVariant>
#include <algorithm>

#include "link/protocol/crc16.h"
#include "link/protocol/function_codes.h"

namespace k9t {

TcpConnections::~TcpConnections() {
  for (QTcpSocket* s : kept_) delete s;
}

QTcpSocket* TcpConnections::take(const QString& host, quint16 port) {
  for (auto it = kept_.begin(); it != kept_.end(); ++it) {
    QTcpSocket* s = *it;
    if (s->peerName() != host || s->peerPort() != port) continue;
    kept_.erase(it);
    if (s->state() == QAbstractSocket::ConnectedState) return s;
    delete s;  // it went down while kept
    return nullptr;
  }
  return nullptr;
}

void TcpConnections::keep(QTcpSocket* socket) {
  if (QTcpSocket* older = take(socket->peerName(), socket->peerPort())) delete older;
  kept_.push_back(socket);
}

TcpLine::TcpLine(std::shared_ptr<TcpConnections> connections, QObject* parent)
    : SerialLine(parent), connections_(std::move(connections)) {
  attach(new QTcpSocket);
}

TcpLine::~TcpLine() {
  close();
  delete detach();
}

void TcpLine::attach(QTcpSocket* socket) {
  socket_ = socket;
  socket_->setParent(this);
  // A peer that sends faster than the link takes its bytes waits in the
  // system's buffers, not in ours: each read is a bounded piece.
  socket_->setReadBufferSize(kReadPiece);
  connect(socket_, &QTcpSocket::readyRead, this, &TcpLine::onReadyRead);
  connect(socket_, &QTcpSocket::errorOccurred, this, &TcpLine::onError);
  connect(socket_, &QTcpSocket::disconnected, this, [this] {
    if (opened_) drop(tr("对方关闭了连接"));
  });
}

QTcpSocket* TcpLine::detach() {
  QTcpSocket* socket = socket_;
  socket->disconnect(this);
  socket->setParent(nullptr);
  socket_ = nullptr;
  return socket;
}

bool TcpLine::open(const QString& device, const LineSettings& settings) {
  Q_UNUSED(settings);  // the baud rate is the device server's or the gateway's
  if (opened_) close();
  errorText_.clear();
  const std::optional<LineAddress> address = ParseLineAddress(device, &errorText_);
  if (!address) {
    if (errorText_.isEmpty()) errorText_ = tr("“%1”不是网络地址").arg(device);
    return false;
  }
  const bool sameTarget = address->host == address_.host && address->port == address_.port;
  if (!sameTarget) {
    socket_->abort();
    retrying_ = false;
  }
  name_ = device.trimmed();
  address_ = *address;
  if (socket_->state() == QAbstractSocket::UnconnectedState && connections_) {
    if (QTcpSocket* kept = connections_->take(address_.host, address_.port)) {
      delete detach();
      attach(kept);
    }
  }
  if (socket_->state() == QAbstractSocket::UnconnectedState) {
    socket_->connectToHost(address_.host, address_.port);
    if (!retrying_) socket_->waitForConnected(kConnectWaitMs);
  }
  switch (socket_->state()) {
    case QAbstractSocket::ConnectedState:
      opened_ = true;
      retrying_ = false;
      socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
      socket_->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
      reset();
      // Nothing a device server kept from whoever used it before.
      socket_->readAll();
      return true;
    case QAbstractSocket::UnconnectedState:
      errorText_ = connectError();
      return false;
    default:
      // Still trying: the attempt goes on, and a later open takes it.
      errorText_ =
          tr("无法连接 %1：主机没有应答，仍在尝试连接（请检查地址、网线和设备电源）").arg(name_);
      retrying_ = true;
      return false;
  }
}

QString TcpLine::connectError() const {
  switch (socket_->error()) {
    case QAbstractSocket::ConnectionRefusedError:
      return tr("无法连接 %1：连接被拒绝（主机在，但这个端口上没有服务：请检查端口号）").arg(name_);
    case QAbstractSocket::HostNotFoundError:
      return tr("无法连接 %1：找不到主机 %2（请检查主机名或 IP 地址）").arg(name_, address_.host);
    case QAbstractSocket::SocketTimeoutError:
      return tr("无法连接 %1：主机没有应答（连接超时）").arg(name_);
    case QAbstractSocket::NetworkError:
      return tr("无法连接 %1：网络不通（%2）").arg(name_, socket_->errorString());
    case QAbstractSocket::SocketAccessError:
      return tr("无法连接 %1：系统不允许这个连接（%2）").arg(name_, socket_->errorString());
    default:
      return tr("无法连接 %1：%2").arg(name_, socket_->errorString());
  }
}

void TcpLine::close() {
  const bool handOn =
      opened_ && connections_ && socket_->state() == QAbstractSocket::ConnectedState;
  opened_ = false;
  retrying_ = false;
  if (handOn) {
    connections_->keep(detach());
    attach(new QTcpSocket);
  } else {
    socket_->abort();
  }
}

bool TcpLine::isOpen() const {
  return opened_ && socket_->state() == QAbstractSocket::ConnectedState;
}

qint64 TcpLine::write(const QByteArray& bytes) {
  if (!isOpen()) return -1;
  const QByteArray wire = wrap(bytes);
  if (wire.isEmpty()) return -1;
  const qint64 taken = socket_->write(wire);
  // On the network now, not when the event loop next comes round.
  socket_->flush();
  return taken == wire.size() ? bytes.size() : -1;
}

void TcpLine::onReadyRead() {
  const QByteArray bytes = socket_->readAll();
  if (opened_ && !bytes.isEmpty()) unwrap(bytes);
}

void TcpLine::onError(QAbstractSocket::SocketError error) {
  if (!opened_) return;  // an attempt's failure: the next open tells it
  if (error == QAbstractSocket::RemoteHostClosedError) {
    drop(tr("对方关闭了连接"));
  } else {
    drop(socket_->errorString());
  }
}

void TcpLine::drop(const QString& why) {
  if (!opened_) return;
  opened_ = false;
  retrying_ = true;
  errorText_ = tr("%1 的连接已断开：%2").arg(name_, why);
  socket_->abort();
  emit lost(errorText_);
}

// --- Modbus TCP ---------------------------------------------------------

namespace {
// Kept with the connection, so that a screen's line goes on counting where
// the last one stopped: a late reply to the last screen's request can
// never pass for an answer to this one's.
constexpr char kNextTransaction[] = "k9tNextTransaction";
}  // namespace

void ModbusTcpLine::reset() {
  pending_.clear();
  buffer_.clear();
  const QVariant next = socket()->property(kNextTransaction);
  next_ = next.isValid() ? static_cast<quint16>(next.toUInt()) : quint16{1};
}

QByteArray ModbusTcpLine::wrap(const QByteArray& frame) {
  // Address, function, at least nothing more, CRC.
  if (frame.size() < 4) return {};
  const QByteArray pdu = frame.mid(1, frame.size() - 3);
  const quint16 transaction = next_++;
  socket()->setProperty(kNextTransaction, next_);
  const int length = static_cast<int>(pdu.size()) + 1;
  const char unit = address().unit >= 0 ? static_cast<char>(address().unit) : frame[0];
  QByteArray header;
  header.reserve(kMbapLength);
  header.append(static_cast<char>(transaction >> 8)).append(static_cast<char>(transaction & 0xFF));
  header.append('\0').append('\0');
  header.append(static_cast<char>(length >> 8)).append(static_cast<char>(length & 0xFF));
  header.append(unit);
  pending_.push_back({transaction, frame[0], unit});
  if (pending_.size() > kPendingBound) pending_.pop_front();
  writtenHeader_ = header;
  return header + pdu;
}

void ModbusTcpLine::unwrap(const QByteArray& bytes) {
  buffer_ += bytes;
  while (buffer_.size() >= kMbapLength) {
    const auto byte = [this](int i) { return static_cast<quint8>(buffer_[i]); };
    const quint16 transaction = static_cast<quint16>(byte(0) << 8 | byte(1));
    const int protocol = byte(2) << 8 | byte(3);
    const int length = byte(4) << 8 | byte(5);
    // The unit identifier and at least a function code; a PDU is at most 253 bytes.
    if (protocol != 0 || length < 2 || length > 254) {
      // The figures for the traffic monitor; the words the same each time,
      // so that a peer that does it at every reconnect is one cause.
      emit notice(tr("%1 发来的报文头不是 Modbus TCP 的：协议标识 %2，长度 %3")
                      .arg(name())
                      .arg(protocol)
                      .arg(length));
      drop(tr("对方发来的不是 Modbus TCP 报文（地址是否指向串口服务器？串口服务器请用 tcp://）"));
      return;
    }
    if (buffer_.size() < 6 + length) return;
    const QByteArray header = buffer_.left(kMbapLength);
    const QByteArray pdu = buffer_.mid(kMbapLength, length - 1);
    buffer_.remove(0, 6 + length);
    const auto match = std::find_if(pending_.begin(), pending_.end(),
                                    [&](const Pending& p) { return p.transaction == transaction; });
    if (match == pending_.end()) continue;  // answers nothing still waiting
    if (header[6] != match->unit) {
      // Another device's answer: the request still waits for its own.
      emit notice(tr("Modbus TCP 网关 %1 的应答来自单元 %2，而请求发给单元 %3：不予采用")
                      .arg(name())
                      .arg(static_cast<quint8>(header[6]))
                      .arg(static_cast<quint8>(match->unit)));
      continue;
    }
    QByteArray frame = match->address + pdu;
    pending_.erase(match);
    const auto function = static_cast<quint8>(pdu[0]);
    const int code = pdu.size() >= 2 ? static_cast<quint8>(pdu[1]) : 0;
    if ((function & modbus::kExceptionBit) && (code == 0x0A || code == 0x0B)) {
      emit notice(
          code == 0x0A
              ? tr("Modbus TCP 网关 %1 报告：网关路径不可用（0A），请求没有送到控制器").arg(name())
              : tr("Modbus TCP 网关 %1 报告：网关目标设备无响应（0B），"
                   "控制器没有应答，请检查网关与控制器之间的接线、设备ID号和波特率")
                    .arg(name()));
      continue;
    }
    const Crc16 crc = CalcCrc16({reinterpret_cast<const std::uint8_t*>(frame.constData()),
                                 static_cast<std::size_t>(frame.size())});
    frame.append(static_cast<char>(crc.lo)).append(static_cast<char>(crc.hi));
    receivedHeader_ = header;
    emit received(frame);
  }
}

}  // namespace k9t
