/*
 * Connects four actions of the main screen to the care windows: each trigger makes a new window on
 * the main screen and the host, and shows it.
 */
#include "tools_menu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "form1.h"

namespace k9t::care {

void AttachCareTools(Form1& main, ScreenHost& host) {
  const auto open = [&main, &host](auto make) {
    // make is copied into the slot, but main and host are held by reference and must outlive the
    // connection, which ends with main, its context object.
    return [&main, &host, make] {
      CareWindow* w = make(static_cast<LineOwner&>(main), host);
      w->show();
    };
  };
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
    QObject::connect(action, &QAction::triggered, &main, slot);
  }
}

}  // namespace k9t::care
