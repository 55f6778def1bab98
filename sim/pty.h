// The pseudo-terminal the virtual controller serves on.
#pragma once

#include <string>

namespace k9t::sim {

struct Pty {
  int master = -1;
  int slave = -1;  // kept open so that the tool may close and reopen the port
  std::string path;
};

// Opens a new pty, both sides raw and non-blocking on the master; `baud` is
// set as the line speed when it is a standard rate.
bool OpenPty(const std::string& baud, Pty* pty, std::string* error);
void ClosePty(Pty* pty);

// The line speed of a standard rate text ("9600"); 0 for any other text.
int StandardBaud(const std::string& text);
// The line speed the terminal is set to now (by whoever opened it last):
// a standard rate, 0 for another one, -1 when it cannot be read.
int TerminalBaud(int fd);

// Makes `link` a symlink to `target`, replacing an existing symlink but
// never another kind of file.
bool CreateLink(const std::string& link, const std::string& target, std::string* error);
// Removes `link` if it still points at `target`.
void RemoveLink(const std::string& link, const std::string& target);

}  // namespace k9t::sim
