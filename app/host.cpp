#include "app/host.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QWindow>

#include "app/dialogs.h"
#include "app/manual_window.h"
#include "app/screen_tips.h"
#include "link/comm_control.h"
#include "screens/focus_frame.h"
#include "screens/status/status_strip.h"
#include "screens/widgets.h"

namespace k9t {
namespace {

// The size a window of `frame` may have on `screen`, the task bar and the
// like left free.
QSize Room(const QScreen& screen, const QMargins& frame) {
  return screen.availableGeometry().size().shrunkBy(frame);
}

bool Fits(QSize size, QSize room) {
  return size.width() <= room.width() && size.height() <= room.height();
}

// The window of a form larger than the room on its screen. The form keeps
// its design size and every control its place in it; the window scrolls,
// and brings a control that takes the focus by the keyboard into view. The
// window's title and icon are the form's, and closing it closes the form.
class ScrolledWindow : public QScrollArea {
 public:
  explicit ScrolledWindow(Screen& form) {
    setObjectName(QStringLiteral("ScrolledWindow"));
    setFrameShape(QFrame::NoFrame);
    setWindowTitle(form.windowTitle());
    setWindowIcon(form.windowIcon());
    setWidget(&form);
    // A control that takes the focus comes into view whole, not only its
    // text cursor.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
      if (now == nullptr || !widget()->isAncestorOf(now)) return;
      const QRect at(now->mapTo(widget(), QPoint()), now->size());
      ensureVisible(at.center().x(), at.center().y(), at.width() / 2 + 1, at.height() / 2 + 1);
    });
  }

  // Sized to show as much of the form as `screen` has room for, no more,
  // and put at the top left of its available area.
  void FitInto(const QScreen& screen, const QMargins& frame) {
    const QSize design = widget()->size(), room = Room(screen, frame);
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    bool across = design.width() > room.width(), down = design.height() > room.height();
    down = down || (across && design.height() + bar > room.height());
    across = across || (down && design.width() + bar > room.width());
    const QSize whole = design + QSize(down ? bar : 0, across ? bar : 0);
    setMaximumSize(whole);
    resize(whole.boundedTo(room));
    move(screen.availableGeometry().topLeft());
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == widget() && event->type() == QEvent::WindowTitleChange)
      setWindowTitle(widget()->windowTitle());
    if (watched == widget() && event->type() == QEvent::WindowIconChange)
      setWindowIcon(widget()->windowIcon());
    return QScrollArea::eventFilter(watched, event);
  }

  void closeEvent(QCloseEvent* event) override {
    event->setAccepted(widget() == nullptr || widget()->close());
  }
};

// The other windows of the program that a layout sizes (the care tools,
// the traffic monitor) open no larger than the room on their screen, and on
// it.
class WindowFitter : public QObject {
 public:
  explicit WindowFitter(const QMargins& frame) : frame_(frame) { qApp->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (w == nullptr || !w->isWindow() ||
        (w->windowType() != Qt::Window && w->windowType() != Qt::Dialog) ||
        w->minimumSize() == w->maximumSize() || dynamic_cast<ScrolledWindow*>(w))
      return false;
    const QSize room = Room(*w->screen(), frame_);
    if (Fits(w->size(), room)) return false;
    w->resize(w->size().boundedTo(room));
    const QRect area = w->screen()->availableGeometry();
    const QRect at(w->pos(), w->size().grownBy(frame_));
    if (!area.contains(at)) w->move(area.topLeft());
    return false;
  }

 private:
  const QMargins& frame_;
};

}  // namespace

Host::Host(Module1& link, Dialogs& dialogs, LineFactory lines)
    : link_(link),
      dialogs_(dialogs),
      lines_(std::move(lines)),
      fitter_(std::make_unique<WindowFitter>(frame_)) {
  UseFocusFrame();
}

Host::~Host() {
  delete window();
}

QWidget* Host::window() const {
  return current_ ? current_->window() : nullptr;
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
    QWidget* window = old->window();  // the form, or the scroll area holding it
    window->hide();
    window->deleteLater();
  }
  std::unique_ptr<Screen> form = it->second(link_, *this);
  current_ = form.release();
  tooltips::Attach(*current_);
  StatusStrip* strip = StatusStrip::Attach(*current_, traffic_);
  strip->setEchoChoice(&current_->MSComm1.Echo(), settings_);
  QObject::connect(strip, &StatusStrip::monitorRequested, strip, [this] { ShowMonitor(); });
  AddManualKey(*current_, number);
  current_->load();
  // What the strip says is the line as load() left it, from the first
  // paint: not the design's closed port for a tick of its timer.
  strip->refresh();
  // The design's boxes hold captions in any language.
  FitCaptions(current_);
  Present(*current_);
  // What was told on the screen left (its commands that had no outcome) is
  // still to be read.
  dialogs_.Adopt(current_.data());
}

void Host::Present(Screen& form) {
  QWidget* window = &form;
  const auto scroll = [&] {
    auto* scrolled = new ScrolledWindow(form);
    scrolled->FitInto(*form.screen(), frame_);
    window = scrolled;
  };
  // The offscreen platform's screen is seen by no one: nothing to fit.
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) return form.show();
  // The frame of the window shown last stands for this one's, which is
  // known only once it is shown.
  if (!Fits(form.size(), Room(*form.screen(), frame_))) scroll();
  window->show();
  if (const QMargins frame = window->windowHandle()->frameMargins(); frame != frame_) {
    frame_ = frame;
    if (window == &form && !Fits(form.size(), Room(*form.screen(), frame_))) {
      scroll();
      window->show();
    } else if (auto* scrolled = dynamic_cast<ScrolledWindow*>(window)) {
      scrolled->FitInto(*scrolled->screen(), frame_);
    }
  }
}

bool Host::Ask(const QString& title, const QString& text) {
  return dialogs_.Ask(current_.data(), title, text);
}

void Host::Question(const QString& title, const QString& text,
                    std::function<void(bool)> answered) {
  dialogs_.Question(current_.data(), title, text, std::move(answered));
}

void Host::Tell(const QString& title, const QString& text, const QString& about) {
  dialogs_.Tell(current_.data(), title, text, about);
}

void Host::Withdraw(const QString& about, const QString& words) {
  dialogs_.Withdraw(about, words);
}

void Host::Inform(const QString& title, const QString& text) {
  dialogs_.Inform(current_.data(), title, text);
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
