// A controller behind a network line, on the loopback address, played by
// the test in its own event loop: the virtual controller's machine model
// and responder behind a serial device server (RTU over TCP, the bytes as on
// the wire) or a Modbus TCP gateway, with the faults a slow or hostile one
// has: answers a while late, answers from another unit, garbage, a flood.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>
#include <vector>

#include "sim/model.h"
#include "sim/responder.h"

namespace k9t::testing {

struct NetworkFaults {
  int delayMs = 0;                 // every answer this late
  int unitShift = 0;               // Modbus TCP: answers carry unit + this
  bool garbage = false;            // bytes that are no frame of either kind, at every request
  bool closeAfterGarbage = false;  // and the connection ended after them
};

class NetworkController {
 public:
  enum class Protocol { Rtu, ModbusTcp };
  using Faults = NetworkFaults;

  explicit NetworkController(Protocol protocol, Faults faults = {}, int slave = 1)
      : protocol_(protocol), faults_(faults) {
    sim::ModelConfig config;
    config.slave = slave;
    model_ = std::make_unique<sim::Model>(std::move(config));
    responder_ = std::make_unique<sim::Responder>(*model_);
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* s = server_.nextPendingConnection()) {
        ++connections_;
        clients_.push_back(s);
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { take(s); });
      }
    });
  }

  QString Address(const QString& rest = {}) const {
    return QStringLiteral("%1://127.0.0.1:%2%3")
        .arg(protocol_ == Protocol::Rtu ? "tcp" : "mbtcp")
        .arg(server_.serverPort())
        .arg(rest);
  }
  int requests() const { return requests_; }
  int connections() const { return connections_; }
  sim::Model& model() { return *model_; }
  // The request frames heard, RTU (a Modbus TCP one as its RTU frame).
  const std::vector<QByteArray>& heard() const { return heard_; }

 private:
  void take(QTcpSocket* s) {
    buffer_ += s->readAll();
    for (;;) {
      QByteArray rtu, header;
      if (protocol_ == Protocol::Rtu) {
        const auto* data = reinterpret_cast<const std::uint8_t*>(buffer_.constData());
        const std::size_t n = sim::RequestLength({data, std::size_t(buffer_.size())});
        if (n == 0 || qsizetype(n) > buffer_.size()) return;
        rtu = buffer_.left(qsizetype(n));
        buffer_.remove(0, qsizetype(n));
      } else {
        if (buffer_.size() < 7) return;
        const int length = (quint8(buffer_[4]) << 8) | quint8(buffer_[5]);
        if (buffer_.size() < 6 + length) return;
        header = buffer_.left(7);
        rtu = buffer_.mid(6, length);  // unit + PDU
        buffer_.remove(0, 6 + length);
        sim::Bytes frame(rtu.begin(), rtu.end());
        sim::AppendCrc(frame);
        rtu = QByteArray(reinterpret_cast<const char*>(frame.data()), qsizetype(frame.size()));
      }
      ++requests_;
      heard_.push_back(rtu);
      QByteArray reply;
      if (faults_.garbage) {
        reply = QByteArray::fromHex("ff00ff00deadbeef1234");
      } else {
        const sim::Bytes answer = responder_->Answer(
            {reinterpret_cast<const std::uint8_t*>(rtu.constData()), std::size_t(rtu.size())});
        if (answer.empty()) continue;
        reply = QByteArray(reinterpret_cast<const char*>(answer.data()), qsizetype(answer.size()));
        if (protocol_ == Protocol::ModbusTcp) {
          const QByteArray pdu = reply.mid(1, reply.size() - 3);
          QByteArray mbap = header.left(4);
          mbap.append(char((pdu.size() + 1) >> 8)).append(char((pdu.size() + 1) & 0xFF));
          mbap.append(char(quint8(header[6]) + faults_.unitShift));
          reply = mbap + pdu;
        }
      }
      send(s, reply);
    }
  }

  void send(QTcpSocket* s, const QByteArray& bytes) {
    QPointer<QTcpSocket> to(s);
    const bool close = faults_.garbage && faults_.closeAfterGarbage;
    const auto go = [to, bytes, close] {
      if (!to) return;
      to->write(bytes);
      to->flush();
      if (close) to->disconnectFromHost();
    };
    if (faults_.delayMs > 0)
      QTimer::singleShot(faults_.delayMs, s, go);
    else
      go();
  }

  Protocol protocol_;
  Faults faults_;
  std::unique_ptr<sim::Model> model_;
  std::unique_ptr<sim::Responder> responder_;
  QTcpServer server_;
  std::vector<QTcpSocket*> clients_;
  QByteArray buffer_;
  int requests_ = 0;
  int connections_ = 0;
  std::vector<QByteArray> heard_;
};

}  // namespace k9t::testing
