// The controller behind the screens fuzz target's in-memory line: the
// virtual controller's machine model, answering requests the way its
// libmodbus server does (a read or write outside the served block, a coil
// value other than on or off: an exception; a frame for another slave or with
// a bad CRC: silence). Also what every frame the tool writes must be.
#pragma once

#include <QByteArray>
#include <QString>

#include "sim/model.h"

namespace k9t::fuzz {

class Controller {
 public:
  Controller();

  // The reply the controller sends to `request`, empty for none; the write
  // takes effect unless the reply is an exception.
  QByteArray Serve(const QByteArray& request);
  sim::Model& model() { return model_; }

 private:
  sim::Model model_;
};

// Why a frame the tool wrote is not a well-formed request for slave `slave`
// inside the register and coil map, or a write to the broadcast address;
// empty when it is.
QString RequestFault(const QByteArray& frame, int slave);

bool CrcHolds(const QByteArray& frame);

}  // namespace k9t::fuzz
