// For the screens' layout tests: every control given stands inside its
// window, none over another, and every caption is whole within its control.
#pragma once

#include <gtest/gtest.h>

#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QWidget>

namespace k9t::testing {

inline void ExpectLaidOut(const QWidget& window, const QList<QWidget*>& controls) {
  for (QWidget* w : controls) {
    SCOPED_TRACE(w->objectName().toStdString());
    EXPECT_TRUE(window.rect().contains(w->geometry()));
    if (auto* label = qobject_cast<QLabel*>(w)) {
      EXPECT_LE(label->heightForWidth(label->width()), label->height()) << label->width();
    }
    if (auto* button = qobject_cast<QPushButton*>(w)) {
      EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->width() - 8);
    }
    for (QWidget* other : controls) {
      if (other != w) {
        EXPECT_FALSE(w->geometry().intersects(other->geometry()))
            << other->objectName().toStdString();
      }
    }
  }
}

}  // namespace k9t::testing
