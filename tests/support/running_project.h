// A stored project for the virtual controller (its --state file): two steps
// that turn both motors out and back, run again and again without end, so
// that a monitor sees the step, both coordinates and the run count change.
#pragma once

#include <QFile>
#include <QString>

namespace k9t::testing {

inline bool WriteRunningProject(const QString& path) {
  // 10 RPM moves 6 hundredths a millisecond: step 1 takes motor 1 to 90 and
  // motor 2 to 45 in 1.5 s, waits 0.3 s; step 2 brings both back.
  static const char kState[] =
      "# k9t-sim saved parameters v1\n"
      "40026=2\n"  // two steps
      "40050=0\n"  // endless project loop
      "step1.40031=10\n"
      "step1.40032=9000\n"
      "step1.40035=300\n"
      "step1.40102=10\n"
      "step1.40103=4500\n"
      "step2.40030=1\n"
      "step2.40031=10\n"
      "step2.40032=9000\n"
      "step2.40035=300\n"
      "step2.40101=1\n"
      "step2.40102=10\n"
      "step2.40103=4500\n";
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
         file.write(kState) == qint64(sizeof kState - 1);
}

}  // namespace k9t::testing
