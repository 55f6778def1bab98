// The frame that shows which button or box has the keyboard focus: a
// rectangle drawn inside the focused control, over what the control draws,
// under every style and style sheet. It is a child of the control, as large
// as the control, and lets the mouse through: no control moves or changes
// its size.
#pragma once

class QWidget;

namespace k9t {

// From now on the focused button, box, list or field of every window shows
// the frame. Calling it again changes nothing.
void UseFocusFrame();

// The control that shows the frame now, for tests: nullptr when none does.
QWidget* FocusFramed();

}  // namespace k9t
