// Stored projects for the virtual controller (its --state file) that run
// again and again without end, so that a monitor sees the step, both
// coordinates and the run count change.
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

// Three steps, run again and again: step 1 turns motor 1 out to 90 and
// motor 2 to 45 (1.5 s), step 2 brings motor 1 back to 45 and takes motor
// 2 on to 90 (0.75 s), step 3 brings both home (0.75 s and 1.5 s); each
// waits 0.3 s after its moves. The step changes about every 1.8, 1.05 and
// 1.8 s, and both coordinates move across every change.
inline bool WriteThreeStepProject(const QString& path) {
  static const char kState[] =
      "# k9t-sim saved parameters v1\n"
      "40026=3\n"  // three steps
      "40050=0\n"  // endless project loop
      "step1.40031=10\n"
      "step1.40032=9000\n"
      "step1.40035=300\n"
      "step1.40102=10\n"
      "step1.40103=4500\n"
      "step2.40030=1\n"
      "step2.40031=10\n"
      "step2.40032=4500\n"
      "step2.40035=300\n"
      "step2.40102=10\n"
      "step2.40103=4500\n"
      "step3.40030=1\n"
      "step3.40031=10\n"
      "step3.40032=4500\n"
      "step3.40035=300\n"
      "step3.40101=1\n"
      "step3.40102=10\n"
      "step3.40103=9000\n";
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
         file.write(kState) == qint64(sizeof kState - 1);
}

}  // namespace k9t::testing
