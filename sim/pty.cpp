/*
 * Opens the pseudo-terminal pair, sets and reads its line speed, and keeps a symlink to it.
 * OpenPty fills a Pty step by step and closes whatever it had opened if a step fails; ClosePty
 * ends its use. The speed functions share one rate table, while CreateLink and RemoveLink work on
 * paths alone.
 */
#include "sim/pty.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace k9t::sim {
namespace {

struct Rate {
  const char* text;
  speed_t speed;
};

// Searched by text and by speed_t. The numeric rate is read from the text with atoi, since a
// speed_t constant need not equal the rate it names.
constexpr Rate kRates[] = {
    {"1200", B1200},     {"2400", B2400},     {"4800", B4800},     {"9600", B9600},
    {"19200", B19200},   {"38400", B38400},   {"57600", B57600},   {"115200", B115200},
    {"230400", B230400}, {"460800", B460800}, {"921600", B921600},
};

// Starts from the terminal's present settings, so a `baud` missing from the table leaves the speed
// unchanged and is no error.
bool MakeRaw(int fd, const std::string& baud, std::string* error, const char* what) {
  termios tio{};
  if (::tcgetattr(fd, &tio) != 0) {
    if (error) *error = std::string("tcgetattr on the pty ") + what + ": " + std::strerror(errno);
    return false;
  }
  ::cfmakeraw(&tio);
  // CLOCAL ignores modem control lines and CREAD enables the receiver.
  tio.c_cflag |= CLOCAL | CREAD;
  tio.c_cc[VMIN] = 1;
  tio.c_cc[VTIME] = 0;
  for (const Rate& rate : kRates) {
    if (baud == rate.text) {
      ::cfsetispeed(&tio, rate.speed);
      ::cfsetospeed(&tio, rate.speed);
    }
  }
  if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
    if (error) *error = std::string("tcsetattr on the pty ") + what + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace

// Expects a Pty without open descriptors, since they would be overwritten. The slave can be opened
// only after grantpt and unlockpt.
bool OpenPty(const std::string& baud, Pty* pty, std::string* error) {
  auto fail = [&](const char* step) {
    // The message is built before ClosePty, whose close calls may change errno.
    if (error) *error = std::string(step) + ": " + std::strerror(errno);
    ClosePty(pty);
    return false;
  };
  pty->master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (pty->master < 0) return fail("posix_openpt");
  if (::grantpt(pty->master) != 0) return fail("grantpt");
  if (::unlockpt(pty->master) != 0) return fail("unlockpt");
  char name[128];
  if (::ptsname_r(pty->master, name, sizeof name) != 0) return fail("ptsname");
  pty->path = name;
  pty->slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (pty->slave < 0) return fail("open pty slave");
  // MakeRaw has written its own message, so fail() is not used here: it would overwrite it.
  if (!MakeRaw(pty->slave, baud, error, "slave") || !MakeRaw(pty->master, baud, error, "master")) {
    ClosePty(pty);
    return false;
  }
  const int flags = ::fcntl(pty->master, F_GETFL);
  if (flags < 0 || ::fcntl(pty->master, F_SETFL, flags | O_NONBLOCK) != 0) return fail("fcntl");
  return true;
}

int StandardBaud(const std::string& text) {
  for (const Rate& rate : kRates)
    if (text == rate.text) return std::atoi(rate.text);
  return 0;
}

// Server::Serve ignores a request on 0 or a differing rate, but still answers on -1.
int TerminalBaud(int fd) {
  termios tio{};
  if (::tcgetattr(fd, &tio) != 0) return -1;
  const speed_t speed = ::cfgetospeed(&tio);
  for (const Rate& rate : kRates)
    if (speed == rate.speed) return std::atoi(rate.text);
  return 0;
}

void ClosePty(Pty* pty) {
  if (pty->slave >= 0) ::close(pty->slave);
  if (pty->master >= 0) ::close(pty->master);
  // Resetting both makes a second call do nothing.
  pty->slave = pty->master = -1;
}

bool CreateLink(const std::string& link, const std::string& target, std::string* error) {
  struct stat st {};
  // lstat looks at the link itself, so a dangling symlink still counts as one and may be replaced.
  if (::lstat(link.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
    if (error) *error = link + " exists and is not a symlink; not replacing it";
    return false;
  }
  // Make the new link under a temporary name and rename it into place, so
  // that the path always names a link.
  const std::string tmp = link + ".k9t-sim." + std::to_string(::getpid());
  ::unlink(tmp.c_str());
  // The temporary name lies in the link's own directory because rename cannot cross filesystems.
  // symlink fails on an existing name, hence the unlink before it.
  if (::symlink(target.c_str(), tmp.c_str()) != 0) {
    if (error) *error = "cannot create symlink " + link + ": " + std::strerror(errno);
    return false;
  }
  if (::rename(tmp.c_str(), link.c_str()) != 0) {
    if (error) *error = "cannot create symlink " + link + ": " + std::strerror(errno);
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}

void RemoveLink(const std::string& link, const std::string& target) {
  char buf[4096];
  // readlink adds no terminator, so one byte is held back for it. A missing path or a non-link
  // gives -1.
  const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf - 1);
  if (n < 0) return;
  buf[n] = '\0';
  // Compares the stored text, so a link since pointed at another terminal stays.
  if (target == buf) ::unlink(link.c_str());
}

}  // namespace k9t::sim
