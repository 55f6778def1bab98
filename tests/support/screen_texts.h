// What the screen tests ask of the texts a person reads: whether one is
// still in Chinese, and whether a control belongs to the status strip,
// which has texts of its own.
#pragma once

#include <QObject>
#include <QString>
#include <algorithm>

#include "screens/status/status_strip.h"

namespace k9t::testing {

inline bool IsChinese(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) ||
         (u >= 0xFF00 && u <= 0xFFEF) || (u >= 0x3000 && u <= 0x303F);
}

inline bool HasChinese(const QString& text) {
  return std::any_of(text.begin(), text.end(), IsChinese);
}

inline bool InStatusStrip(const QObject* o) {
  for (; o; o = o->parent())
    if (qobject_cast<const StatusStrip*>(o)) return true;
  return false;
}

}  // namespace k9t::testing
