// The main screen's menu "语言 / Language": Chinese or English for the
// window, remembered for the next start.
#pragma once

class QWidget;

namespace k9t {

class ScreenHost;

// Adds the menu to the window's menu bar. Choosing the other language keeps
// the choice and says, in both languages, that it applies from the next
// start: the screens are not rebuilt under a running command.
void AddLanguageEntry(QWidget& window, ScreenHost& host);

}  // namespace k9t
