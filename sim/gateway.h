// k9t-sim as a Modbus TCP gateway in front of the controller: libmodbus
// serves the TCP side (it accepts the clients and takes each request's MBAP
// header apart, an independent check of the tool's frames); each request
// goes on to the controller's serving loop (server.h, with its fault plan)
// as the RTU frame a gateway sends on its serial side, and the reply comes
// back under the request's MBAP header. A request the controller leaves
// unanswered gets the gateway's exception 0B (target failed to respond)
// once the gateway's timeout has passed, as a real gateway answers.
#pragma once

#include <modbus.h>

#include <chrono>
#include <deque>
#include <string>
#include <vector>

#include "sim/model.h"
#include "sim/options.h"
#include "sim/server.h"

namespace k9t::sim {

class Gateway {
 public:
  using Clock = Server::Clock;

  Gateway(const Options& options, Model& model);
  ~Gateway();
  Gateway(const Gateway&) = delete;
  Gateway& operator=(const Gateway&) = delete;

  // Listens on the address of --modbus-tcp; false with the reason.
  bool Init(std::string* error);
  // The port listened on.
  int port() const { return port_; }
  // Serves until SIGINT or SIGTERM; SIGHUP power-cycles the controller.
  void Run();

 private:
  struct Waiting {
    int client;
    std::vector<std::uint8_t> request;  // as libmodbus received it, MBAP header first
    Clock::time_point due;              // when the gateway gives up on it
  };

  void Accept();
  void ReadClient(int fd, Clock::time_point now);
  void CloseClient(int fd);
  void TakeReplies(Clock::time_point now);
  void Answer(const Waiting& w, const Bytes& rtuReply);
  void GiveUp(Clock::time_point now);
  void Log(const std::string& what) const;

  const Options& options_;
  Model& model_;
  std::string host_;
  int port_ = 0;
  modbus_t* ctx_ = nullptr;
  int listen_ = -1;
  std::vector<int> clients_;
  // The controller's serving loop on one end of a socket pair, the
  // gateway's serial side on the other.
  int serial_[2] = {-1, -1};
  Server* server_ = nullptr;
  Bytes fromController_;
  std::deque<Waiting> waiting_;
};

}  // namespace k9t::sim
