#include <QApplication>
#include <QTextStream>
#include <cstdio>

#include "about.h"
#include "cli.h"
#include "command_line.h"
#include "dialogs.h"
#include "forms.h"
#include "host.h"
#include "language.h"
#include "module1.h"
#include "runtime_dir.h"
#include "serial_line.h"

int main(int argc, char* argv[]) {
  k9t::SetProgramIdentity();
  k9t::UseParentConsole(argc);
  const QStringList arguments = k9t::Arguments(argc, argv);

  // Commands that run without a window go here, each one `if` before the
  // window starts. scan, backup, compare, restore: the care tools.
  if (argc > 1 && k9t::care::IsCareCommand(argv[1])) return k9t::care::RunCareCommand(argc, argv);
  {
    QTextStream out(stdout), err(stderr);
    if (const auto code = k9t::AnswerCommandLine(arguments, out, err)) return *code;
  }

  const auto runtimeDir = k9t::ProvideRuntimeDir();
  k9t::RefuseToStartWithoutDisplay(true);
  QApplication app(argc, argv);
  k9t::RefuseToStartWithoutDisplay(false);
  {
    QTextStream err(stderr);
    if (const auto code = k9t::RefuseUnknownArguments(app.arguments(), err)) return *code;
  }
  QGuiApplication::setDesktopFileName(QStringLiteral("k9t-tool"));
  // Without the file the standard buttons stay in English; the tool works.
  k9t::InstallQtChinese(app);
  k9t::Module1 link;
  k9t::QtDialogs dialogs;
  k9t::Host host(link, dialogs, [] { return std::make_unique<k9t::SerialPortLine>(); });
  k9t::RegisterForms(host);
  host.Show(k9t::screens::kMain);
  return app.exec();
}
