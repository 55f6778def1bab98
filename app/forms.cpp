#include "forms.h"

#include "host.h"

namespace k9t {

void RegisterForms(Host& host) {
  // The screens register here as they are built.
  (void)host;
}

}  // namespace k9t
