#include "forms.h"

#include "form1.h"
#include "form4.h"
#include "host.h"
#include "motor_params.h"

namespace k9t {

void RegisterForms(Host& host) {
  host.RegisterForm<Form1>();
  host.RegisterForm<Form2>();
  host.RegisterForm<Form4>();
  host.RegisterForm<Form6>();
}

}  // namespace k9t
