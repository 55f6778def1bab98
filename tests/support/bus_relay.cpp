// A relay of the tests between another master and the virtual controller,
// as a second listener sits on the same RS-485 wire: it makes two
// pseudo-terminals, one for the master and one for the listener, copies
// the master's bytes to the controller's terminal and the controller's
// back, and a copy of both directions to the listener's terminal, there
// with noise put between the pieces (--noise-every N: bytes no frame starts
// with, at every N-th turn of the talk) and the pieces split (--split: in one- to
// five-byte parts, a millisecond apart).
//
//   bus_relay --sim /dev/pts/N [--noise-every N] [--split] [--seed S]
// prints "master /dev/pts/A" and "listener /dev/pts/B", then relays until
// SIGTERM.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

volatile std::sig_atomic_t g_stop = 0;
extern "C" void Stop(int) { g_stop = 1; }

struct Pty {
  int master = -1, slave = -1;
  std::string name;
};

bool Open(Pty* p) {
  char name[256] = {};
  if (::openpty(&p->master, &p->slave, name, nullptr, nullptr) != 0) return false;
  termios t{};
  ::tcgetattr(p->slave, &t);
  ::cfmakeraw(&t);
  ::tcsetattr(p->slave, TCSANOW, &t);
  p->name = name;
  return true;
}

void WriteAll(int fd, const unsigned char* data, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, data, n);
    if (w <= 0) return;
    data += w;
    n -= static_cast<size_t>(w);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string sim;
  int noiseEvery = 0;
  bool split = false;
  unsigned seed = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--sim" && i + 1 < argc) sim = argv[++i];
    else if (a == "--noise-every" && i + 1 < argc) noiseEvery = std::atoi(argv[++i]);
    else if (a == "--split") split = true;
    else if (a == "--seed" && i + 1 < argc) seed = static_cast<unsigned>(std::atoi(argv[++i]));
    else {
      std::fprintf(stderr, "bus_relay: unknown argument %s\n", a.c_str());
      return 2;
    }
  }
  const int controller = ::open(sim.c_str(), O_RDWR | O_NOCTTY);
  if (controller < 0) {
    std::perror("bus_relay: the controller's terminal");
    return 1;
  }
  termios t{};
  ::tcgetattr(controller, &t);
  ::cfmakeraw(&t);
  ::tcsetattr(controller, TCSANOW, &t);
  Pty master, listener;
  if (!Open(&master) || !Open(&listener)) {
    std::perror("bus_relay: openpty");
    return 1;
  }
  std::signal(SIGTERM, Stop);
  std::signal(SIGINT, Stop);
  std::printf("master %s\nlistener %s\n", master.name.c_str(), listener.name.c_str());
  std::fflush(stdout);
  std::mt19937 random(seed);
  const unsigned char noise[] = {0xFF, 0xFE, 0xFF, 0xF9};
  long turns = 0;
  int lastSide = -1;
  unsigned char buf[512];
  while (!g_stop) {
    pollfd fds[3] = {{master.master, POLLIN, 0}, {controller, POLLIN, 0}, {listener.master, POLLIN, 0}};
    if (::poll(fds, 3, 100) <= 0) continue;
    // Whatever the listener writes would go onto the wire: it is kept, to
    // be seen (there should be none).
    if (fds[2].revents & POLLIN) {
      const ssize_t n = ::read(listener.master, buf, sizeof buf);
      if (n > 0) std::fprintf(stderr, "bus_relay: the listener wrote %zd bytes\n", n);
    }
    for (int side = 0; side < 2; ++side) {
      if (!(fds[side].revents & POLLIN)) continue;
      const int from = side == 0 ? master.master : controller;
      const int to = side == 0 ? controller : master.master;
      const ssize_t n = ::read(from, buf, sizeof buf);
      if (n <= 0) continue;
      WriteAll(to, buf, static_cast<size_t>(n));
      // Where the talk turns, a frame has ended: the noise goes between
      // frames, not into one.
      if (side != lastSide && noiseEvery > 0 && ++turns % noiseEvery == 0)
        WriteAll(listener.master, noise, 1 + random() % sizeof noise);
      lastSide = side;
      if (!split) {
        WriteAll(listener.master, buf, static_cast<size_t>(n));
        continue;
      }
      for (ssize_t at = 0; at < n;) {
        const ssize_t part = std::min<ssize_t>(n - at, 1 + static_cast<ssize_t>(random() % 5));
        WriteAll(listener.master, buf + at, static_cast<size_t>(part));
        at += part;
        ::usleep(1000);
      }
    }
  }
  return 0;
}
