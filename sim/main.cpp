// k9t-sim: a virtual two-axis stepper controller on a pseudo-terminal, for
// working with the operator tool without the machine.
#include <cstdio>
#include <string>
#include <vector>

#include "sim/gateway.h"
#include "sim/model.h"
#include "sim/options.h"
#include "sim/pty.h"
#include "sim/server.h"

// Sets up the model and serves it either through a Modbus TCP gateway or on a pseudo-terminal.
// Returns 2 for bad options, 1 when something cannot be set up, and 0 for help or a normal end.
int main(int argc, char** argv) {
  using namespace k9t::sim;
  std::string error;
  const std::optional<Options> parsed =
      ParseOptions(std::vector<std::string>(argv + 1, argv + argc), &error);
  if (!parsed) {
    std::fprintf(stderr, "k9t-sim: %s\n%s", error.c_str(), Usage().c_str());
    return 2;
  }
  const Options& options = *parsed;
  if (options.help) {
    std::fputs(Usage().c_str(), stdout);
    return 0;
  }
  // The signals must be caught before a serving loop starts: Gateway::Run ends by reading the
  // signal from SignalFd, and returning from it lets the destructors run.
  if (!InstallSignalHandlers(&error)) {
    std::fprintf(stderr, "k9t-sim: %s\n", error.c_str());
    return 1;
  }

  ModelConfig config;
  config.slave = options.slave;
  config.baud = BaudNumber(options.baud);
  config.statePath = options.statePath;
  config.inputs = options.inputs;
  config.warn = [](const std::string& message) {
    std::fprintf(stderr, "k9t-sim: %s\n", message.c_str());
  };
  // Declared ahead of the gateway and the server, which work on this one model, so it outlives
  // both.
  Model model(config);

  if (!options.modbusTcp.empty()) {
    Gateway gateway(options, model);
    if (!gateway.Init(&error)) {
      std::fprintf(stderr, "k9t-sim: %s\n", error.c_str());
      return 1;
    }
    std::printf("k9t-sim: modbus tcp %s\n", options.modbusTcp.c_str());
    std::printf("k9t-sim: slave %d behind a Modbus TCP gateway; port text mbtcp://%s\n",
                model.SlaveId(), options.modbusTcp.c_str());
    // Into a pipe stdout is buffered in full, and Run does not return until the end; without the
    // flush a script waiting for these lines would not see them.
    std::fflush(stdout);
    gateway.Run();
    return 0;
  }

  Pty pty;
  if (!OpenPty(options.baud, &pty, &error)) {
    std::fprintf(stderr, "k9t-sim: cannot create the pseudo-terminal: %s\n", error.c_str());
    return 1;
  }
  if (!options.linkPath.empty() && !CreateLink(options.linkPath, pty.path, &error)) {
    std::fprintf(stderr, "k9t-sim: %s\n", error.c_str());
    ClosePty(&pty);
    return 1;
  }

  // A failed Init sets rc instead of returning, so that the link and the terminal below are still
  // cleaned up. The inner block ends the server's life before its terminal is closed.
  int rc = 0;
  {
    Server server(options, pty.master, model);
    // The tool sets the line speed on its end of the terminal; the slave
    // side kept open here sees it.
    server.AnswerOnlyAt(pty.slave, StandardBaud(options.baud));
    if (!server.Init(&error)) {
      std::fprintf(stderr, "k9t-sim: %s\n", error.c_str());
      rc = 1;
    } else {
      std::printf("k9t-sim: device %s\n", pty.path.c_str());
      std::printf("k9t-sim: slave %d, %s,N,8,1; set K9T_PORT_<n>=%s to reach it as port n\n",
                  model.SlaveId(), options.baud.c_str(), pty.path.c_str());
      if (!options.linkPath.empty()) {
        std::printf("k9t-sim: link %s -> %s\n", options.linkPath.c_str(), pty.path.c_str());
      }
      std::fflush(stdout);
      server.Run();
    }
  }
  if (!options.linkPath.empty()) RemoveLink(options.linkPath, pty.path);
  ClosePty(&pty);
  return rc;
}
