// The virtual controller's saved registers (its --state file) as a test
// gives them: the file's first line, then one "40076=0" or "step2.40031=10"
// line each.
#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

namespace k9t::testing {

inline bool WriteSavedState(const QString& path, const QStringList& lines) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  f.write("# k9t-sim saved parameters v1\n");
  for (const QString& l : lines) f.write((l + "\n").toUtf8());
  return true;
}

}  // namespace k9t::testing
