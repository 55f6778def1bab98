// The per-user runtime directory Qt looks up (QStandardPaths::RuntimeLocation)
// for a start without a desktop session, where XDG_RUNTIME_DIR is not set:
// over ssh, under su or sudo, from a service. Qt would fall back to one of
// its own and warn about it on every start.
#pragma once

#include <QTemporaryDir>
#include <memory>

namespace k9t {

// When XDG_RUNTIME_DIR is unset or empty, creates a private directory
// (mode 0700, in the system's temporary folder) and points XDG_RUNTIME_DIR
// at it; the directory lives as long as the returned object. Returns
// nullptr, and changes nothing, when the session has one, or on systems
// without XDG runtime directories (Windows, macOS).
std::unique_ptr<QTemporaryDir> ProvideRuntimeDir();

}  // namespace k9t
