#include "app/forms.h"

#include "app/about.h"
#include "app/host.h"
#include "app/language_menu.h"
#include "care/tools_menu.h"
#include "screens/autorun/form5.h"
#include "screens/main/form1.h"
#include "screens/manual/manual_debug.h"
#include "screens/motor_params/motor_params.h"
#include "screens/project/form4.h"

namespace k9t {

void RegisterForms(Host& host) {
  // The main screen carries the care tools' menu, the language menu and the
  // "关于" entry, apart from its own controls.
  host.RegisterForm(Form1::kNumber, [](Module1& link, ScreenHost& h) -> std::unique_ptr<Screen> {
    auto form = std::make_unique<Form1>(link, h);
    care::AttachCareTools(*form, h);
    AddLanguageEntry(*form, h);
    AddAboutEntry(*form, h);
    return form;
  });
  host.RegisterForm<Form2>();
  host.RegisterForm<Form3>();
  host.RegisterForm<Form4>();
  host.RegisterForm<Form5>();
  host.RegisterForm<Form6>();
  host.RegisterForm<Form7>();
}

}  // namespace k9t
