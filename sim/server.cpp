#include "sim/server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "sim/pty.h"

namespace k9t::sim {
namespace {

using namespace std::chrono_literals;

// A real RTU slave drops a frame when the line stays quiet in the middle of
// it; on a pty the gap is generous.
constexpr auto kFrameGap = 50ms;
constexpr auto kDumpPeriod = 50ms;
constexpr auto kStuckOutput = 1s;
// How many requests a queueing controller keeps while it works on one.
constexpr std::size_t kQueueLength = 64;

int g_signalPipe[2] = {-1, -1};

void OnSignal(int sig) {
  const int saved = errno;
  const auto byte = static_cast<unsigned char>(sig);
  [[maybe_unused]] ssize_t n = ::write(g_signalPipe[1], &byte, 1);
  errno = saved;
}

bool SetNonBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

Bytes ReadAvailable(int fd) {
  Bytes out;
  std::uint8_t buf[512];
  for (;;) {
    const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n > 0) {
      out.insert(out.end(), buf, buf + n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return out;
    }
  }
}

std::string Hex(const Bytes& bytes) {
  std::string out;
  char buf[4];
  for (std::uint8_t b : bytes) {
    std::snprintf(buf, sizeof buf, "%02X ", b);
    out += buf;
  }
  if (!out.empty()) out.pop_back();
  return out;
}

int Word(const std::uint8_t* p) {
  return (p[0] << 8) | p[1];
}

}  // namespace

bool InstallSignalHandlers(std::string* error) {
  if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    if (error) *error = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2}) ::sigaction(sig, &sa, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
  return true;
}

int SignalFd() {
  return g_signalPipe[0];
}

Server::Server(const Options& options, int ptyMaster, Model& model)
    : options_(options),
      master_(ptyMaster),
      model_(model),
      plan_(options.faults, options.seed),
      faultsOn_(!options.faultSwitch) {
  if (options_.wireTiming) {
    // 10 bits a byte: start, 8 data, stop.
    byteTime_ = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(10.0 / static_cast<double>(BaudNumber(options_.baud))));
  }
}

Server::~Server() {
  if (mapping_) modbus_mapping_free(mapping_);
  // Not modbus_close(): the RTU backend would restore terminal settings it
  // never saved on a socket. The sockets are ours to close.
  if (ctx_) modbus_free(ctx_);
  if (relay_ >= 0) ::close(relay_);
  if (libEnd_ >= 0) ::close(libEnd_);
}

bool Server::Init(std::string* error) {
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
    if (error) *error = std::string("socketpair: ") + std::strerror(errno);
    return false;
  }
  relay_ = pair[0];
  libEnd_ = pair[1];
  SetNonBlocking(relay_);
  // The device name is only a label: the context is never connected, it
  // reads and writes the socket it is handed.
  ctx_ = modbus_new_rtu("k9t-sim-relay", 9600, 'N', 8, 1);
  mapping_ = modbus_mapping_new(kServedCoils, 0, kServedRegisters, 0);
  if (!ctx_ || !mapping_) {
    if (error) *error = std::string("libmodbus: ") + modbus_strerror(errno);
    return false;
  }
  modbus_set_socket(ctx_, libEnd_);
  modbus_set_slave(ctx_, model_.SlaveId());
  // modbus_reply() sleeps for the response timeout before some exception
  // replies (to let a bad frame's tail pass); keep that sleep short. The
  // other timeouts only bound a receive that should never wait, because only
  // whole frames are handed over.
  modbus_set_response_timeout(ctx_, 0, 1000);
  modbus_set_byte_timeout(ctx_, 0, 20000);
  modbus_set_indication_timeout(ctx_, 0, 200000);
  SyncMapping();
  lastAdvance_ = Clock::now();
  return true;
}

void Server::SyncMapping() {
  const Registers& regs = model_.registers();
  std::copy(regs.begin(), regs.end(), mapping_->tab_registers);
  // Coils are commands: they read 0 once their action has run.
  std::fill_n(mapping_->tab_bits, kServedCoils, 0);
}

void Server::Log(const std::string& what, const Bytes& bytes) const {
  if (!options_.verbose) return;
  std::fprintf(stderr, "k9t-sim: %s%s%s\n", what.c_str(), bytes.empty() ? "" : " ",
               Hex(bytes).c_str());
}

void Server::AdvanceModel(Clock::time_point now) {
  carry_ += std::chrono::duration_cast<std::chrono::microseconds>(now - lastAdvance_);
  lastAdvance_ = now;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(carry_);
  if (ms.count() > 0) {
    model_.Advance(ms.count());
    carry_ -= ms;
  }
}

bool Server::Transmitting(Clock::time_point now) const {
  return now < txEnd_ || (!out_.empty() && out_.front().due <= now);
}

void Server::Arrived(const std::uint8_t* bytes, std::size_t n, Clock::time_point now) {
  if (options_.wireTiming && rx_.empty() && Transmitting(now)) {
    // A two-wire line carries one talker: what the master sends into our
    // reply is garbled, and a real controller never hears it.
    ++collisions_;
    Log("collision (request while replying):", Bytes(bytes, bytes + n));
    return;
  }
  if (rx_.empty()) {
    rxStart_ = now;
    rxServed_ = 0;
  }
  rx_.insert(rx_.end(), bytes, bytes + n);
  lastRx_ = now;
}

void Server::Receive(const Bytes& bytes, Clock::time_point now) {
  AdvanceModel(now);
  if (!bytes.empty()) Arrived(bytes.data(), bytes.size(), now);
  ProcessInput(now);
}

void Server::ReadPty(Clock::time_point now) {
  std::uint8_t buf[512];
  for (;;) {
    const ssize_t n = ::read(master_, buf, sizeof buf);
    if (n > 0) {
      Arrived(buf, static_cast<std::size_t>(n), now);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return;
    }
  }
}

void Server::ProcessInput(Clock::time_point now) {
  while (!rx_.empty()) {
    const std::size_t length = RequestLength(rx_);
    if (length > kMaxFrame) {
      Log("discarded (frame too long):", rx_);
      rx_.clear();
      return;
    }
    if (length == 0 || rx_.size() < length) break;
    const Bytes frame(rx_.begin(), rx_.begin() + static_cast<std::ptrdiff_t>(length));
    rx_.erase(rx_.begin(), rx_.begin() + static_cast<std::ptrdiff_t>(length));
    // The request is heard once its last byte has come down the wire.
    rxServed_ += length;
    const Clock::time_point heard =
        options_.wireTiming
            ? std::max(now, rxStart_ + byteTime_ * static_cast<Clock::duration::rep>(rxServed_))
            : now;
    ++heard_;
    if (faultsOn_ && plan_.Echoes(heard_, frame)) Echo(frame, heard, now);
    if (plan_.queues()) {
      Wait(frame, heard);
      ServeWaiting(now);
    } else if (!Serve(frame, now, heard)) {
      // Bad CRC and the like: a real slave stays silent and waits for the
      // next quiet gap, so whatever followed this frame goes too.
      rx_.clear();
    }
  }
  if (!rx_.empty() && now - lastRx_ > kFrameGap) {
    Log("discarded (incomplete frame):", rx_);
    rx_.clear();
  }
  ServeWaiting(now);
}

void Server::Wait(const Bytes& frame, Clock::time_point heard) {
  if (waiting_.size() >= kQueueLength) {
    ++queueOverflows_;
    Log("dropped (" + std::to_string(kQueueLength) + " requests wait already):", frame);
    return;
  }
  waiting_.push_back({frame, heard});
  if (waiting_.size() > 1) Log("waits (" + std::to_string(waiting_.size() - 1) + " ahead):", frame);
}

void Server::ServeWaiting(Clock::time_point now) {
  // One at a time, each taken up when the one before is done, so that
  // answers keep their pace however late the loop comes round.
  while (!waiting_.empty()) {
    const Clock::time_point start = NextStart();
    if (start > now) return;
    const Bytes frame = std::move(waiting_.front().frame);
    waiting_.pop_front();
    busyUntil_ = start;
    Serve(frame, now, start);
  }
}

// Takes up a whole request at `start` (no earlier than it was heard) and
// queues the reply. Returns false for a frame that is not a request at all.
bool Server::Serve(const Bytes& frame, Clock::time_point now, Clock::time_point start) {
  Log("rx", frame);
  const int slave = model_.SlaveId();
  if (frame[0] != slave && frame[0] != MODBUS_BROADCAST_ADDRESS) {
    // Not handed to libmodbus: its RTU receive would then take the next frame
    // for the other slave's reply and swallow it.
    Log("ignored (for slave " + std::to_string(frame[0]) + ")", {});
    return true;
  }
  if (frame[1] & 0x80) {
    // A function code of the exception range asks for nothing: libmodbus
    // would answer it with its code plus 0x80, wrapped round (0xD8 as 0x58,
    // a reply of no request's shape).
    Log("ignored (function code " + std::to_string(frame[1]) + " of the exception range)", {});
    return true;
  }

  if (speedFd_ >= 0 && baud_ > 0) {
    const int heard = TerminalBaud(speedFd_);
    if (heard >= 0 && heard != baud_) {
      Log("ignored (line at " + std::to_string(heard) + " baud)", {});
      return true;
    }
  }

  SyncMapping();
  ReadAvailable(libEnd_);  // nothing stale may precede the frame
  if (::write(relay_, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size())) {
    Log("relay write failed:", frame);
    return true;
  }
  std::uint8_t req[MODBUS_RTU_MAX_ADU_LENGTH];
  const int length = modbus_receive(ctx_, req);
  const int receiveError = errno;
  ReadAvailable(libEnd_);
  if (length <= 0) {
    Log(std::string("rejected (") + modbus_strerror(receiveError) + "):", frame);
    return false;
  }

  modbus_reply(ctx_, req, length, mapping_);
  const Bytes reply = ReadAvailable(relay_);
  const bool exception = reply.size() >= 2 && (reply[1] & 0x80);
  const bool broadcast = frame[0] == MODBUS_BROADCAST_ADDRESS;
  if (!exception) ApplyWrites(req, length);
  SyncMapping();

  if (!broadcast && !reply.empty()) {
    if (ReplyLength(reply) != reply.size()) Log("unexpected reply length:", reply);
    ++served_;
    std::vector<std::string> hits;
    int workMs = 0;
    std::vector<Chunk> chunks = faultsOn_ ? plan_.Apply(served_, frame, reply, &hits, &workMs)
                                          : std::vector<Chunk>{{0, reply}};
    busyUntil_ = start + std::chrono::milliseconds(workMs);
    std::string note;
    for (const std::string& h : hits) note += (note.empty() ? " (" : ", ") + h;
    if (!note.empty()) note += ")";
    if (chunks.empty()) {
      Log("tx none" + note, {});
    } else {
      Bytes all;
      for (const Chunk& c : chunks) all.insert(all.end(), c.bytes.begin(), c.bytes.end());
      Log("tx" + note, all);
    }
    Queue(chunks, options_.wireTiming
                      ? busyUntil_ + std::chrono::milliseconds(options_.turnaroundMs)
                      : busyUntil_);
  }
  Dump(now);
  return true;
}

void Server::ApplyWrites(const std::uint8_t* req, int length) {
  if (length < 6) return;
  const int function = req[1];
  const int address = Word(req + 2);
  // libmodbus refuses a request that reaches past the served block as a
  // whole (for a broadcast silently), so the model must not see part of it.
  const auto within = [](int first, int count, int size) {
    return count >= 1 && first + count <= size;
  };
  const int count =
      function == MODBUS_FC_WRITE_MULTIPLE_COILS || function == MODBUS_FC_WRITE_MULTIPLE_REGISTERS
          ? Word(req + 4)
          : 1;
  if (function == MODBUS_FC_WRITE_SINGLE_COIL || function == MODBUS_FC_WRITE_MULTIPLE_COILS) {
    if (!within(address, count, kServedCoils)) return;
  } else if (function == MODBUS_FC_WRITE_AND_READ_REGISTERS) {
    if (length < 11 || !within(Word(req + 6), Word(req + 8), kServedRegisters)) return;
  } else if (!within(address, count, kServedRegisters)) {
    return;
  }
  switch (function) {
    case MODBUS_FC_WRITE_SINGLE_COIL:
      model_.WriteCoil(address + 1, Word(req + 4) == 0xFF00);
      break;
    case MODBUS_FC_WRITE_MULTIPLE_COILS: {
      for (int i = 0; i < count && 7 + i / 8 < length; ++i) {
        model_.WriteCoil(address + 1 + i, (req[7 + i / 8] >> (i % 8)) & 1);
      }
      break;
    }
    case MODBUS_FC_WRITE_SINGLE_REGISTER:
      model_.WriteRegister(40001 + address, static_cast<std::uint16_t>(Word(req + 4)));
      break;
    case MODBUS_FC_WRITE_MULTIPLE_REGISTERS: {
      for (int i = 0; i < count && 8 + 2 * i < length; ++i) {
        model_.WriteRegister(40001 + address + i,
                             static_cast<std::uint16_t>(Word(req + 7 + 2 * i)));
      }
      break;
    }
    case MODBUS_FC_MASK_WRITE_REGISTER:
      // libmodbus has combined the masks with the value in the mapping.
      model_.WriteRegister(40001 + address, mapping_->tab_registers[address]);
      break;
    case MODBUS_FC_WRITE_AND_READ_REGISTERS: {
      const int writeAddress = Word(req + 6);
      for (int i = 0; i < Word(req + 8) && 12 + 2 * i < length; ++i) {
        model_.WriteRegister(40001 + writeAddress + i,
                             static_cast<std::uint16_t>(Word(req + 11 + 2 * i)));
      }
      break;
    }
    default:
      break;
  }
}

void Server::Queue(const std::vector<Chunk>& chunks, Clock::time_point start) {
  // The first chunk's pause counts from the request, each later one's from
  // the chunk before; and nothing goes before whatever is still to go out:
  // the transmitter sends one thing at a time.
  const Clock::time_point free = out_.empty() ? start : out_.back().due + byteTime_;
  Clock::time_point at = start;
  bool first = true;
  for (const Chunk& chunk : chunks) {
    at += std::chrono::milliseconds(chunk.pauseMs);
    if (first) at = std::max(at, free);
    first = false;
    if (!options_.wireTiming) {
      out_.push_back({at, chunk.bytes});
      continue;
    }
    // Byte by byte, each one byte time after the one before.
    for (std::size_t i = 0; i < chunk.bytes.size(); ++i) {
      if (i > 0) at += byteTime_;
      out_.push_back({at, Bytes{chunk.bytes[i]}});
    }
  }
}

void Server::Echo(const Bytes& frame, Clock::time_point lastHeard, Clock::time_point now) {
  Log("echo", frame);
  if (!options_.wireTiming) {
    echoOut_.push_back({now, frame});
    return;
  }
  // Each byte as it comes down the wire, the last one when the whole
  // request has been heard.
  for (std::size_t i = 0; i < frame.size(); ++i) {
    const auto before = static_cast<Clock::duration::rep>(frame.size() - 1 - i);
    echoOut_.push_back({lastHeard - byteTime_ * before, Bytes{frame[i]}});
  }
}

void Server::FlushOutput(Clock::time_point now) {
  while (!echoOut_.empty() && echoOut_.front().due <= now) {
    Bytes& bytes = echoOut_.front().bytes;
    const ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (now - echoOut_.front().due > kStuckOutput) echoOut_.pop_front();
      break;
    }
    bytes.erase(bytes.begin(), bytes.begin() + n);
    if (bytes.empty()) echoOut_.pop_front();
  }
  while (!out_.empty() && out_.front().due <= now) {
    Bytes& bytes = out_.front().bytes;
    const ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      // The terminal's buffer is full: nobody reads the port. Keep trying for
      // a while (POLLOUT tells when), then give the reply up as a line would.
      if (now - out_.front().due > kStuckOutput) {
        Log("dropped (nobody reads the port):", bytes);
        out_.pop_front();
        continue;
      }
      return;
    }
    bytes.erase(bytes.begin(), bytes.begin() + n);
    if (!bytes.empty()) return;
    txEnd_ = std::max(now, out_.front().due) + byteTime_;
    out_.pop_front();
  }
}

void Server::Dump(Clock::time_point now) {
  if (options_.dumpPath.empty()) return;
  std::string error;
  if (!WriteFileAtomically(options_.dumpPath, FormatRegisters(model_.registers()), false, &error)) {
    std::fprintf(stderr, "k9t-sim: warning: dump not written: %s\n", error.c_str());
  }
  dumped_ = model_.registers();
  dumpedOnce_ = true;
  lastDump_ = now;
}

void Server::DumpIfChanged(Clock::time_point now) {
  if (!dumpedOnce_ || (model_.registers() != dumped_ && now - lastDump_ >= kDumpPeriod)) Dump(now);
}

void Server::PowerCycle() {
  model_.PowerCycle();
  modbus_set_slave(ctx_, model_.SlaveId());
  rx_.clear();
  out_.clear();
  echoOut_.clear();
  waiting_.clear();
  busyUntil_ = {};
  txEnd_ = {};
  SyncMapping();
  std::fprintf(stderr, "k9t-sim: power cycle; answering as slave %d\n", model_.SlaveId());
}

int Server::PollTimeoutMs(Clock::time_point now) const {
  using std::chrono::duration_cast;
  using std::chrono::milliseconds;
  auto timeout = model_.Active() ? milliseconds(10) : milliseconds(200);
  if (!rx_.empty()) {
    timeout = std::min(timeout, duration_cast<milliseconds>(lastRx_ + kFrameGap - now) + 1ms);
  }
  if (!out_.empty()) {
    timeout = std::min(timeout, duration_cast<milliseconds>(out_.front().due - now) + 1ms);
  }
  if (!echoOut_.empty()) {
    timeout = std::min(timeout, duration_cast<milliseconds>(echoOut_.front().due - now) + 1ms);
  }
  if (!waiting_.empty()) {
    timeout = std::min(timeout, duration_cast<milliseconds>(NextStart() - now) + 1ms);
  }
  if (!options_.dumpPath.empty() && model_.registers() != dumped_) {
    timeout = std::min(timeout, duration_cast<milliseconds>(lastDump_ + kDumpPeriod - now) + 1ms);
  }
  return static_cast<int>(std::max(timeout, milliseconds(0)).count());
}

void Server::Run() {
  lastAdvance_ = Clock::now();
  Dump(lastAdvance_);
  bool quit = false;
  while (!quit) {
    Clock::time_point now = Clock::now();
    const bool writing = (!out_.empty() && out_.front().due <= now) ||
                         (!echoOut_.empty() && echoOut_.front().due <= now);
    pollfd fds[2] = {{g_signalPipe[0], POLLIN, 0},
                     {master_, static_cast<short>(POLLIN | (writing ? POLLOUT : 0)), 0}};
    ::poll(fds, 2, writing ? 10 : PollTimeoutMs(now));
    now = Clock::now();
    AdvanceModel(now);

    if (fds[0].revents & POLLIN) {
      unsigned char sig = 0;
      while (::read(g_signalPipe[0], &sig, 1) == 1) {
        if (sig == SIGHUP) {
          PowerCycle();
          Dump(now);
        } else if (sig == SIGUSR1 || sig == SIGUSR2) {
          faultsOn_ = sig == SIGUSR1;
          Log(faultsOn_ ? "faults on" : "faults off", {});
        } else {
          quit = true;
        }
      }
    }
    if (quit) break;
    if (fds[1].revents & POLLIN) ReadPty(now);
    if (fds[1].revents & (POLLERR | POLLHUP | POLLNVAL)) ::usleep(10000);  // do not spin
    ProcessInput(now);
    FlushOutput(now);
    DumpIfChanged(now);
  }
  if (options_.wireTiming) {
    std::fprintf(stderr, "k9t-sim: wire timing: %ld request(s) sent into a reply on the wire\n",
                 collisions_);
  }
  if (plan_.queues()) {
    std::fprintf(stderr, "k9t-sim: queue: %ld request(s) lost, %zu were waiting already\n",
                 queueOverflows_, kQueueLength);
  }
}

}  // namespace k9t::sim
