#include "forms.h"

#include "form1.h"
#include "host.h"
#include "motor_params.h"

namespace k9t {

void RegisterForms(Host& host) {
  host.RegisterForm(Form1::kNumber,
                    [](Module1& link, ScreenHost& h) { return std::make_unique<Form1>(link, h); });
  host.RegisterForm(Form2::kNumber,
                    [](Module1& link, ScreenHost& h) { return std::make_unique<Form2>(link, h); });
  host.RegisterForm(Form6::kNumber,
                    [](Module1& link, ScreenHost& h) { return std::make_unique<Form6>(link, h); });
}

}  // namespace k9t
