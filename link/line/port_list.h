// The serial ports the system can see, and how the port box offers them:
// under the number that reaches each port where it has one, so that the
// box keeps its numeric meaning, with the adapter's description beside it.
#pragma once

#include <QList>
#include <QProcessEnvironment>
#include <QString>

#include "link/line/serial_line.h"

namespace k9t {

struct SystemPort {
  QString name;          // "ttyUSB0", "COM3"
  QString location;      // "/dev/ttyUSB0"
  QString description;   // the adapter's own name, e.g. "FT232R USB UART"
  QString manufacturer;  // e.g. "FTDI"
  bool usb = false;      // the system knows its USB vendor
};

// A port of the machine itself (ttyS0, a motherboard's COM1), not an adapter
// plugged in: no USB vendor, no USB in its name or description. A random
// pick from the list should not poll a device that is not the controller.
bool IsMachinePort(const SystemPort& port);

// What QSerialPortInfo lists now. Pseudo-terminals are not among them.
QList<SystemPort> SystemPorts();

struct PortChoice {
  QString text;   // what goes into the port box: the port's number, else its device
  QString shown;  // the line of the list: the text, the device and its description
};

// One choice for each port: the adapters first, in the order given, then
// the machine's own ports, named as such; `env` is the environment
// the port naming reads (K9T_PORT_<n>), `scheme` the system's naming
// (PortDevice).
QList<PortChoice> PortChoices(const QList<SystemPort>& ports, const QProcessEnvironment& env,
                              PortScheme scheme = kHostPortScheme);

}  // namespace k9t
