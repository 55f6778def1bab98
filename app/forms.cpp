#include "forms.h"

#include "form1.h"
#include "host.h"

namespace k9t {

void RegisterForms(Host& host) {
  host.RegisterForm(Form1::kNumber,
                    [](Module1& link, ScreenHost& h) { return std::make_unique<Form1>(link, h); });
}

}  // namespace k9t
