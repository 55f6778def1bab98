// Lines over TCP: the RTU frames byte for byte to a serial device server
// (an RS-485 to Ethernet converter), and Modbus TCP to a gateway that
// forwards to the controller. The link above speaks RTU to both.
//
// Opening connects: a refused connection or a host that is not found is
// told at once; a host that does not answer is waited for a moment, then
// the attempt goes on in the background and a later open takes the
// connection when it came. A connection that drops is reported as lost, as
// a pulled USB adapter is, and the link reopens it; those reopens never
// wait, so the window never freezes on a host that has gone.
#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <deque>
#include <memory>
#include <vector>

#include "link/line/line_address.h"
#include "link/line/serial_line.h"

QT_BEGIN_NAMESPACE
class QTcpSocket;
QT_END_NAMESPACE

namespace k9t {

// The connections of one program's network lines, kept open from one
// screen's line to the next as a serial port stays plugged in: a device
// server that takes one client at a time is never asked for a second, and
// nothing waits for a new connection at every change of screen.
class TcpConnections {
 public:
  TcpConnections() = default;
  TcpConnections(const TcpConnections&) = delete;
  TcpConnections& operator=(const TcpConnections&) = delete;
  ~TcpConnections();
  // The connection kept to host:port, still up, or null; it is the caller's.
  QTcpSocket* take(const QString& host, quint16 port);
  // Keeps a connection that is up for the next line to the same address.
  void keep(QTcpSocket* socket);

 private:
  std::vector<QTcpSocket*> kept_;
};

class TcpLine : public SerialLine {
  Q_OBJECT
 public:
  // How long the first open waits for a host that does not answer.
  static constexpr int kConnectWaitMs = 1500;
  // The most bytes taken from the connection at once.
  static constexpr qint64 kReadPiece = 64 * 1024;

  // `connections`: where the connection is taken from and handed back at
  // close; without, every open connects anew and close ends the connection.
  explicit TcpLine(std::shared_ptr<TcpConnections> connections = nullptr,
                   QObject* parent = nullptr);
  ~TcpLine() override;

  bool open(const QString& device, const LineSettings& settings) override;
  void close() override;
  bool isOpen() const override;
  qint64 write(const QByteArray& bytes) override;
  QString errorText() const override { return errorText_; }
  // The device server passes the bytes on as they come: the wire behind it
  // is the controller's, but its gaps are the server's to keep.
  LineTiming timing() const override { return {true, false, false}; }

 protected:
  // What goes on the connection for a frame the link wrote, and what the
  // link is given of the bytes that came: the frames as they stand here.
  virtual QByteArray wrap(const QByteArray& frame) { return frame; }
  virtual void unwrap(const QByteArray& bytes) { emit received(bytes); }
  // A new connection: nothing of the last one is pending.
  virtual void reset() {}
  // Closes a connection that cannot go on and reports it lost.
  void drop(const QString& why);
  const QString& name() const { return name_; }
  const LineAddress& address() const { return address_; }
  QTcpSocket* socket() const { return socket_; }

 private:
  void attach(QTcpSocket* socket);
  QTcpSocket* detach();
  void onReadyRead();
  void onError(QAbstractSocket::SocketError error);
  QString connectError() const;

  std::shared_ptr<TcpConnections> connections_;
  QTcpSocket* socket_ = nullptr;
  QString name_;  // the address as typed
  LineAddress address_;
  QString errorText_;
  bool opened_ = false;    // the link has the connection
  bool retrying_ = false;  // lost: reopens do not wait
};

// Modbus TCP: the RTU frame's PDU behind an MBAP header (a transaction
// identifier of its own for every request, protocol 0, the length, the unit
// identifier: the address given after the port, else the request's device
// ID), no CRC. A reply is matched to its request by the transaction
// identifier and the unit identifier, both the request's, and given to the
// link as the RTU frame the controller would have sent, address and CRC
// included; a reply that answers no request still waiting is dropped, and
// one that carries another unit is dropped and told (notice): it is some
// other device's answer, never this controller's.
//
// A gateway's own exceptions, 0A (no path to the controller) and 0B (the
// controller did not answer it), are no answer of the controller's: the
// request may not have reached it, or reached it and moved the machine with
// the answer lost. They are told in words (notice) and go no further, so
// that the link treats the request as unanswered: a stop is sent again, a
// command sent once is reported as not confirmed, never as refused.
class ModbusTcpLine : public TcpLine {
  Q_OBJECT
 public:
  // Requests remembered for their replies; at the bound the oldest goes.
  static constexpr std::size_t kPendingBound = 256;
  static constexpr int kMbapLength = 7;

  using TcpLine::TcpLine;
  // A gateway takes one request at a time on its RTU side and keeps its
  // timing: nothing of the wire is owed here.
  LineTiming timing() const override { return {false, false, false}; }
  QByteArray writtenHeader() const override { return writtenHeader_; }
  QByteArray receivedHeader() const override { return receivedHeader_; }

 protected:
  QByteArray wrap(const QByteArray& frame) override;
  void unwrap(const QByteArray& bytes) override;
  void reset() override;

 private:
  struct Pending {
    quint16 transaction;
    char address;  // the device ID the request went to
    char unit;     // the unit identifier its header carried
  };
  quint16 next_ = 1;
  std::deque<Pending> pending_;
  QByteArray buffer_;
  QByteArray writtenHeader_;
  QByteArray receivedHeader_;
};

}  // namespace k9t
