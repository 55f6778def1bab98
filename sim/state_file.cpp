/*
 * Turns registers and per-step parameters into lines of number=value text and back, and puts such
 * text on disk through a temporary file renamed over the target. Saving formats the state and
 * hands it to the atomic writer; loading reads the whole file and passes it to the parser, which
 * changes the caller's state only once the last line has been accepted. The server's register dump
 * shares the formatter and the writer, but skips the sync.
 */
#include "sim/state_file.h"

#ifdef _WIN32
#include <filesystem>
#include <system_error>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>

namespace k9t::sim {
namespace {

constexpr std::string_view kHeader = "# k9t-sim saved parameters v1";

// Strict: the whole text must be one decimal number, so "", "12x" and " 12" fail, as does a value
// too big for long. A minus sign is accepted, which leaves range checks to the caller. On failure
// *out keeps its value.
bool ParseNumber(std::string_view text, long* out) {
  long value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) return false;
  *out = value;
  return true;
}

std::string ErrnoText() {
  return std::strerror(errno);
}

}  // namespace

int StepRegisterIndex(int number) {
  for (std::size_t i = 0; i < kStepRegisters.size(); ++i) {
    if (kStepRegisters[i] == number) return static_cast<int>(i);
  }
  return -1;
}

std::string FormatState(const SavedState& state) {
  std::string out(kHeader);
  out += '\n';
  out += FormatRegisters(state.registers);
  for (int s = 0; s < kMaxSteps; ++s) {
    for (std::size_t i = 0; i < kStepRegisters.size(); ++i) {
      const auto value = state.steps[static_cast<std::size_t>(s)][i];
      // Zeros are left out to keep the file short. ParseState leaves unnamed entries alone, so a
      // zero comes back as zero only when the state passed in holds zero there.
      if (value == 0) continue;
      out += "step" + std::to_string(s + 1) + '.' + std::to_string(kStepRegisters[i]) + '=' +
             std::to_string(value) + '\n';
    }
  }
  return out;
}

bool ParseState(std::string_view text, SavedState* out, std::string* error) {
  // Work on a copy, so a bad line halfway through leaves *out as it was. Entries the text doesn't
  // name keep the caller's values, and of a repeated key the last one wins.
  SavedState state = *out;
  int lineNo = 0;
  bool headerSeen = false;
  auto fail = [&](const std::string& why) {
    if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
    return false;
  };
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    // A last line without a newline is still parsed: substr has taken the rest, and the emptied
    // text ends the loop.
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!headerSeen) {
      if (line != kHeader) return fail("not a k9t-sim state file (header missing)");
      headerSeen = true;
      continue;
    }
    if (line.empty() || line.front() == '#') continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return fail("expected number=value");
    std::string_view key = line.substr(0, eq);
    long value = 0;
    if (!ParseNumber(line.substr(eq + 1), &value) || value < 0 || value > 0xFFFF) {
      return fail("value is not 0..65535");
    }
    long step = 0;
    if (key.starts_with("step")) {
      const std::size_t dot = key.find('.');
      // For "step2.N" the dot is at 5, so one character from position 4 gives step 2, stored in
      // row 1. "step.N" leaves an empty number and fails.
      if (dot == std::string_view::npos || !ParseNumber(key.substr(4, dot - 4), &step) ||
          step < 1 || step > kMaxSteps) {
        return fail("bad step key '" + std::string(key) + "'");
      }
      key = key.substr(dot + 1);
    }
    long number = 0;
    if (!ParseNumber(key, &number)) return fail("bad register '" + std::string(key) + "'");
    const auto v = static_cast<std::uint16_t>(value);
    if (step > 0) {
      const int index = StepRegisterIndex(static_cast<int>(number));
      if (index < 0) return fail("register " + std::to_string(number) + " is not a step register");
      state.steps[static_cast<std::size_t>(step - 1)][static_cast<std::size_t>(index)] = v;
    } else {
      if (number < 40001 || number >= 40001 + kServedRegisters) {
        return fail("register " + std::to_string(number) + " is outside 40001..40107");
      }
      state.registers[static_cast<std::size_t>(number - 40001)] = v;
    }
  }
  // Only empty text gets here, since a wrong first line has already failed. The loop never ran, so
  // the line number is set by hand.
  if (!headerSeen) {
    lineNo = 1;
    return fail("file is empty");
  }
  *out = state;
  return true;
}

LoadResult LoadStateFile(const std::string& path, SavedState* out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (errno == ENOENT) return LoadResult::Missing;
    if (error) *error = "cannot read " + path + ": " + ErrnoText();
    return LoadResult::Corrupt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    if (error) *error = "cannot read " + path;
    return LoadResult::Corrupt;
  }
  std::string why;
  if (!ParseState(text.str(), out, &why)) {
    if (error) *error = path + ": " + why;
    return LoadResult::Corrupt;
  }
  return LoadResult::Loaded;
}

#ifdef _WIN32
// Windows has no fsync on a stream: written and flushed, then renamed over
// the old file, which the rename replaces.
bool WriteFileAtomically(const std::string& path, std::string_view contents, bool /*sync*/,
                         std::string* error) {
  const std::string tmp = path + ".tmp";
  {
    // The inner scope closes the stream before the rename, because Windows may refuse to rename a
    // file that is still open.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    out.flush();
    if (!out) {
      if (error) *error = "cannot write " + tmp;
      out.close();
      std::remove(tmp.c_str());
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    if (error) *error = "cannot rename " + tmp + " to " + path + ": " + ec.message();
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}
#else
bool WriteFileAtomically(const std::string& path, std::string_view contents, bool sync,
                         std::string* error) {
  // The temporary file sits beside the target, since a rename is atomic only within one file
  // system; the process id keeps two processes off the same file.
  const std::string tmp = path + ".tmp." + std::to_string(::getpid());
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (error) *error = "cannot create " + tmp + ": " + ErrnoText();
    return false;
  }
  const char* p = contents.data();
  std::size_t left = contents.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (error) *error = "cannot write " + tmp + ": " + ErrnoText();
      ::close(fd);
      ::unlink(tmp.c_str());
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  // Must come before the rename, or a crash could leave the new name on data that never reached
  // the disk.
  if (sync) ::fsync(fd);
  ::close(fd);
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    if (error) *error = "cannot rename " + tmp + " to " + path + ": " + ErrnoText();
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}
#endif

bool SaveStateFile(const std::string& path, const SavedState& state, std::string* error) {
  return WriteFileAtomically(path, FormatState(state), true, error);
}

std::string FormatRegisters(const Registers& registers) {
  std::string out;
  // The longest line, "40001=65535" and its newline, takes 12 bytes.
  out.reserve(registers.size() * 12);
  for (std::size_t i = 0; i < registers.size(); ++i) {
    out += std::to_string(40001 + i) + '=' + std::to_string(registers[i]) + '\n';
  }
  return out;
}

}  // namespace k9t::sim
