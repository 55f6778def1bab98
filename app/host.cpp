#include "host.h"

#include <QCoreApplication>

#include "dialogs.h"
#include "focus_frame.h"
#include "status_strip.h"
#include "widgets.h"

namespace k9t {

Host::Host(Module1& link, Dialogs& dialogs, LineFactory lines)
    : link_(link), dialogs_(dialogs), lines_(std::move(lines)) {
  UseFocusFrame();
}

Host::~Host() {
  delete current_.data();
}

void Host::RegisterForm(int number, FormFactory factory) {
  factories_[number] = std::move(factory);
}

void Host::Show(int number) {
  const auto it = factories_.find(number);
  if (it == factories_.end()) return;
  // Leave: close the port, unload. The form may be inside its own click
  // handler, so it is destroyed once that handler has returned; it no longer
  // sends from now on.
  if (Screen* old = current_.data()) {
    old->leave();
    old->hide();
    old->deleteLater();
  }
  std::unique_ptr<Screen> form = it->second(link_, *this);
  current_ = form.release();
  StatusStrip* strip = StatusStrip::Attach(*current_, traffic_);
  QObject::connect(strip, &StatusStrip::monitorRequested, strip, [this] { ShowMonitor(); });
  current_->load();
  // The design's boxes hold captions in any language.
  FitCaptions(current_);
  current_->show();
}

bool Host::Ask(const QString& title, const QString& text) {
  return dialogs_.Ask(current_.data(), title, text);
}

void Host::Tell(const QString& title, const QString& text) {
  dialogs_.Tell(current_.data(), title, text);
}

void Host::ShowMonitor() {
  if (!monitor_) monitor_ = std::make_unique<TrafficMonitor>(traffic_, settings_);
  monitor_->show();
  monitor_->raise();
  monitor_->activateWindow();
}

void Host::Quit() {
  QCoreApplication::exit(0);
}

}  // namespace k9t
