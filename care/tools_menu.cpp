/*
 * Puts the tool windows behind the main screen's menu. Four actions that the main screen already
 * has are enabled and wired; four more are created here and inserted after CompareAction. Both
 * groups go through `open`, which turns a window factory into a slot. It is meant to run once per
 * main screen: a second call would connect the first four again and insert the others twice.
 */
#include "care/tools_menu.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>

#include "screens/main/form1.h"

namespace k9t::care {

void AttachCareTools(Form1& main, ScreenHost& host) {
  // `make` runs at each trigger, so every click builds a new window. The slot keeps references to
  // main and host, so both must outlive its use.
  const auto open = [&main, &host](auto make) {
    return [&main, &host, make] {
      CareWindow* w = make(static_cast<LineOwner&>(main), host);
      w->show();
    };
  };
  // Each result of open() has its own closure type; std::function gives them one type for the
  // array.
  const std::pair<QAction*, std::function<void()>> wiring[] = {
      {main.FindAction,
       open([](LineOwner& m, ScreenHost& h) -> CareWindow* { return new ScanWindow(m, h); })},
      {main.BackupAction,
       open([](LineOwner& m, ScreenHost& h) -> CareWindow* { return new BackupWindow(m, h); })},
      {main.RestoreAction,
       open([](LineOwner& m, ScreenHost& h) -> CareWindow* { return new RestoreWindow(m, h); })},
      {main.CompareAction,
       open([](LineOwner& m, ScreenHost& h) -> CareWindow* { return new CompareWindow(m, h); })},
  };
  for (const auto& [action, slot] : wiring) {
    action->setEnabled(true);
    // With main as the context object, Qt drops the connection when main is destroyed.
    QObject::connect(action, &QAction::triggered, &main, slot);
  }
  // The step program's editor, after the parameter tools.
  QMenu* tools = main.findChild<QMenu*>("MenuTools");
  // The four actions above work without this menu; only the added entries need it.
  if (!tools) return;
  // A free function has no tr() of its own, so the translation context is named explicitly.
  auto* program =
      new QAction(QCoreApplication::translate("k9t::care::ProgramWindow", "工程编辑器…"), tools);
  program->setObjectName("ProgramAction");
  const QList<QAction*> actions = tools->actions();
  // If CompareAction is at index 3, `before` is the action at 4. If it is last or absent, `before`
  // is null and insertAction appends.
  const qsizetype after = actions.indexOf(main.CompareAction);
  QAction* before = after >= 0 ? actions.value(after + 1) : nullptr;
  tools->insertAction(before, program);
  QObject::connect(program, &QAction::triggered, &main, open([](LineOwner& m, ScreenHost& h) -> CareWindow* {
                     return new ProgramWindow(m, h);
                   }));
  // The line test, after the editor.
  auto* lineTest =
      new QAction(QCoreApplication::translate("k9t::care::LineTestWindow", "线路测试…"), tools);
  lineTest->setObjectName("LineTestAction");
  // Inserting before the same action again places this entry after the previous one, so the order
  // of these calls is the menu order.
  tools->insertAction(before, lineTest);
  QObject::connect(lineTest, &QAction::triggered, &main, open([](LineOwner& m, ScreenHost& h) -> CareWindow* {
                     return new LineTestWindow(m, h);
                   }));
  // Listening to another master, after the line test.
  auto* listen =
      new QAction(QCoreApplication::translate("k9t::care::ListenWindow", "只监听…"), tools);
  listen->setObjectName("ListenAction");
  tools->insertAction(before, listen);
  QObject::connect(listen, &QAction::triggered, &main, open([](LineOwner& m, ScreenHost& h) -> CareWindow* {
                     return new ListenWindow(m, h);
                   }));
  // The acceptance run, after the line tools.
  auto* commission = new QAction(
      QCoreApplication::translate("k9t::care::CommissionWindow", "调试验收…"), tools);
  commission->setObjectName("CommissionAction");
  tools->insertAction(before, commission);
  QObject::connect(commission, &QAction::triggered, &main,
                   open([](LineOwner& m, ScreenHost& h) -> CareWindow* {
                     return new CommissionWindow(m, h);
                   }));
}

}  // namespace k9t::care
