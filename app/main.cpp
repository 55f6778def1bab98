#include <QApplication>
#include <QTextStream>

#include "dialogs.h"
#include "forms.h"
#include "host.h"
#include "module1.h"
#include "serial_line.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  k9t::Module1 link;
  k9t::QtDialogs dialogs;
  k9t::Host host(link, dialogs, [] { return std::make_unique<k9t::SerialPortLine>(); });
  k9t::RegisterForms(host);
  if (!host.CanShow(1)) {
    QTextStream(stderr) << "k9t-tool: this build has no main screen yet\n";
    return 1;
  }
  host.Show(1);
  return app.exec();
}
