/*
 * Turns the argument vector into an Options value in one left-to-right pass, and stops at the
 * first bad argument with a message that names it. Numeric values go through one strict parser and
 * are then range-checked where they are used, so an accepted Options holds only values within the
 * stated limits. A repeated option replaces its earlier value, except for fault rules, which pile
 * up in the order given. File names and the gateway's host are stored as text without being tried.
 */
#include "sim/options.h"

#include <charconv>

namespace k9t::sim {
namespace {

// Succeeds only when the whole text is one number that fits T: "12x" stops at the x and fails, as
// do a leading space or plus sign and an overflow. A minus sign passes only for signed types. On
// failure *out keeps its old value.
template <typename T>
bool ParseInt(const std::string& text, T* out) {
  T value{};
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) return false;
  *out = value;
  return true;
}

}  // namespace

// The text is written by hand, separately from ParseOptions and the defaults in Options, so a new
// option or a changed default or limit has to be entered here too.
std::string Usage() {
  return "usage: k9t-sim [--slave N] [--baud TEXT] [--state FILE] [--link PATH] [--dump FILE]\n"
         "               [--fault RULE]... [--seed N] [--inputs BITS] [--wire-timing]\n"
         "               [--turnaround MS] [--fault-switch] [--verbose]\n"
         "               [--modbus-tcp [HOST:]PORT [--gateway-timeout MS]]\n"
         "\n"
         "A virtual two-axis controller: a Modbus RTU slave on a new pseudo-terminal.\n"
         "  --slave N      slave address 1..247 (default 1; a saved device ID wins)\n"
         "  --baud TEXT    line speed shown and set on the terminal (default 9600);\n"
         "                 requests sent at another standard rate go unanswered\n"
         "  --state FILE   where \"save parameters\" keeps registers and project\n"
         "  --link PATH    symlink PATH to the terminal device while running\n"
         "  --dump FILE    keep FILE updated with all holding registers (40001=180 ...)\n"
         "  --fault RULE   line fault: KIND[,nth=N][,every=N][,rate=P][,coil=C|register=R]\n"
         "                 [,ms=M][,count=C][,code=X][,byte=B]\n"
         "                 KIND: drop crc split delay garbage exception other-slave short stray\n"
         "                 queue (one request at a time, each ms long; up to 64 wait)\n"
         "                 echo (the adapter's: each request back as it is heard)\n"
         "                 coil=27: requests for coil 00027 (01/05/15, wire address 26);\n"
         "                 register=40105: 03/06/16/22/23 taking in 40105 (wire 104)\n"
         "                 exception,code=X: exception X (default 4) instead of the reply\n"
         "                 crc,byte=B: byte B changed (from the end when negative; -1,\n"
         "                 the default, is the CRC's last byte, -3 the last data byte)\n"
         "  --fault-switch the faults act only between SIGUSR1 and SIGUSR2\n"
         "  --seed N       seed for rate= faults (runs with one seed are reproducible)\n"
         "  --inputs BITS  initial states of inputs 1..5, e.g. 10100\n"
         "  --wire-timing  send at the pace of the baud rate (10 bits a byte), reply a\n"
         "                 turnaround after the request's own wire time\n"
         "  --turnaround MS  the controller's turnaround with --wire-timing (default 5)\n"
         "  --verbose      log requests and replies in hex to stderr\n"
         "  --modbus-tcp [HOST:]PORT  no pseudo-terminal: a Modbus TCP gateway (libmodbus)\n"
         "                 on HOST (default 127.0.0.1) in front of the controller; a request\n"
         "                 the controller leaves unanswered (another slave, a drop fault)\n"
         "                 gets the gateway's exception 0B after --gateway-timeout MS\n"
         "                 (default 1000)\n"
         "Signals: SIGINT/SIGTERM exit; SIGHUP power-cycles the controller;\n"
         "         SIGUSR1/SIGUSR2 turn the faults on/off with --fault-switch.\n";
}

// The type is unsigned, so "-9600" fails to parse and gives 9600, as "0" does through the second
// test. The result is therefore never 0.
std::uint32_t BaudNumber(const std::string& text) {
  std::uint32_t value = 0;
  return ParseInt(text, &value) && value > 0 ? value : 9600;
}

// Asking for help doesn't end the pass: a bad argument after --help still makes the whole call
// fail.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string* error) {
  Options o;
  // A null `error` is allowed; the caller then learns only that parsing failed.
  auto fail = [error](std::string message) -> std::optional<Options> {
    if (error) *error = std::move(message);
    return std::nullopt;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> inlineValue;
    // The split is at the first '=', so "--fault=drop,nth=2" keeps "drop,nth=2" whole as its
    // value. Short options aren't split, which makes "-v=1" an unknown option.
    if (const std::size_t eq = name.find('='); name.starts_with("--") && eq != std::string::npos) {
      inlineValue = name.substr(eq + 1);
      name.resize(eq);
    }
    // Taking the value from the next argument moves the loop's own index past it, so this may run
    // only once per option. The next argument is taken whatever it looks like, so in "--slave -3"
    // the -3 reaches the range check.
    const auto value = [&]() -> std::optional<std::string> {
      if (inlineValue) return inlineValue;
      if (i + 1 >= args.size()) return std::nullopt;
      return args[++i];
    };
    if (name == "--help" || name == "-h") {
      // "--help=" is refused too: the inline value is then empty but present.
      if (inlineValue) return fail(name + " takes no value");
      o.help = true;
    } else if (name == "--verbose" || name == "-v") {
      if (inlineValue) return fail(name + " takes no value");
      o.verbose = true;
    } else if (name == "--fault-switch") {
      if (inlineValue) return fail(name + " takes no value");
      o.faultSwitch = true;
    } else if (name == "--wire-timing") {
      if (inlineValue) return fail(name + " takes no value");
      o.wireTiming = true;
    } else {
      const bool known = name == "--slave" || name == "--baud" || name == "--state" ||
                         name == "--link" || name == "--dump" || name == "--fault" ||
                         name == "--seed" || name == "--inputs" || name == "--turnaround" ||
                         name == "--modbus-tcp" || name == "--gateway-timeout";
      // Tested before a value is fetched, so an unknown option at the end of the line is reported
      // as unknown rather than as lacking a value, and args[i] is still the argument as typed.
      if (!known) return fail("unknown option '" + args[i] + "'");
      const std::optional<std::string> v = value();
      if (!v) return fail(name + " needs a value");
      if (name == "--slave") {
        // An out-of-range number may already sit in o.slave when this fails, which does no harm
        // because `o` is dropped on every failure.
        if (!ParseInt(*v, &o.slave) || o.slave < 1 || o.slave > 247) {
          return fail("--slave must be a slave address from 1 to 247, got '" + *v + "'");
        }
      } else if (name == "--baud") {
        // Any text that isn't empty passes here; BaudNumber later turns one that isn't a number
        // into 9600.
        if (v->empty()) return fail("--baud needs a value");
        o.baud = *v;
      } else if (name == "--state" || name == "--link" || name == "--dump") {
        if (v->empty()) return fail(name + " needs a file name");
        (name == "--state" ? o.statePath : name == "--link" ? o.linkPath : o.dumpPath) = *v;
      } else if (name == "--fault") {
        std::string why;
        std::optional<FaultRule> rule = ParseFaultRule(*v, &why);
        if (!rule) return fail("--fault: " + why);
        o.faults.push_back(*rule);
      } else if (name == "--turnaround") {
        if (!ParseInt(*v, &o.turnaroundMs) || o.turnaroundMs < 0 || o.turnaroundMs > 10'000) {
          return fail("--turnaround must be 0 to 10000 milliseconds, got '" + *v + "'");
        }
      } else if (name == "--modbus-tcp") {
        // The last colon separates the port, so a host may contain colons itself. For
        // "localhost:1502" the colon is at 9 and the port is read from 10 on; without a colon the
        // whole text is the port. A colon at 0 means an empty host and is refused.
        const std::size_t colon = v->rfind(':');
        int port = 0;
        if (!ParseInt(v->substr(colon == std::string::npos ? 0 : colon + 1), &port) || port < 1 ||
            port > 65535 || colon == 0) {
          return fail("--modbus-tcp takes [HOST:]PORT with a port from 1 to 65535, got '" + *v +
                      "'");
        }
        o.modbusTcp = *v;
      } else if (name == "--gateway-timeout") {
        if (!ParseInt(*v, &o.gatewayTimeoutMs) || o.gatewayTimeoutMs < 1 ||
            o.gatewayTimeoutMs > 60'000) {
          return fail("--gateway-timeout must be 1 to 60000 milliseconds, got '" + *v + "'");
        }
      } else if (name == "--seed") {
        if (!ParseInt(*v, &o.seed)) return fail("--seed must be a whole number, got '" + *v + "'");
      } else if (name == "--inputs") {
        if (v->empty() || v->size() > 5 || v->find_first_not_of("01") != std::string::npos) {
          return fail("--inputs takes up to five 0/1 digits for inputs 1..5, got '" + *v + "'");
        }
        // Cleared first, so that a second --inputs replaces the earlier one entirely. The leftmost
        // digit is input 1: "101" turns on inputs 1 and 3 and leaves 2, 4 and 5 off.
        o.inputs = {};
        for (std::size_t b = 0; b < v->size(); ++b) o.inputs[b] = (*v)[b] == '1';
      }
    }
  }
  return o;
}

}  // namespace k9t::sim
