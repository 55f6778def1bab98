// What a request builder made: whether the arguments fit a frame, and the
// request it put on the line, by its handle: the transmission's sequence
// number and its frame. A reply arrives with the transmission it answers,
// so that nobody reads a shared buffer back to learn what went out.
#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace k9t {

struct RequestHandle {
  bool built = false;  // the arguments fit a frame
  quint64 seq = 0;     // its transmission on the line; 0: nothing went out
  QByteArray frame;
  bool sent() const { return seq != 0; }
  explicit operator bool() const { return built; }
};

}  // namespace k9t
