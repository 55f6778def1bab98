// What the port box holds, read as the link takes it: a port number or a
// device name, or a network line's or the built-in controller's address.
#pragma once

#include <QString>

namespace k9t {

// The port box's rule, for the screens and the command line: an empty text
// is refused as empty; a text that begins with a number ("4", "+4", "&H4",
// see BeginsWithNumber) is a port number, 0 to 255; any other text names a
// device (`name`, blanks around it dropped). False with the reason in words.
bool ParsePortText(const QString& text, int* number, QString* name, QString* error);

}  // namespace k9t
