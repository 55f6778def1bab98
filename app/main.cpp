#include <QApplication>

#include "cli.h"
#include "dialogs.h"
#include "forms.h"
#include "host.h"
#include "module1.h"
#include "serial_line.h"
#include "translation.h"

int main(int argc, char* argv[]) {
  // scan, backup, compare, restore: the care tools without a window.
  if (argc > 1 && k9t::care::IsCareCommand(argv[1])) return k9t::care::RunCareCommand(argc, argv);
  QApplication app(argc, argv);
  // Without the file the standard buttons stay in English; the tool works.
  k9t::InstallQtChinese(app);
  k9t::Module1 link;
  k9t::QtDialogs dialogs;
  k9t::Host host(link, dialogs, [] { return std::make_unique<k9t::SerialPortLine>(); });
  k9t::RegisterForms(host);
  host.Show(k9t::screens::kMain);
  return app.exec();
}
