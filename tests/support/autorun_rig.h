// The auto-run monitor shown as the main screen opens it, on the in-memory
// line at 9600 baud, controller 1.
#pragma once

#include "screens/autorun/form5.h"
#include "screens/main/form1.h"
#include "tests/support/screen_rig.h"

namespace k9t::testing {

class AutoRunRig : public ScreenRig {
 protected:
  AutoRunRig() {
    link.PortNumber = 4;
    link.PortSettings = "9600,N,8,1";
    link.BaudText = "9600";
    link.SlaveId = 1;
    host.RegisterForm<Form1>();
    host.RegisterForm<Form5>();
    // As the main screen opens it: show, then ActiveScreen.
    host.Show(Form5::kNumber);
    link.ActiveScreen = Form5::kNumber;
    Settle();
  }
  Form5& form() { return *static_cast<Form5*>(host.current()); }
};

}  // namespace k9t::testing
