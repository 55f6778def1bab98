// The virtual controller's serving loop: bytes from the pty are framed and
// relayed to libmodbus, which checks and answers them against the model's
// registers; replies pass the fault plan on their way back to the pty.
#pragma once

#include <modbus.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <string>

#include "sim/faults.h"
#include "sim/model.h"
#include "sim/options.h"

namespace k9t::sim {

class Server {
 public:
  using Clock = std::chrono::steady_clock;

  Server(const Options& options, int ptyMaster, Model& model);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  bool Init(std::string* error);
  // Answers only while the terminal `fd` is set to `baud`, as a controller
  // hears nothing but noise at another rate. Off unless called.
  void AnswerOnlyAt(int fd, int baud) {
    speedFd_ = fd;
    baud_ = baud;
  }
  // Serves until SIGINT or SIGTERM; SIGHUP power-cycles the model.
  void Run();

  // The serving steps without the pty's poll loop, for the fuzz target:
  // bytes as they arrive from the line, then the replies due by `now`.
  void Receive(const Bytes& bytes, Clock::time_point now);
  void Flush(Clock::time_point now) { FlushOutput(now); }
  // Power off and on (SIGHUP), and the faults on or off (SIGUSR1/SIGUSR2),
  // for a loop other than Run's.
  void PowerCycle();
  void SwitchFaults(bool on) { faultsOn_ = on; }
  // The dump file (--dump) is written at once, then follows the machine
  // while it moves.
  void DumpIfChanged(Clock::time_point now);
  // Requests whose first byte came while a reply was on the wire (wire
  // timing only): on a two-wire line both would be lost.
  long collisions() const { return collisions_; }
  // Requests lost because the queue (a queue fault) was full.
  long queueOverflows() const { return queueOverflows_; }

 private:
  struct Pending {
    Clock::time_point due;
    Bytes bytes;
  };
  // A request heard while the controller works on another (queue faults).
  struct Waiting {
    Bytes frame;
    Clock::time_point heard;
  };

  void AdvanceModel(Clock::time_point now);
  void ReadPty(Clock::time_point now);
  void Arrived(const std::uint8_t* bytes, std::size_t n, Clock::time_point now);
  bool Transmitting(Clock::time_point now) const;
  void ProcessInput(Clock::time_point now);
  bool Serve(const Bytes& frame, Clock::time_point now, Clock::time_point start);
  void Wait(const Bytes& frame, Clock::time_point heard);
  void ServeWaiting(Clock::time_point now);
  // When the first waiting request is taken up.
  Clock::time_point NextStart() const { return std::max(busyUntil_, waiting_.front().heard); }
  void ApplyWrites(const std::uint8_t* req, int length);
  void SyncMapping();
  void Queue(const std::vector<Chunk>& chunks, Clock::time_point start);
  // The adapter's echo of a request heard (echo faults): its bytes back at
  // once, or each as it is heard with wire timing.
  void Echo(const Bytes& frame, Clock::time_point lastHeard, Clock::time_point now);
  void FlushOutput(Clock::time_point now);
  void Dump(Clock::time_point now);
  void Log(const std::string& what, const Bytes& bytes) const;
  int PollTimeoutMs(Clock::time_point now) const;

  const Options& options_;
  int master_;
  Model& model_;
  FaultPlan plan_;
  modbus_t* ctx_ = nullptr;
  modbus_mapping_t* mapping_ = nullptr;
  int relay_ = -1;   // our end of the socket pair
  int libEnd_ = -1;  // libmodbus's end
  Bytes rx_;
  Clock::time_point lastRx_{};
  // Wire timing: the time of one byte, when the request in rx_ began to
  // arrive and how many of its bytes were served, and when the last byte
  // sent leaves the wire.
  Clock::duration byteTime_{0};
  Clock::time_point rxStart_{};
  std::size_t rxServed_ = 0;
  Clock::time_point txEnd_{};
  long collisions_ = 0;
  bool faultsOn_ = true;  // --fault-switch: off until SIGUSR1
  std::deque<Pending> out_;
  // The adapter's echoes still to go out; they are no reply of the
  // controller's and never collide with one.
  std::deque<Pending> echoOut_;
  long heard_ = 0;  // requests framed, for the echo faults' nth= and every=
  // Queue faults: the requests waiting in order, and when the controller is
  // done with the one it works on.
  std::deque<Waiting> waiting_;
  Clock::time_point busyUntil_{};
  long queueOverflows_ = 0;
  Clock::time_point lastAdvance_{};
  std::chrono::microseconds carry_{0};
  int speedFd_ = -1;
  int baud_ = 0;
  long served_ = 0;  // requests for this slave that libmodbus accepted
  Registers dumped_{};
  bool dumpedOnce_ = false;
  Clock::time_point lastDump_{};
};

// Installs the SIGINT/SIGTERM/SIGHUP handlers the loop waits on.
bool InstallSignalHandlers(std::string* error);
// The descriptor each signal's number is written to, for a loop to poll.
int SignalFd();

}  // namespace k9t::sim
