// A small form made for tests of the screen base: it probes the device-ID
// register, then reads the motor-1 target pair, shows what it read in Text1
// and echoes every byte into Text10.
#pragma once

#include <QLabel>

#include "app/host.h"
#include "link/module1.h"
#include "link/reply.h"
#include "screens/echo_display.h"
#include "screens/numeric_text.h"
#include "screens/screen.h"

namespace k9t::testing {

class ProbeForm : public Screen {
 public:
  ProbeForm(int number, Module1& link, ScreenHost& host) : Screen(number, link, host) {
    Text1 = new QLabel(this);
    Text1->setObjectName("Text1");
    Text10 = new EchoDisplay(this);
    Text10->setObjectName("Text10");
    Text10->resize(200, 100);
    SetEcho(Text10);
    Timer1.setInterval(120);
  }

  QLabel* Text1;
  EchoDisplay* Text10;

 protected:
  void OnTick() override {
    switch (CommState) {
      case 0:
        ReadRegisters(reg::DeviceId, 1);
        ReplyTag = 1;
        break;
      case 1:
        ReadRegisters(reg::RunDistance1Low, 2);
        ReplyTag = 2;
        break;
      default:
        break;
    }
  }
  void OnReply(const Reply& r) override {
    if (ReplyTag == 1 && CommState == 0 && r.Is(3, 5)) {
      Text1->setText(ShowInteger(r.Word(3)));
      CommState = 1;
    }
    if (ReplyTag == 2 && CommState == 1 && r.Is(3, 7)) {
      Text1->setText(ShowHundredths(r.Pair(3)));
      CommState = 2;
    }
  }
};

// Probe forms as screens 2 and 3, on port 4 with the design settings: a
// link as "设定" leaves it.
inline void SetUpProbeForms(Host& host, Module1& link) {
  for (int n : {2, 3})
    host.RegisterForm(
        n, [n](Module1& m, ScreenHost& h) { return std::make_unique<ProbeForm>(n, m, h); });
  link.PortNumber = 4;
  link.PortSettings = "9600,N,8,1";
  link.SlaveId = 1;
}

// Shows screen n as a navigation button does.
inline ProbeForm& ShowProbe(Host& host, Module1& link, int n) {
  host.Show(n);
  link.ActiveScreen = static_cast<std::uint8_t>(n);
  return *static_cast<ProbeForm*>(host.current());
}

}  // namespace k9t::testing
