/*
 * Reads the system's serial ports and turns them into entries for the port box. Adapters are moved
 * ahead of the machine's own ports, then each port is matched to a number by asking the naming
 * rule in reverse, and its description is put together for display.
 */
#include "link/line/port_list.h"

#include <QCoreApplication>
#include <QSerialPortInfo>
#include <algorithm>

#include "link/line/serial_line.h"

namespace k9t {

QList<SystemPort> SystemPorts() {
  QList<SystemPort> ports;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
    ports.append({info.portName(), info.systemLocation(), info.description(), info.manufacturer(),
                  info.hasVendorIdentifier()});
  return ports;
}

bool IsMachinePort(const SystemPort& port) {
  if (port.usb) return false;
  // These names mark an adapter even when the system reports no USB vendor for it.
  for (const char* adapter : {"ttyUSB", "ttyACM", "cu.usb", "tty.usb"})
    if (port.name.startsWith(QLatin1String(adapter))) return false;
  return !port.description.contains(QLatin1String("USB"), Qt::CaseInsensitive);
}

QList<PortChoice> PortChoices(const QList<SystemPort>& given, const QProcessEnvironment& env,
                              PortScheme scheme) {
  QList<SystemPort> ports = given;
  // The partition has to be stable to keep the given order within both groups.
  std::stable_partition(ports.begin(), ports.end(),
                        [](const SystemPort& p) { return !IsMachinePort(p); });
  QList<PortChoice> choices;
  for (const SystemPort& p : ports) {
    QString text;
    // PortDevice only maps numbers to devices, so the numbers are tried in turn and the lowest
    // match wins. An empty device is skipped, or it would match a port whose location is empty.
    for (int n = 1; n <= 255 && text.isEmpty(); ++n) {
      const QString device = PortDevice(n, QString(), env, scheme);
      if (!device.isEmpty() && (device == p.location || device == p.name))
        text = QString::number(n);
    }
    const QString device = p.location.isEmpty() ? p.name : p.location;
    QString about = p.description;
    // A maker already named in the description is not repeated.
    if (!p.manufacturer.isEmpty() && !about.contains(p.manufacturer))
      about = about.isEmpty() ? p.manufacturer
                              : QCoreApplication::translate("k9t::SerialLine", "%1（%2）")
                                    .arg(about, p.manufacturer);
    if (IsMachinePort(p))
      about = about.isEmpty()
                  ? QCoreApplication::translate("k9t::SerialLine", "本机串口（不是 USB 转换器）")
                  : QCoreApplication::translate("k9t::SerialLine", "本机串口（不是 USB 转换器）：%1")
                        .arg(about);
    // Reached empty only by adapters, as machine ports were given a text above.
    if (about.isEmpty()) about = QCoreApplication::translate("k9t::SerialLine", "串口");
    // No number reaches this port, so its device goes into the box instead.
    if (text.isEmpty()) {
      choices.append({device, QStringLiteral("%1    %2").arg(device, about)});
    } else {
      choices.append({text, QStringLiteral("%1    %2    %3").arg(text, device, about)});
    }
  }
  return choices;
}

}  // namespace k9t
