// Registers every form the program has with the host, under its screen number.
#pragma once

namespace k9t {
class Host;
void RegisterForms(Host& host);
}  // namespace k9t
