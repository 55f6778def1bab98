// The tooltip of every register box and command button of a screen: which
// register a box holds, its unit and the range the screen takes; which coil
// or register a button writes, whether it is a stop, and where a navigation
// button leads. Made from the register map, its captions, the command table
// and the screens' design tables, in the language the program speaks.
#pragma once

namespace k9t {

class Screen;

namespace tooltips {

// Gives the controls of `screen`, found by their design names, their
// tooltips (see Give); a control that has one already keeps it. The host
// calls it once a form is built.
void Attach(Screen& screen);

}  // namespace tooltips
}  // namespace k9t
