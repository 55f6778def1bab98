// The per-user runtime directory Qt looks up (QStandardPaths::RuntimeLocation)
// for a start without a desktop session, where XDG_RUNTIME_DIR is not set:
// over ssh, under su or sudo, from a service. Qt would fall back to a folder
// of its own and warn about it on every start.
#pragma once

#include <QTemporaryDir>
#include <memory>

namespace k9t {

// When XDG_RUNTIME_DIR is unset or empty, points it at the folder Qt would
// fall back to, <temp>/runtime-<user>, creating it with mode 0700 when
// missing, so that nothing accumulates from start to start. When that folder
// is not this user's alone, a private temporary folder is made instead and
// returned: it lives as long as the returned object. Returns nullptr
// otherwise; changes nothing when the session has a runtime directory, or
// on systems without them (Windows, macOS).
std::unique_ptr<QTemporaryDir> ProvideRuntimeDir();

}  // namespace k9t
