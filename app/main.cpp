#include <QApplication>
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

#include "app/about.h"
#include "app/command_line.h"
#include "app/dialogs.h"
#include "app/forms.h"
#include "app/host.h"
#include "app/runtime_dir.h"
#include "care/cli.h"
#include "care/commission_cli.h"
#include "files/settings.h"
#include "lines/lines.h"
#include "link/module1.h"
#include "translations/language.h"

int main(int argc, char* argv[]) {
  k9t::SetProgramIdentity();
  k9t::HoldRunningMark();
#ifndef K9T_CONSOLE_FORM
  k9t::UseParentConsole(argc);
#endif
  const QStringList arguments = k9t::Arguments(argc, argv);

  // Commands that run without a window go here, each one `if` before the
  // window starts. scan, backup, compare, restore: the care tools.
  if (k9t::care::IsCareCommand(arguments)) return k9t::care::RunCareCommand(argc, argv);
  // commission: the acceptance run and its report.
  if (k9t::care::IsCommissionCommand(arguments)) {
    const auto runtimeDir = k9t::ProvideRuntimeDir();
    return k9t::care::RunCommissionCommand(argc, argv);
  }
  k9t::Language windowLanguage = k9t::Language::Chinese;
  {
    // --help, --version and a usage error speak the command line's
    // language; the window's start its own, should it fail.
    QCoreApplication core(argc, argv);
    k9t::InstallLanguage(core, k9t::CommandLineLanguage(arguments));
    QTextStream out(stdout), err(stderr);
    if (const auto code = k9t::AnswerCommandLine(arguments, out, err)) return *code;
#ifdef K9T_CONSOLE_FORM
    // The console form opens no window: the window program beside it does,
    // and the prompt comes back at once.
    return k9t::StartWindowProgram(arguments, err);
#endif
    windowLanguage = k9t::WindowLanguage(arguments);
    k9t::InstallLanguage(core, windowLanguage);
    k9t::RefuseToStartWithoutDisplay(true);
  }

  const auto runtimeDir = k9t::ProvideRuntimeDir();
  QApplication app(argc, argv);
  k9t::RefuseToStartWithoutDisplay(false);
  {
    k9t::InstallLanguage(app, k9t::CommandLineLanguage(arguments));
    QTextStream err(stderr);
    if (const auto code = k9t::RefuseUnknownArguments(app.arguments(), err)) return *code;
  }
  QGuiApplication::setDesktopFileName(QStringLiteral("k9t-tool"));
  // Every window, the message boxes too, carries the program's icon.
  QApplication::setWindowIcon(k9t::ProgramIcon());
  // Without Qt's file the standard buttons stay in English; the tool works.
  k9t::InstallLanguage(app, windowLanguage);
  k9t::Module1 link;
  k9t::QtDialogs dialogs;
  // The port box picks the line: a serial port, a device server or a Modbus
  // TCP gateway on the network, or the built-in controller.
  const k9t::Lines lines;
  k9t::Host host(link, dialogs, [&lines] { return lines.New(); });
  // The built-in controller's save that did not reach its file is told as
  // such, beside the refusal the screen reports.
  lines.setBuiltinTrouble(
      [&host](const QString& why) { host.Tell(k9t::Screen::NoticeTitle(), why); });
  k9t::Settings settings;
  host.KeepSettings(&settings);
  // How the adapter's echo is taken, as chosen in the status strip.
  if (const auto choice = settings.adapterEcho())
    lines.Echo().setChoice(k9t::EchoChoiceOf(*choice).value_or(k9t::EchoChoice::Detect));
  QObject::connect(&settings, &k9t::Settings::forgotten, [&lines] {
    lines.Echo().setChoice(k9t::EchoChoice::Detect);
  });
  k9t::RegisterForms(host);
  host.Show(k9t::screens::kMain);
  return app.exec();
}
