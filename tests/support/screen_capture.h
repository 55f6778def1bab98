// For tests that capture real windows under Xvfb: the whole X screen taken
// with ImageMagick's import, as an operator's screenshot, and the check that
// a capture shows a window where it stands.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QWidget>

namespace k9t::testing {

// The whole X screen into `name` in `folder` (made when it is missing): the
// file's path, or empty when import failed.
inline QString CaptureScreen(const QString& folder, const QString& name) {
  QDir().mkpath(folder);
  const QString file = QDir(folder).filePath(name);
  QProcess import;
  import.start(QStringLiteral("import"), {"-window", "root", file});
  import.waitForFinished(20000);
  return import.exitCode() == 0 ? file : QString();
}

// The capture shows the window: not one flat colour where it stands.
inline void ExpectCaptured(const QString& shot, const QWidget& window) {
  ASSERT_FALSE(shot.isEmpty()) << "import failed";
  const QImage image(shot);
  ASSERT_FALSE(image.isNull());
  const QRect area = window.frameGeometry().intersected(image.rect());
  ASSERT_FALSE(area.isEmpty());
  const QRgb first = image.pixel(area.topLeft());
  bool varied = false;
  for (int y = area.top(); y < area.bottom() && !varied; y += 5)
    for (int x = area.left(); x < area.right() && !varied; x += 5)
      varied = image.pixel(x, y) != first;
  EXPECT_TRUE(varied);
}

}  // namespace k9t::testing
