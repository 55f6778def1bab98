// The k9t-sim program from outside: started as a child process, reached over
// its pseudo-terminal with a libmodbus RTU master, with raw bytes and with
// mbpoll.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <modbus.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

// Each blank-separated token is read as one base-16 byte, so "01 03" gives {1, 3} and an empty
// text gives no bytes. A token that does not start with a hex digit makes std::stoi throw, which
// fails the test.
Bytes Hex(const std::string& text) {
  Bytes out;
  std::istringstream in(text);
  std::string byte;
  while (in >> byte) out.push_back(static_cast<std::uint8_t>(std::stoi(byte, nullptr, 16)));
  return out;
}

// Two upper-case digits and a blank per byte, the last byte included, so a literal compared with
// the result must end in a blank, as "01 83 04 40 F3 " does.
std::string ToHex(const Bytes& bytes) {
  std::string out;
  char buf[4];
  for (auto b : bytes) {
    std::snprintf(buf, sizeof buf, "%02X ", b);
    out += buf;
  }
  return out;
}

// Written here rather than taken from the simulator, so that the two check
// each other.
Bytes WithCrc(Bytes frame) {
  // The Modbus RTU checksum: it starts from all ones, takes each byte into the low end and shifts
  // right eight times, applying 0xA001 whenever a 1 falls out.
  std::uint16_t crc = 0xFFFF;
  for (auto b : frame) {
    crc ^= b;
    for (int i = 0; i < 8; ++i) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
  }
  // The low byte goes on the wire first. For 01 03 00 10 00 01 the sum is 0xCF85, so the frame
  // ends in 85 CF.
  frame.push_back(crc & 0xFF);
  frame.push_back(crc >> 8);
  return frame;
}

// Polls about every 10 ms. `done` may itself block, as a Modbus read does until its timeout, so
// the whole wait can run past `timeout`.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  while (Clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(10ms);
  }
  // One last look, for a condition that came true during the final sleep. It also means `done` is
  // asked at least once, even with a timeout of zero.
  return done();
}

// A file that cannot be opened reads as an empty string. Tests that poll for a file the simulator
// has yet to create rely on this.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// --- The simulator process ---------------------------------------------------------

class SimProcess {
 public:
  // A failed ASSERT leaves a test early, so the child is killed and reaped here at the latest.
  ~SimProcess() { Kill(); }

  // Starts k9t-sim with `args` and reads its banner.
  ::testing::AssertionResult Start(const std::vector<std::string>& args,
                                   const std::string& stderrPath) {
    int out[2];
    // Close-on-exec keeps both pipe ends out of the simulator. The copy dup2 makes on descriptor 1
    // does not inherit the flag, so standard output stays open across execv.
    if (::pipe2(out, O_CLOEXEC) != 0) return ::testing::AssertionFailure() << "pipe";
    pid_ = ::fork();
    // The child must not return into the test code, or the rest of the test would run twice.
    // Either execv replaces it or it leaves with 127.
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      // Truncated at each start, so the log a test reads belongs to the latest run. If the open
      // fails, the child keeps the test's own stderr.
      const int err = ::open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (err >= 0) ::dup2(err, 2);
      std::vector<char*> argv;
      argv.push_back(const_cast<char*>(K9T_SIM_BINARY));
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(K9T_SIM_BINARY, argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    // The parent has given up its write end just above, so a simulator that dies early shows as
    // end of file and ReadLines need not sit out its timeout. Stored before the fork result is
    // checked, so Kill closes it after a failed fork too.
    stdout_ = out[0];
    if (pid_ < 0) return ::testing::AssertionFailure() << "fork failed";
    // Both banner lines are awaited before Start returns, which is what lets a test open the
    // device straight away.
    lines_ = ReadLines(2, 5s);
    if (lines_.size() < 2) {
      return ::testing::AssertionFailure()
             << "no banner from k9t-sim; stderr: " << ReadFile(stderrPath);
    }
    // "k9t-sim: device /dev/pts/N"
    const std::string prefix = "k9t-sim: device /dev/pts/";
    const std::string& line = lines_[0];
    // At least one character must follow the prefix and all of them must be digits: "/dev/pts/7"
    // passes, while "/dev/pts/" and "/dev/pts/7 x" do not.
    const bool numbered = line.size() > prefix.size() &&
                          line.find_first_not_of("0123456789", prefix.size()) == std::string::npos;
    if (line.rfind(prefix, 0) != 0 || !numbered) {
      return ::testing::AssertionFailure() << "unexpected first line: " << lines_[0];
    }
    // Cuts after "device ", not after the whole prefix, so the path keeps its "/dev/pts/" part and
    // can be opened as it is.
    device_ = line.substr(std::string("k9t-sim: device ").size());
    return ::testing::AssertionSuccess();
  }

  // Runs k9t-sim expecting it to exit at once; returns its exit code.
  static int RunToExit(const std::vector<std::string>& args, const std::string& stderrPath) {
    // A local object, so that its destructor kills a child that fails to exit within the 5 seconds
    // below.
    SimProcess p;
    p.pid_ = ::fork();
    if (p.pid_ == 0) {
      const int err = ::open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (err >= 0) ::dup2(err, 2);
      std::vector<char*> argv{const_cast<char*>(K9T_SIM_BINARY)};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(K9T_SIM_BINARY, argv.data());
      ::_exit(127);
    }
    // -1 covers a timeout, a death by signal and a failed fork. A program that could not be
    // executed shows as 127, so neither can be taken for an exit code the simulator chose, such as
    // 2.
    return p.Wait(5s).value_or(-1);
  }

  // For a child that Start has launched and Wait has not reaped yet: pid_ is a real process ID
  // only in between.
  void Signal(int sig) const { ::kill(pid_, sig); }

  // The exit code, or nullopt when it did not exit in time (or died by a signal).
  std::optional<int> Wait(std::chrono::milliseconds timeout) {
    if (pid_ <= 0) return std::nullopt;
    const auto end = Clock::now() + timeout;
    int status = 0;
    while (Clock::now() < end) {
      // WNOHANG makes this return 0 while the child still runs, so the loop can watch the
      // deadline.
      const pid_t r = ::waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        // Once reaped, the process ID may be given to another process. Forgetting it keeps a later
        // Kill from signalling a stranger.
        pid_ = -1;
        if (WIFEXITED(status)) return WEXITSTATUS(status);
        return std::nullopt;
      }
      std::this_thread::sleep_for(10ms);
    }
    // On a timeout pid_ is kept, so Kill can still end the child.
    return std::nullopt;
  }

  // May be called repeatedly, since both members go back to -1. SIGKILL gives the simulator no
  // chance to tidy up, so tests of an orderly exit use Signal and Wait first. The blocking waitpid
  // leaves no zombie behind.
  void Kill() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
    if (stdout_ >= 0) ::close(stdout_);
    stdout_ = -1;
  }

  const std::string& device() const { return device_; }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  // Returns fewer than `count` lines when the time runs out or the pipe ends, and drops an
  // unfinished line. Reading one byte at a time takes nothing beyond the last line asked for.
  std::vector<std::string> ReadLines(std::size_t count, std::chrono::milliseconds timeout) {
    std::vector<std::string> lines;
    std::string partial;
    const auto end = Clock::now() + timeout;
    while (lines.size() < count && Clock::now() < end) {
      pollfd p{stdout_, POLLIN, 0};
      // No data within 50 ms, or an interrupted poll: go round again so that the deadline is
      // checked.
      if (::poll(&p, 1, 50) <= 0) continue;
      char c;
      const ssize_t n = ::read(stdout_, &c, 1);
      if (n <= 0) break;
      if (c == '\n') {
        lines.push_back(partial);
        partial.clear();
      } else {
        partial += c;
      }
    }
    return lines;
  }

  pid_t pid_ = -1;
  int stdout_ = -1;
  std::string device_;
  std::vector<std::string> lines_;
};

// --- Ways to talk to it ---------------------------------------------------------------

// A libmodbus RTU master on the simulator's terminal.
class Master {
 public:
  // When the context cannot be made or connected, ctx_ stays null and ok() tells the test. A
  // context that failed to connect is freed here, because the destructor sees just the null.
  Master(const std::string& device, int slave) {
    ctx_ = modbus_new_rtu(device.c_str(), 9600, 'N', 8, 1);
    if (!ctx_) return;
    modbus_set_slave(ctx_, slave);
    // Zero seconds and 500,000 microseconds. A read that is meant to go unanswered therefore costs
    // a test about half a second.
    modbus_set_response_timeout(ctx_, 0, 500000);
    if (modbus_connect(ctx_) != 0) {
      modbus_free(ctx_);
      ctx_ = nullptr;
    }
  }
  ~Master() {
    if (ctx_) {
      modbus_close(ctx_);
      modbus_free(ctx_);
    }
  }
  bool ok() const { return ctx_ != nullptr; }

  // Takes the register number as the documentation style writes it and sends the zero-based
  // address: 40017 becomes 16. A timeout, an exception reply and a damaged reply all give nullopt;
  // errno tells them apart.
  std::optional<std::uint16_t> Read(int number) {
    std::uint16_t value = 0;
    if (modbus_read_registers(ctx_, number - 40001, 1, &value) != 1) return std::nullopt;
    return value;
  }
  // Both halves come from a single request, so they belong to the same reply.
  std::optional<std::int32_t> ReadSignedPair(int low) {
    std::uint16_t v[2] = {};
    if (modbus_read_registers(ctx_, low - 40001, 2, v) != 2) return std::nullopt;
    // The low register holds the low 16 bits: {0x0BB8, 0} is 3000 and {0xFFFF, 0xFFFF} is -1. The
    // high word is widened to unsigned first, since shifting it as an int could run into the sign
    // bit.
    return static_cast<std::int32_t>(v[0] | (static_cast<std::uint32_t>(v[1]) << 16));
  }
  bool Write(int number, std::uint16_t value) {
    return modbus_write_register(ctx_, number - 40001, value) == 1;
  }
  bool WritePair(int low, std::uint32_t value) {
    // The same order as ReadSignedPair, low word first: 70000 is 0x11170 and goes out as {0x1170,
    // 1}.
    const std::uint16_t v[2] = {static_cast<std::uint16_t>(value & 0xFFFF),
                                static_cast<std::uint16_t>(value >> 16)};
    return modbus_write_registers(ctx_, low - 40001, 2, v) == 2;
  }
  // Coils are numbered from 1 and addressed from 0, so coil 10 is sent as address 9. True means
  // the simulator acknowledged the write, not that the motion it starts has finished.
  bool Press(int coil) { return modbus_write_bit(ctx_, coil - 1, 1) == 1; }
  modbus_t* ctx() { return ctx_; }

 private:
  modbus_t* ctx_ = nullptr;
};

// The terminal opened by hand, to send and see exact bytes.
class RawPort {
 public:
  explicit RawPort(const std::string& device) {
    // O_NOCTTY keeps the terminal from becoming the test's controlling terminal. O_NONBLOCK lets
    // Receive keep its deadline, as a read with nothing to fetch returns at once.
    fd_ = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return;
    // Raw mode is needed for binary frames: otherwise the terminal could hold input back until a
    // line end, translate 0x0D, or treat 0x03 as Ctrl-C. The flush then drops whatever was queued
    // before this port was opened.
    termios tio{};
    ::tcgetattr(fd_, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(fd_, TCSANOW, &tio);
    ::tcflush(fd_, TCIOFLUSH);
  }
  ~RawPort() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return fd_ >= 0; }

  void Send(const Bytes& bytes) {
    // A short write counts as a failure. ASSERT leaves just this helper, so the calling test goes
    // on to its next statement.
    ASSERT_EQ(::write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Reads until `count` bytes have come or `timeout` passed.
  Bytes Receive(std::size_t count, std::chrono::milliseconds timeout) {
    Bytes out;
    const auto end = Clock::now() + timeout;
    // Returns as soon as `count` bytes are in. After the deadline it returns what has come so far,
    // possibly nothing, and the caller judges by the size.
    while (out.size() < count) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
      if (left.count() <= 0) break;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      std::uint8_t buf[300];
      // Never asks for more than is still missing, so surplus bytes stay in the terminal for the
      // next call. Tests that read a reply in pieces depend on this.
      const ssize_t n = ::read(fd_, buf, std::min(sizeof buf, count - out.size()));
      if (n > 0) out.insert(out.end(), buf, buf + n);
    }
    return out;
  }
  // Everything that arrives within `window`.
  Bytes ReceiveFor(std::chrono::milliseconds window) { return Receive(1000, window); }

 private:
  int fd_ = -1;
};

// Slave 1, function 3, address 0x0010 (register 40017), one register, then the CRC. The answer
// below carries two data bytes with the value 1, seven bytes in all.
const Bytes kRead40017 = Hex("01 03 00 10 00 01 85 CF");
const Bytes kReply40017 = Hex("01 03 02 00 01 79 84");

// Each test gets a directory of its own for logs, links and state files, and one simulator slot
// that can be started again once the previous child is gone.
class SimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters inside this string, so it has to be a modifiable
    // buffer and holds the real path afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "k9t-sim-e2e-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // Stopped before the directory is removed, so that the simulator cannot write into it
    // meanwhile.
    sim_.Kill();
    std::filesystem::remove_all(dir_);
  }

  ::testing::AssertionResult Start(std::vector<std::string> args = {}) {
    return sim_.Start(args, Path("stderr"));
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  std::string Stderr() const { return ReadFile(Path("stderr")); }
  const std::string& device() const { return sim_.device(); }

  SimProcess sim_;
  std::string dir_;
};

// --- Start-up and the command line -------------------------------------------------------

TEST_F(SimTest, BannerNamesTheDeviceAndHowToReachIt) {
  ASSERT_TRUE(Start({"--baud", "19200"}));
  struct stat st {};
  ASSERT_EQ(::stat(device().c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  const std::string& second = sim_.lines()[1];
  EXPECT_NE(second.find("slave 1"), std::string::npos) << second;
  EXPECT_NE(second.find("19200"), std::string::npos) << second;
  // "<n>" is literal text in the banner, not a place the test fills in.
  EXPECT_NE(second.find("K9T_PORT_<n>=" + device()), std::string::npos) << second;
}

TEST_F(SimTest, AnswersAsTheGivenSlaveWithItsIdIn40017) {
  for (int slave : {1, 17, 247}) {
    SCOPED_TRACE(slave);
    ASSERT_TRUE(Start({"--slave", std::to_string(slave)}));
    Master m(device(), slave);
    ASSERT_TRUE(m.ok());
    // Comparing the optional with a number also fails when there was no answer, so no separate
    // check is needed.
    EXPECT_EQ(m.Read(40017), slave);
    // Any ID but the one being served: 2 when the simulator is 1, otherwise 1. No value is
    // expected, as the request has to go unanswered.
    Master other(device(), slave == 1 ? 2 : 1);
    EXPECT_FALSE(other.Read(40017)) << "answered for another slave";
    sim_.Kill();
  }
}

TEST_F(SimTest, InputsOptionShowsInTheInputRegisters) {
  ASSERT_TRUE(Start({"--inputs", "10100"}));
  Master m(device(), 1);
  std::uint16_t v[5] = {};
  ASSERT_EQ(modbus_read_registers(m.ctx(), 40043 - 40001, 5, v), 5);
  // The digits map left to right onto 40043 to 40047, so "10100" sets 40043 and 40045.
  EXPECT_EQ(std::vector<int>(v, v + 5), (std::vector<int>{1, 0, 1, 0, 0}));
}

TEST_F(SimTest, BadCommandLineExitsWithCode2AndSaysWhy) {
  const std::vector<std::vector<std::string>> cases = {
      {"--slave", "0"},      {"--slave", "248"}, {"--fault", "drop,nth=0"},
      {"--fault", "wobble"}, {"--inputs", "12"}, {"--no-such-option"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    // Exactly 2 shows that the program itself refused the arguments: a failed exec would give 127
    // and a hang -1.
    EXPECT_EQ(SimProcess::RunToExit(args, Path("stderr")), 2);
    EXPECT_NE(Stderr().find("k9t-sim: "), std::string::npos) << Stderr();
  }
}

TEST_F(SimTest, ExitsCleanlyOnSigintAndSigterm) {
  for (int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(sig);
    ASSERT_TRUE(Start());
    {
      // One answered read shows that the simulator is serving before the signal comes. The block
      // closes the port again first.
      Master m(device(), 1);
      ASSERT_TRUE(m.Read(40017));
    }
    sim_.Signal(sig);
    // Death by the signal gives nullopt, so this holds only when the program handles the signal
    // and exits with 0.
    EXPECT_EQ(sim_.Wait(3s), 0);
    sim_.Kill();
  }
}

TEST_F(SimTest, LinkPointsAtTheDeviceAndGoesAwayOnExit) {
  const std::string link = Path("port");
  std::filesystem::create_symlink("/dev/null", link);  // an old link is replaced
  ASSERT_TRUE(Start({"--link", link}));
  EXPECT_EQ(std::filesystem::read_symlink(link), device());
  {
    Master m(link, 1);
    ASSERT_TRUE(m.ok());
    EXPECT_EQ(m.Read(40017), 1);
  }
  sim_.Signal(SIGTERM);
  EXPECT_EQ(sim_.Wait(3s), 0);
  // symlink_status looks at the link itself. Following it would report "not there" for a link left
  // dangling once the device is gone, and hide the leftover.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
}

TEST_F(SimTest, LinkNeverOverwritesARegularFile) {
  const std::string file = Path("port");
  // The temporary stream is destroyed at the end of the statement, so the text is on file before
  // the simulator starts.
  std::ofstream(file) << "keep me";
  const int code = SimProcess::RunToExit({"--link", file}, Path("stderr"));
  EXPECT_NE(code, 0);
  EXPECT_EQ(ReadFile(file), "keep me");
  EXPECT_NE(Stderr().find(file), std::string::npos) << Stderr();
}

TEST_F(SimTest, CorruptStateFileWarnsAndServesDesignValues) {
  std::ofstream(Path("state")) << "this is not a state file\n";
  ASSERT_TRUE(Start({"--state", Path("state")}));
  Master m(device(), 1);
  EXPECT_EQ(m.Read(40009), 60);
  EXPECT_NE(Stderr().find("warning"), std::string::npos) << Stderr();
}

// --- Serving -------------------------------------------------------------------------------

TEST_F(SimTest, AnswersTheReferenceFramesByteForByte) {
  ASSERT_TRUE(Start({"--verbose"}));
  RawPort port(device());
  ASSERT_TRUE(port.ok());
  struct Case {
    const char* request;
    const char* reply;
  };
  // In order: read 40017, switch on coil 10, write 3000 (0x0BB8) to the pair at 40010, write 9000
  // (0x2328) to the pair at 40088. The two writes are read back through libmodbus further down.
  const Case cases[] = {
      {"01 03 00 10 00 01 85 CF", "01 03 02 00 01 79 84"},
      {"01 05 00 09 FF 00 5C 38", "01 05 00 09 FF 00 5C 38"},
      {"01 10 00 09 00 02 04 0B B8 00 00 B1 C4", "01 10 00 09 00 02 91 CA"},
      {"01 10 00 57 00 02 04 23 28 00 00 3C F9", "01 10 00 57 00 02 F0 18"},
  };
  for (const Case& k : cases) {
    const Bytes expected = Hex(k.reply);
    port.Send(Hex(k.request));
    // One byte more than expected is asked for, so that a longer reply shows.
    EXPECT_EQ(ToHex(port.Receive(expected.size() + 1, 250ms)), ToHex(expected)) << k.request;
  }
  Master m(device(), 1);
  EXPECT_EQ(m.ReadSignedPair(40010), 3000);
  EXPECT_EQ(m.ReadSignedPair(40088), 9000);
  EXPECT_NE(Stderr().find("01 03 00 10 00 01 85 CF"), std::string::npos) << "no --verbose log";
}

TEST_F(SimTest, WritesDriveTheMachine) {
  ASSERT_TRUE(Start());
  Master m(device(), 1);
  ASSERT_TRUE(m.ok());
  struct Case {
    // Register and coil numbers as Master takes them. `distance` and `coordinate` name the low
    // register of a pair.
    int distance, singleRun, coordinate, state, zeroCoil;
    std::int32_t target;
  };
  const Case cases[] = {
      {40010, 8, 40023, 40049, 10, 3000},   // motor 1, home to mechanical zero
      {40088, 20, 40097, 40105, 25, 9000},  // motor 2, back to data zero
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.coordinate);
    ASSERT_TRUE(m.WritePair(k.distance, static_cast<std::uint32_t>(k.target)));
    ASSERT_TRUE(m.Press(k.singleRun));
    EXPECT_TRUE(WaitFor([&] { return m.ReadSignedPair(k.coordinate) == k.target; }, 3s));
    // The coordinate can reach its target before the state register returns to 0, so both are
    // awaited before the zero coil is pressed.
    EXPECT_TRUE(WaitFor([&] { return m.Read(k.state) == 0; }, 1s));
    ASSERT_TRUE(m.Press(k.zeroCoil));
    EXPECT_TRUE(WaitFor([&] { return m.ReadSignedPair(k.coordinate) == 0; }, 3s));
  }
  // Coils are commands: they read back 0.
  std::uint8_t bits[37] = {};
  ASSERT_EQ(modbus_read_bits(m.ctx(), 0, 37, bits), 37);
  // All 37 coils are read, those pressed above among them, and none may still be on.
  EXPECT_EQ(std::count(bits, bits + 37, 1), 0);
}

TEST_F(SimTest, AddressesBeyondTheBlockGetIllegalDataAddress) {
  ASSERT_TRUE(Start());
  Master m(device(), 1);
  std::uint16_t regs[2];
  std::uint8_t bits[2];
  struct Case {
    const char* what;
    std::function<int()> call;
  };
  // The block ends at register 40107 (address 106) and coil 00037 (address 36). A read that starts
  // inside and runs one past the end has to be refused whole, not cut short.
  const Case cases[] = {
      {"read 40108", [&] { return modbus_read_registers(m.ctx(), 107, 1, regs); }},
      {"read 40107-40108", [&] { return modbus_read_registers(m.ctx(), 106, 2, regs); }},
      {"write 40108", [&] { return modbus_write_register(m.ctx(), 107, 1); }},
      {"write coil 00038", [&] { return modbus_write_bit(m.ctx(), 37, 1); }},
      {"read coils 00037-00038", [&] { return modbus_read_bits(m.ctx(), 36, 2, bits); }},
  };
  for (const Case& k : cases) {
    // Cleared for each case, so that an error left by the one before cannot satisfy the check.
    errno = 0;
    EXPECT_EQ(k.call(), -1) << k.what;
    EXPECT_EQ(errno, EMBXILADD) << k.what << ": " << modbus_strerror(errno);
  }
  std::uint16_t all[107];
  EXPECT_EQ(modbus_read_registers(m.ctx(), 0, 107, all), 107) << "the whole block is served";
}

TEST_F(SimTest, SurvivesThePortBeingClosedAndReopened) {
  ASSERT_TRUE(Start());
  for (int i = 0; i < 3; ++i) {
    // Goes out of scope at the end of each pass, which closes the terminal. The next pass opens it
    // afresh against the same simulator process.
    Master m(device(), 1);
    ASSERT_TRUE(m.ok());
    EXPECT_EQ(m.Read(40017), 1) << "open #" << i + 1;
  }
}

TEST_F(SimTest, IgnoresBadFramesAndKeepsServing) {
  ASSERT_TRUE(Start());
  RawPort port(device());
  struct Case {
    const char* what;
    Bytes bytes;
  };
  const Case cases[] = {
      {"bad CRC", Hex("01 03 00 10 00 01 85 CE")},
      {"another slave's request", WithCrc(Hex("02 03 00 10 00 01"))},
      {"another slave's write", WithCrc(Hex("05 10 00 09 00 02 04 0B B8 00 00"))},
      {"half a frame", Hex("01 03 00")},
      {"unknown function", WithCrc(Hex("01 41"))},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    port.Send(k.bytes);
    // The 200 ms of quiet also keeps the bad bytes apart from the good request that follows.
    const Bytes answer = port.ReceiveFor(200ms);
    if (k.bytes[1] == 0x41) {
      // An unknown function in a valid frame is the one case that gets a reply: the function code
      // with its top bit set, 0x41 to 0xC1, and exception 1.
      EXPECT_EQ(ToHex(answer), ToHex(WithCrc(Hex("01 C1 01"))));
    } else {
      EXPECT_TRUE(answer.empty()) << ToHex(answer);
    }
    // A good request after each bad one shows that no leftover bytes spoil the next frame.
    port.Send(kRead40017);
    EXPECT_EQ(ToHex(port.Receive(kReply40017.size(), 1s)), ToHex(kReply40017));
  }
}

TEST_F(SimTest, BroadcastWritesTakeEffectWithoutAReply) {
  ASSERT_TRUE(Start());
  RawPort port(device());
  port.Send(WithCrc(Hex("00 06 00 08 00 4B")));  // 40009 = 75 to everyone
  EXPECT_TRUE(port.ReceiveFor(200ms).empty());
  Master m(device(), 1);
  // A broadcast has no reply to judge by, so its effect is read back with an ordinary addressed
  // request.
  EXPECT_EQ(m.Read(40009), 75);
}

TEST_F(SimTest, DumpFileFollowsTheRegisters) {
  const std::string dump = Path("dump");
  ASSERT_TRUE(Start({"--dump", dump}));
  EXPECT_TRUE(WaitFor([&] { return ReadFile(dump).starts_with("40001=180\n"); }, 2s));
  Master m(device(), 1);
  ASSERT_TRUE(m.WritePair(40010, 1800));
  // Checked without waiting: the dump has to hold the new value by the time the write is
  // acknowledged. The line breaks on both sides keep 18000 from matching.
  EXPECT_NE(ReadFile(dump).find("\n40010=1800\n"), std::string::npos);
  ASSERT_TRUE(m.Press(8));
  EXPECT_TRUE(
      WaitFor([&] { return ReadFile(dump).find("\n40023=1800\n") != std::string::npos; }, 3s));
  const std::string text = ReadFile(dump);
  // One line for each register, 40001 to 40107.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 107);
  EXPECT_NE(text.find("\n40107=0\n"), std::string::npos);
}

// --- Power cycles --------------------------------------------------------------------------

class PowerCycleTest : public SimTest, public ::testing::WithParamInterface<bool> {};

// Runs with and without a state file. Saved values must survive a SIGHUP either way; with a file
// they must also survive a new process.
TEST_P(PowerCycleTest, SighupAppliesASavedNewDeviceId) {
  const bool withFile = GetParam();
  std::vector<std::string> args;
  if (withFile) args = {"--state", Path("state")};
  ASSERT_TRUE(Start(args));
  {
    Master m(device(), 1);
    ASSERT_TRUE(m.Write(40017, 7));
    ASSERT_TRUE(m.Write(40009, 123));
    ASSERT_TRUE(m.Press(1));          // save parameters
    // Written after the save, so the restart has to bring back 60, while 40009 keeps its saved
    // 123.
    ASSERT_TRUE(m.Write(40087, 45));  // not saved
    EXPECT_EQ(m.Read(40017), 7) << "still answering as 1, showing the new ID";
  }
  sim_.Signal(SIGHUP);
  Master seven(device(), 7);
  // Reads as slave 7 fail until the restart has taken place, so the ID change is polled for.
  EXPECT_TRUE(WaitFor([&] { return seven.Read(40017) == 7; }, 3s));
  EXPECT_EQ(seven.Read(40009), 123);
  EXPECT_EQ(seven.Read(40087), 60);
  Master one(device(), 1);
  EXPECT_FALSE(one.Read(40017)) << "the old ID still answers";

  if (withFile) {
    sim_.Signal(SIGTERM);
    ASSERT_EQ(sim_.Wait(3s), 0);
    ASSERT_TRUE(Start(args));
    // No --slave is given, so the 7 can come only from the state file.
    EXPECT_NE(sim_.lines()[1].find("slave 7"), std::string::npos) << sim_.lines()[1];
    Master again(device(), 7);
    EXPECT_EQ(again.Read(40009), 123);
  }
}

INSTANTIATE_TEST_SUITE_P(StateKeeping, PowerCycleTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "StateFile" : "InMemory"; });

// --- Line faults ---------------------------------------------------------------------------

struct WireFaultCase {
  // Becomes part of the test's name, so it may hold letters and digits but no blanks or dashes.
  const char* name;
  const char* fault;
  std::function<void(RawPort&)> check;
};

// GoogleTest finds this by argument type and prints the fault option for a failed case. Without it
// the struct would be shown as raw bytes.
void PrintTo(const WireFaultCase& c, std::ostream* os) {
  *os << c.fault;
}

class WireFaultTest : public SimTest, public ::testing::WithParamInterface<WireFaultCase> {};

TEST_P(WireFaultTest, ShowsOnTheWire) {
  ASSERT_TRUE(Start({"--fault", GetParam().fault}));
  RawPort port(device());
  ASSERT_TRUE(port.ok());
  GetParam().check(port);
}

// A normal answer is 7 bytes and an exception 5. Asking for the exact size avoids waiting for the
// timeout; for an expected silence the caller passes a short one.
Bytes Ask(RawPort& port, std::size_t expect, std::chrono::milliseconds timeout = 1s) {
  port.Send(kRead40017);
  return port.Receive(expect, timeout);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, WireFaultTest,
    ::testing::Values(
        WireFaultCase{"DropOnlyTheNth", "drop,nth=2",
                      [](RawPort& p) {
                        EXPECT_EQ(Ask(p, 7), kReply40017);
                        EXPECT_TRUE(Ask(p, 7, 300ms).empty());
                        EXPECT_EQ(Ask(p, 7), kReply40017);
                      }},
        WireFaultCase{"Crc", "crc",
                      [](RawPort& p) {
                        const Bytes got = Ask(p, 7);
                        // The size is asserted first, because the comparisons below use the last
                        // byte and the six before it.
                        ASSERT_EQ(got.size(), 7u);
                        EXPECT_TRUE(std::equal(got.begin(), got.end() - 1, kReply40017.begin()));
                        EXPECT_NE(got.back(), kReply40017.back());
                      }},
        WireFaultCase{
            "OtherSlave", "other-slave",
            [](RawPort& p) { EXPECT_EQ(ToHex(Ask(p, 7)), ToHex(WithCrc(Hex("02 03 02 00 01")))); }},
        WireFaultCase{"Exception", "exception",
                      [](RawPort& p) { EXPECT_EQ(ToHex(Ask(p, 5)), "01 83 04 40 F3 "); }},
        WireFaultCase{"ExceptionEverySecond", "exception,every=2",
                      [](RawPort& p) {
                        for (int i = 1; i <= 4; ++i) {
                          // Odd requests get the 7-byte answer, even ones the 5-byte exception.
                          const Bytes got = Ask(p, i % 2 ? 7 : 5);
                          EXPECT_EQ(got, i % 2 ? kReply40017 : Hex("01 83 04 40 F3")) << i;
                        }
                      }},
        WireFaultCase{"Garbage", "garbage,count=3",
                      [](RawPort& p) {
                        const Bytes got = Ask(p, 10);
                        ASSERT_EQ(got.size(), 10u);
                        // The three stray bytes come first and may have any value; the intact
                        // answer follows, 3 + 7 = 10 bytes.
                        EXPECT_EQ(Bytes(got.begin() + 3, got.end()), kReply40017);
                      }},
        WireFaultCase{"Delay", "delay,ms=500",
                      [](RawPort& p) {
                        EXPECT_TRUE(Ask(p, 1, 150ms).empty()) << "came too early";
                        // No second request is sent: this is the delayed answer to the one above.
                        EXPECT_EQ(p.Receive(7, 2s), kReply40017);
                      }},
        WireFaultCase{"DropOnlyOneRegister", "drop,register=40105",
                      [](RawPort& p) {
                        p.Send(WithCrc(Hex("01 03 00 63 00 0B")));  // 40100..40110
                        EXPECT_TRUE(p.ReceiveFor(300ms).empty());
                        EXPECT_EQ(Ask(p, 7), kReply40017);
                        p.Send(WithCrc(Hex("01 03 00 68 00 01")));  // 40105 alone
                        EXPECT_TRUE(p.ReceiveFor(300ms).empty());
                      }},
        WireFaultCase{"DelayBeyondTheToolsTimeout", "delay,ms=4000",
                      [](RawPort& p) {
                        const auto sent = Clock::now();
                        // 3.8 seconds of silence, then up to 1.5 more, so the window reaches past
                        // the 4-second mark on which the answer is due.
                        EXPECT_TRUE(Ask(p, 1, 3800ms).empty()) << "came too early";
                        EXPECT_EQ(p.Receive(7, 1500ms), kReply40017);
                        EXPECT_GE(Clock::now() - sent, 4000ms);
                      }},
        // The adapter's echo: the request back first, then the answer; with
        // a dropped reply the echo alone.
        WireFaultCase{"Echo", "echo",
                      [](RawPort& p) {
                        Bytes both = kRead40017;
                        both.insert(both.end(), kReply40017.begin(), kReply40017.end());
                        EXPECT_EQ(ToHex(Ask(p, both.size())), ToHex(both));
                      }},
        WireFaultCase{"EchoOfADroppedStop", "echo,coil=4",
                      [](RawPort& p) {
                        EXPECT_EQ(ToHex(Ask(p, 7)), ToHex(kReply40017));  // no echo for a read
                        const Bytes stop = WithCrc(Hex("01 05 00 03 FF 00"));
                        p.Send(stop);
                        // The answer to a coil write is identical to the request, so echo and
                        // answer together are the same 8 bytes twice.
                        Bytes both = stop;
                        both.insert(both.end(), stop.begin(), stop.end());
                        EXPECT_EQ(ToHex(p.Receive(both.size(), 1s)), ToHex(both));
                      }},
        WireFaultCase{"Split", "split,ms=1000",
                      [](RawPort& p) {
                        // The 500 ms window closes before the 1000 ms gap does, so this catches
                        // the first piece alone. How many bytes it holds is left open.
                        const Bytes first = Ask(p, 7, 500ms);
                        ASSERT_FALSE(first.empty());
                        ASSERT_LT(first.size(), 7u) << "not split";
                        Bytes all = first;
                        const Bytes rest = p.Receive(7 - first.size(), 2s);
                        all.insert(all.end(), rest.begin(), rest.end());
                        EXPECT_EQ(all, kReply40017);
                      }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SimTest, ARefusedCoilOrRegisterReachesAMasterAsItsException) {
  ASSERT_TRUE(Start({"--fault", "exception,code=2,coil=27", "--fault",
                     "exception,code=6,register=40105"}));
  Master m(device(), 1);
  ASSERT_TRUE(m.ok());
  struct Case {
    const char* what;
    std::function<bool()> ask;
    // The errno that libmodbus sets: exception code 2 arrives as EMBXILADD, code 6 as EMBXSBUSY.
    int error;  // 0: answered as ever
  };
  const Case cases[] = {
      {"press 00027", [&] { return m.Press(27); }, EMBXILADD},
      {"press 00026", [&] { return m.Press(26); }, 0},
      {"read 40105", [&] { return m.Read(40105).has_value(); }, EMBXSBUSY},
      {"read 40100..40110",
       [&] {
         // Address 99 is 40100, so these 11 registers include 40105, and one refused register
         // refuses the whole read.
         std::uint16_t v[11];
         return modbus_read_registers(m.ctx(), 99, 11, v) == 11;
       },
       EMBXSBUSY},
      {"write 40104..40105", [&] { return m.WritePair(40104, 0); }, EMBXSBUSY},
      {"write 40105", [&] { return m.Write(40105, 0); }, EMBXSBUSY},
      {"read 40104", [&] { return m.Read(40104).has_value(); }, 0},
      {"read 40017", [&] { return m.Read(40017) == 1; }, 0},
  };
  for (const Case& k : cases) {
    errno = 0;
    EXPECT_EQ(k.ask(), k.error == 0) << k.what;
    if (k.error) {
      EXPECT_EQ(errno, k.error) << k.what << ": " << modbus_strerror(errno);
    }
  }
}

TEST_F(SimTest, MasterRetriesThroughAFaultyReply) {
  // Both faults count the same requests: the first reply has a bad CRC, the second names another
  // slave, the third is normal.
  ASSERT_TRUE(Start({"--fault", "crc,nth=1", "--fault", "other-slave,nth=2"}));
  Master m(device(), 1);
  errno = 0;
  EXPECT_FALSE(m.Read(40017));
  EXPECT_EQ(errno, EMBBADCRC) << modbus_strerror(errno);
  // Throws away what is left of the spoiled reply, so that it cannot be read as the start of the
  // next one.
  modbus_flush(m.ctx());
  EXPECT_FALSE(m.Read(40017));
  modbus_flush(m.ctx());
  EXPECT_EQ(m.Read(40017), 1);
}

// --- A queueing controller ------------------------------------------------------------------

TEST_F(SimTest, AQueueingControllerAnswersARushOfRequestsAtItsOwnPace) {
  ASSERT_TRUE(Start({"--fault", "queue,ms=300"}));
  RawPort port(device());
  ASSERT_TRUE(port.ok());
  const auto sent = Clock::now();
  // Sent back to back without reading, so the last three have to wait while the first is handled.
  for (int i = 0; i < 4; ++i) port.Send(kRead40017);
  std::vector<Clock::duration> arrivals;
  for (int i = 0; i < 4; ++i) {
    const Bytes reply = port.Receive(kReply40017.size(), 2s);
    arrivals.push_back(Clock::now() - sent);
    EXPECT_EQ(reply, kReply40017) << i;
  }
  // Lower bounds only (a loaded machine reads late, never early), 5 ms of
  // slack for the pty.
  for (std::size_t i = 0; i < arrivals.size(); ++i) {
    // With 300 ms a request the replies are due at about 300, 600, 900 and 1200 ms, all counted
    // from before the first send.
    EXPECT_GE(arrivals[i], 300ms * (i + 1) - 5ms) << i;
    if (i > 0) {
      // Less than 300, because a late reading of one reply shortens the measured gap to the next.
      EXPECT_GE(arrivals[i] - arrivals[i - 1], 250ms) << i;
    }
  }
  EXPECT_LT(arrivals.back(), 3s);
}

TEST_F(SimTest, AQueueingControllerLosesRequestsBeyondItsQueueAndSaysSo) {
  ASSERT_TRUE(Start({"--fault", "queue,ms=50"}));
  RawPort port(device());
  ASSERT_TRUE(port.ok());
  Bytes burst;
  for (int i = 0; i < 70; ++i) burst.insert(burst.end(), kRead40017.begin(), kRead40017.end());
  port.Send(burst);
  // One in hand and 64 waiting are answered, 50 ms apart.
  const Bytes replies = port.Receive(70 * kReply40017.size(), 65 * 50ms + 2s);
  // 65 of the 70 requests are answered, 455 bytes. The read asks for all 70 answers, so surplus
  // ones would show as well.
  EXPECT_EQ(replies.size(), 65 * kReply40017.size());
  sim_.Signal(SIGTERM);
  // The simulator has to be gone before its log is read, so that the count of 5 lost requests is
  // in it.
  ASSERT_EQ(sim_.Wait(5s), 0);
  EXPECT_NE(Stderr().find("queue: 5 request(s) lost, 64 were waiting already"), std::string::npos)
      << Stderr();
}

// --- Wire timing --------------------------------------------------------------------------

// With --wire-timing a reply takes what the line takes: the request's own 10
// bits a byte, the turnaround, then the reply byte by byte.
struct WireTimingCase {
  int baud;
  int turnaroundMs;
};

class WireTimingTest : public SimTest, public ::testing::WithParamInterface<WireTimingCase> {};

TEST_P(WireTimingTest, AReplyComesAtTheLinesPace) {
  const auto [baud, turnaroundMs] = GetParam();
  ASSERT_TRUE(Start({"--wire-timing", "--baud", std::to_string(baud), "--turnaround",
                     std::to_string(turnaroundMs)}));
  RawPort port(device());
  ASSERT_TRUE(port.ok());
  const Bytes request = WithCrc(Hex("01 03 00 00 00 0A"));  // 40001..40010: 25 bytes back
  const auto sent = Clock::now();
  port.Send(request);
  // Arrival of every byte, as the reads see it.
  std::vector<Clock::duration> arrivals;
  Bytes reply;
  while (reply.size() < 25 && Clock::now() - sent < 5s) {
    // Larger reads would give several bytes one arrival time, and the check of each byte's place
    // would mean nothing.
    const Bytes piece = port.Receive(1, 1s);  // one byte a read
    if (piece.empty()) break;
    arrivals.push_back(Clock::now() - sent);
    reply.insert(reply.end(), piece.begin(), piece.end());
  }
  ASSERT_EQ(reply.size(), 25u) << ToHex(reply);
  // Recomputes the CRC over the first 23 bytes and compares the whole frame, so the contents are
  // checked without fixing the register values.
  EXPECT_EQ(reply, WithCrc(Bytes(reply.begin(), reply.end() - 2))) << ToHex(reply);
  const double byteS = 10.0 / baud;
  const auto atLeast = [](double seconds) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  };
  // The first byte not before the request was on the wire and turned around,
  // the last not before the whole reply followed.
  EXPECT_GE(arrivals.front(), atLeast(8 * byteS + turnaroundMs / 1000.0));
  // The other 24 bytes follow the first: at 1200 baud that is 32 x 8.33 + 5, about 272 ms.
  EXPECT_GE(arrivals.back(), atLeast((8 + 24) * byteS + turnaroundMs / 1000.0));
  // Each byte no earlier than its place on the wire, counted from the
  // request (2 ms of slack). Only lower bounds: a reader that is late, as on
  // a loaded machine, sees bytes later, never earlier.
  for (std::size_t i = 1; i < arrivals.size(); ++i)
    EXPECT_GE(arrivals[i], atLeast((8 + i) * byteS + turnaroundMs / 1000.0 - 0.002)) << i;
}

// The baud rate alone names each case, so no two cases may share one.
INSTANTIATE_TEST_SUITE_P(Bauds, WireTimingTest,
                         ::testing::Values(WireTimingCase{1200, 5}, WireTimingCase{9600, 20},
                                           WireTimingCase{115200, 0}),
                         [](const auto& info) { return std::to_string(info.param.baud); });

TEST_F(SimTest, ARequestSentIntoAReplyIsLostAndCounted) {
  ASSERT_TRUE(Start({"--wire-timing", "--baud", "1200"}));
  RawPort port(device());
  ASSERT_TRUE(port.ok());
  const Bytes request = WithCrc(Hex("01 03 00 00 00 0A"));
  port.Send(request);
  // At 1200 baud the other 24 bytes need another 200 ms, so the request sent next falls inside the
  // reply.
  ASSERT_FALSE(port.Receive(1, 1s).empty());  // the reply has begun
  port.Send(kRead40017);                      // a master that does not wait
  // 600 ms is enough for the rest of the reply and for an answer to the second request, about 125
  // ms on the wire, had there been one.
  const Bytes rest = port.ReceiveFor(600ms);
  EXPECT_EQ(rest.size(), 24u) << "only the rest of the first reply: " << ToHex(rest);
  // And a request after the reply is answered as ever.
  port.Send(kRead40017);
  EXPECT_EQ(port.Receive(kReply40017.size(), 1s), kReply40017);
  sim_.Signal(SIGTERM);
  ASSERT_EQ(sim_.Wait(5s), 0);
  EXPECT_NE(Stderr().find("wire timing: 1 request(s) sent into a reply on the wire"),
            std::string::npos)
      << Stderr();
}

// --- mbpoll ------------------------------------------------------------------------------

TEST_F(SimTest, MbpollReadsTheDeviceId) {
  if (::access("/usr/bin/mbpoll", X_OK) != 0) {
    GTEST_SKIP() << "/usr/bin/mbpoll is not installed (Debian package mbpoll)";
  }
  ASSERT_TRUE(Start({"--slave", "1"}));
  {
    Master m(device(), 1);
    // 33 differs from the ID still in force, so the value mbpoll prints must come from the
    // register and not from the address it was given.
    ASSERT_TRUE(m.Write(40017, 33));  // shown, not yet the ID
  }
  // "timeout 10" keeps a stuck mbpoll from hanging the test, and "2>&1" brings its error messages
  // into the failure text. "-r 17" counts from 1, so it means register 40017.
  const std::string command =
      "timeout 10 /usr/bin/mbpoll -m rtu -a 1 -b 9600 -P none -t 4 "
      "-r 17 -c 1 -1 " +
      device() + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buf[256];
  while (std::fgets(buf, sizeof buf, pipe)) output += buf;
  // pclose returns a wait status, not an exit code, hence the WEXITSTATUS below.
  const int status = ::pclose(pipe);
  EXPECT_EQ(WEXITSTATUS(status), 0) << output;
  // mbpoll prints the register as "[17]:<blanks>33".
  const std::size_t at = output.find("[17]:");
  ASSERT_NE(at, std::string::npos) << output;
  // Skips the five characters of "[17]:" and then the blanks, whose number is not relied on.
  const std::size_t value = output.find_first_not_of(" \t", at + 5);
  EXPECT_EQ(output.substr(value, 2), "33") << output;
  // The number has to end after two digits, so that 330 does not pass for 33. The cast is needed
  // because isdigit is undefined for negative char values.
  EXPECT_TRUE(value + 2 >= output.size() ||
              !std::isdigit(static_cast<unsigned char>(output[value + 2])))
      << output;
}

}  // namespace
