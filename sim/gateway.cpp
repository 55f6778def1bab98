/*
 * Relays requests from Modbus TCP clients to the simulated controller as RTU frames and carries
 * its replies back. Run polls the signals, the listener and the clients; ReadClient turns a
 * request into an RTU frame, queues it in waiting_ and hands it to the server, whose output
 * arrives on the other end of a socket pair. TakeReplies cuts that stream into replies and answers
 * the front of waiting_, so the queue must stay in the order in which the controller got the
 * requests. GiveUp removes requests from the front once their time is up. Init must succeed before
 * Run.
 */
#include "sim/gateway.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "sim/frames.h"

namespace k9t::sim {
namespace {

constexpr int kHeader = 7;  // MBAP: transaction, protocol, length, unit

std::string Host(const std::string& address) {
  const std::size_t colon = address.rfind(':');
  return colon == std::string::npos ? "127.0.0.1" : address.substr(0, colon);
}

int Port(const std::string& address) {
  const std::size_t colon = address.rfind(':');
  return std::stoi(address.substr(colon == std::string::npos ? 0 : colon + 1));
}

}  // namespace

Gateway::Gateway(const Options& options, Model& model)
    : options_(options),
      model_(model),
      host_(Host(options.modbusTcp)),
      port_(Port(options.modbusTcp)) {}

// Also copes with an Init that stopped half way: the pointers start as null and the descriptors as
// -1. The server goes before the socket pair it works on is closed.
Gateway::~Gateway() {
  for (int fd : clients_) ::close(fd);
  delete server_;
  if (listen_ >= 0) ::close(listen_);
  if (ctx_) modbus_free(ctx_);
  for (int fd : serial_)
    if (fd >= 0) ::close(fd);
}

bool Gateway::Init(std::string* error) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, serial_) != 0) {
    *error = std::string("socketpair: ") + std::strerror(errno);
    return false;
  }
  server_ = new Server(options_, serial_[0], model_);
  if (!server_->Init(error)) return false;
  ctx_ = modbus_new_tcp(host_.c_str(), port_);
  if (!ctx_) {
    *error = std::string("libmodbus: ") + modbus_strerror(errno);
    return false;
  }
  listen_ = modbus_tcp_listen(ctx_, 4);
  if (listen_ < 0) {
    *error =
        "cannot listen on " + host_ + ":" + std::to_string(port_) + ": " + modbus_strerror(errno);
    return false;
  }
  // A request's bytes are all there when poll says so; the timeouts only
  // bound a receive that should never wait.
  modbus_set_indication_timeout(ctx_, 0, 200000);
  modbus_set_response_timeout(ctx_, 0, 1000);
  return true;
}

void Gateway::Log(const std::string& what) const {
  if (options_.verbose) std::fprintf(stderr, "k9t-sim: gateway: %s\n", what.c_str());
}

void Gateway::Accept() {
  int fd = listen_;
  // Accepting also leaves the context on the new client's socket, which is why ReadClient and
  // GiveUp each set the socket before they use the context.
  const int client = modbus_tcp_accept(ctx_, &fd);
  if (client < 0) return;
  clients_.push_back(client);
  Log("client connected");
}

// The system may give the closed descriptor's number to the next client, so waiting requests must
// drop it or that client would get replies meant for this one. Their entries stay, because replies
// are matched by position.
void Gateway::CloseClient(int fd) {
  ::close(fd);
  clients_.erase(std::remove(clients_.begin(), clients_.end(), fd), clients_.end());
  // Its requests need no answer any more; the controller's replies to them
  // are still taken in their turn.
  for (Waiting& w : waiting_)
    if (w.client == fd) w.client = -1;
  Log("client gone");
}

void Gateway::ReadClient(int fd, Clock::time_point now) {
  modbus_set_socket(ctx_, fd);
  std::vector<std::uint8_t> request(MODBUS_TCP_MAX_ADU_LENGTH);
  const int length = modbus_receive(ctx_, request.data());
  if (length <= 0) {
    // Closed by the client (0 with ECONNRESET), or not Modbus TCP at all.
    if (length < 0) Log(std::string("receive: ") + modbus_strerror(errno));
    CloseClient(fd);
    return;
  }
  request.resize(static_cast<std::size_t>(length));
  // On to the controller as the RTU frame: the unit identifier as its
  // address, the PDU, a CRC of the gateway's own.
  Bytes frame(request.begin() + kHeader - 1, request.end());
  AppendCrc(frame);
  // Each entry gets the same timeout and joins at the back, so the front is the first to fall due.
  waiting_.push_back(
      {fd, std::move(request), now + std::chrono::milliseconds(options_.gatewayTimeoutMs)});
  server_->Receive(frame, now);
}

void Gateway::Answer(const Waiting& w, const Bytes& rtuReply) {
  if (w.client < 0) return;
  // The request's transaction identifier and unit, the controller's PDU.
  const std::size_t pdu = rtuReply.size() - 3;
  // The header's length field counts the unit and the PDU. A 9-byte RTU reply with two registers
  // has a PDU of 6, so the field says 7 and 13 bytes go out.
  Bytes out(w.request.begin(), w.request.begin() + kHeader);
  out[4] = static_cast<std::uint8_t>((pdu + 1) >> 8);
  out[5] = static_cast<std::uint8_t>((pdu + 1) & 0xFF);
  out.insert(out.end(), rtuReply.begin() + 1, rtuReply.end() - 2);
  // Without MSG_NOSIGNAL, writing to a client that has hung up would raise SIGPIPE.
  if (::send(w.client, out.data(), out.size(), MSG_NOSIGNAL) < 0) Log("send failed");
}

void Gateway::TakeReplies(Clock::time_point now) {
  server_->Receive({}, now);
  server_->Flush(now);
  std::uint8_t buf[512];
  for (ssize_t n; (n = ::recv(serial_[1], buf, sizeof buf, MSG_DONTWAIT)) > 0;)
    fromController_.insert(fromController_.end(), buf, buf + n);
  while (!fromController_.empty()) {
    const std::size_t length = ReplyLength(fromController_);
    // A reply still incomplete stays in fromController_ for a later pass.
    if (length == 0 || fromController_.size() < length) return;
    const Bytes reply(fromController_.begin(), fromController_.begin() + length);
    fromController_.erase(fromController_.begin(), fromController_.begin() + length);
    if (!CrcValid(reply) || waiting_.empty()) {
      // Noise on the serial side: a gateway drops it, and the request waits
      // on for its timeout.
      fromController_.clear();
      Log("dropped a reply that was damaged or answered nothing");
      return;
    }
    Answer(waiting_.front(), reply);
    waiting_.pop_front();
  }
}

void Gateway::GiveUp(Clock::time_point now) {
  while (!waiting_.empty() && waiting_.front().due <= now) {
    const Waiting w = std::move(waiting_.front());
    waiting_.pop_front();
    if (w.client < 0) continue;
    modbus_set_socket(ctx_, w.client);
    // libmodbus takes the transaction identifier from the stored request, so the whole request is
    // kept until here.
    modbus_reply_exception(ctx_, w.request.data(), MODBUS_EXCEPTION_GATEWAY_TARGET);
    Log("no answer from the controller: exception 0B");
  }
}

void Gateway::Run() {
  bool quit = false;
  while (!quit) {
    std::vector<pollfd> fds{{SignalFd(), POLLIN, 0}, {listen_, POLLIN, 0}};
    // Clients start at index 2, after the signals and the listener. The list is a snapshot, so
    // ReadClient may remove a client from clients_ while the loop below runs.
    for (int fd : clients_) fds.push_back({fd, POLLIN, 0});
    ::poll(fds.data(), fds.size(), 5);
    const Clock::time_point now = Clock::now();
    if (fds[0].revents & POLLIN) {
      unsigned char sig = 0;
      while (::read(SignalFd(), &sig, 1) == 1) {
        if (sig == SIGHUP) {
          server_->PowerCycle();
          // Requests from before the power cut get no answer at all, not even the gateway's
          // exception.
          waiting_.clear();
          fromController_.clear();
        } else if (sig == SIGUSR1 || sig == SIGUSR2) {
          server_->SwitchFaults(sig == SIGUSR1);
        } else {
          quit = true;
        }
      }
    }
    if (quit) break;
    if (fds[1].revents & POLLIN) Accept();
    for (std::size_t i = 2; i < fds.size(); ++i)
      if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) ReadClient(fds[i].fd, now);
    // Replies are taken before GiveUp looks at the clock, so one that has arrived by the deadline
    // pass still counts.
    TakeReplies(now);
    GiveUp(now);
    server_->DumpIfChanged(now);
  }
}

}  // namespace k9t::sim
