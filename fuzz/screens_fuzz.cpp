// One screen (K9T_FUZZ_SCREEN, a target each), offscreen, driven by
// arbitrary scripts until a button leads to another screen: ticks, clicks on any
// button, text typed, pasted or set by the program, clicks into boxes, combo
// choices, questions answered either way while the script goes on, and the controller's replies whole, split, byte by
// byte, merged, late, damaged, from another slave, refused or lost, the
// line lost and back, navigation wherever the buttons lead. Checked on
// every step:
//   - every frame written is a well-formed request for the link's slave,
//     inside the register and coil map;
//   - the invariants of the operator's commands (commands/invariants.h),
//     judged from the presses given, the frames written, the replies the
//     link handed the screen and the words told (tests/support/ledger_judge);
//   - a box the program filled shows a value its register has held in the
//     controller (or the design text, or what was typed), never one a
//     damaged or foreign reply carried;
//   - no notice or question takes the window's input (the stops stay
//     usable while any stands), and a box's value is written only as the
//     operator edited it, never as the program set it.
// The screen is built once and put back between inputs (its boxes, lists
// and ticks as built, the link's settings, the controller, the tap and the
// line afresh, the screen left, which ends every command it held, and
// loaded again). Nothing is painted.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>

#include "app/dialogs.h"
#include "app/forms.h"
#include "app/host.h"
#include "commands/command_table.h"
#include "fuzz/controller.h"
#include "fuzz/fuzz_input.h"
#include "link/comm_control.h"
#include "link/module1.h"
#include "link/protocol/pairs.h"
#include "link/protocol/registers.h"
#include "screens/autorun/form5.h"
#include "screens/file_log.h"
#include "screens/main/form1.h"
#include "screens/main/port_chooser.h"
#include "screens/manual/manual_debug_design.h"
#include "screens/motor_params/motor_params_design.h"
#include "screens/numeric_text.h"
#include "screens/project/form4_design.h"
#include "screens/screen_numbers.h"
#include "screens/status/traffic_monitor.h"
#include "screens/widgets.h"
#include "tests/support/frames.h"
#include "tests/support/ledger_judge.h"
#include "tests/support/memory_line.h"

namespace {

using namespace k9t;
using k9t::fuzz::Input;
namespace t = k9t::testing;

QString g_trail;  // what the script did, for the report

[[noreturn]] void Fail(const QString& what) {
  std::fprintf(stderr, "screens: %s\nsteps: %s\n", what.toUtf8().constData(),
               g_trail.right(3000).toUtf8().constData());
  std::abort();
}

// The program's own boxes, shown as the operator sees them (never painted):
// a screen's question stands until the script clicks one of its buttons.
// Only the care tools' blocking questions are answered here, at once. A
// notice's box is laid out with its fonts, which costs five times the rest
// of an input: the notices of one input in `kShownEvery` are shown (chosen by
// the input's bytes, so that a finding replays alike), the others only heard.
class AnswerDialogs : public QtDialogs {
 public:
  bool Ask(QWidget*, const QString&, const QString&) override {
    ++asked;
    return yes;
  }
  void Tell(QWidget* parent, const QString& title, const QString& text,
            const QString& about = {}) override {
    if (text.isEmpty()) Fail("a message without words");
    told << text;
    if (heard && title == Screen::NoticeTitle()) heard(text, about);
    if (shown) QtDialogs::Tell(parent, title, text, about);
  }
  void Withdraw(const QString& about, const QString& words = {}) override {
    if (withdrawn) withdrawn(about, words);
    if (shown) QtDialogs::Withdraw(about, words);
  }
  std::function<void(const QString& about, const QString& words)> withdrawn;
  static constexpr int kShownEvery = 8;
  bool shown = true;
  void Question(QWidget* parent, const QString& title, const QString& text,
                std::function<void(bool)> answered) override {
    ++questions;
    QtDialogs::Question(parent, title, text, std::move(answered));
  }
  int questions = 0;
  bool yes = true;
  int asked = 0;
  QStringList told;
  std::function<void(const QString& text, const QString& about)> heard;
};

const char* const kTexts[] = {"",      "0",     "1",     "-1",         "7",
                              "65535", "65536", "32767", "2147483647", "2147483648",
                              "1.5",   "0.005", "1e9",   "&HFFFF",     "１２３",
                              "abc",   "  7 ",  "-0",    "1e400",      "3.14159",
                              "1,5",   "24",    "25",    "300",        "9600",
                              "0.01",  "-0.01", "4",     "&O17",       "99999999999999999999"};

// The command a click on `name` gives on `screen`: a button of the command
// table, or an angle on either dial of the main screen.
const CommandRow* CommandOfClick(int screen, const QString& name) {
  QByteArray control = name.toLatin1();
  if (screen == screens::kMain && (name.startsWith(u"Option1_") || name == u"Combo1"))
    control = "Frame1";
  if (screen == screens::kMain && (name.startsWith(u"Option2_") || name == u"Combo2"))
    control = "Frame2";
  const CommandRow* row = CommandRowOf(screen, control.constData());
  return row && row->kind != CommandKind::FieldWrite ? row : nullptr;
}

struct BoxRegister {
  QString box;
  HoldingRegister reg;
};

// The boxes whose register is known, by screen.
std::vector<BoxRegister> MappedBoxes(int screen) {
  std::vector<BoxRegister> out;
  auto params = [&](const MotorParamsDesign& d) {
    for (const ParamBox& b : d.boxes) out.push_back({QString::fromLatin1(b.name), b.reg});
  };
  auto manual = [&](const ManualDebugDesign& d) {
    out.push_back({"Text1", d.speed});
    out.push_back(
        {"Text2", Low(static_cast<std::uint16_t>(d.speed.number + 1), RegUnit::Hundredths)});
    if (d.signalBoxes) {
      out.push_back({"Text3", reg::ProjectStartSignal});
      out.push_back({"Text4", reg::ProjectStopSignal});
    }
  };
  switch (screen) {
    case 2:
      params(Form2Design());
      break;
    case 6:
      params(Form6Design());
      break;
    case 3:
      manual(Form3Design());
      break;
    case 7:
      manual(Form7Design());
      break;
    case 4:
      for (const ProjectField& f : ProjectFields())
        out.push_back({QString::fromLatin1(f.name), f.reg});
      break;
    case 5:
      out.push_back({"Text3", reg::RunCountLow});
      out.push_back({"Text1", reg::Coordinate1Low});
      out.push_back({"Text14", reg::Coordinate2Low});
      break;
    default:
      break;
  }
  return out;
}

// Every text a register or pair has been shown as, by the value it held.
class Shown {
 public:
  void Note(const sim::Model& m) {
    for (int n = 40001; n <= 40107; ++n) {
      const std::uint16_t v = m.Reg(n);
      if (seen_ && v == last_[n - 40001] && (n == 40107 || m.Reg(n + 1) == last_[n - 40000]))
        continue;
      QSet<QString>& w = word_[n];
      w << ShowInteger(v) << ShowHundredths(v);
      if (n < 40107) {
        const std::uint32_t p = PairFromWords(v, m.Reg(n + 1));
        QSet<QString>& q = pair_[n];
        q << ShowInteger(p) << ShowHundredths(p) << ShowSignedHundredths(p)
          << ShowInteger(SignedPair(p));
        any_ += q;
      }
      any_ += w;
    }
    for (int n = 40001; n <= 40107; ++n) last_[n - 40001] = m.Reg(n);
    seen_ = true;
  }
  bool Held(const HoldingRegister& r, const QString& text) const {
    const auto& table = r.kind == RegKind::PairLow ? pair_ : word_;
    const auto it = table.find(r.number);
    return it != table.end() && it.value().contains(text);
  }
  bool Any(const QString& text) const { return any_.contains(text); }

 private:
  bool seen_ = false;
  std::array<std::uint16_t, 107> last_{};
  // Shared when copied: a fresh controller's is copied for every input.
  QMap<int, QSet<QString>> word_, pair_;
  QSet<QString> any_;
};

struct Held {
  QByteArray bytes;
};

#ifndef K9T_FUZZ_SCREEN
#define K9T_FUZZ_SCREEN 1
#endif

// The program's host, except that a button leading away from the target's
// screen ends the input there: the screen it leads to is another target's.
class FuzzHost : public Host {
 public:
  using Host::Host;
  void Show(int number) override {
    if (screen != 0 && number != screen) {
      left = true;
      return;
    }
    Host::Show(number);
  }
  int screen = 0;  // 0: any
  bool left = false;
};

class Session {
 public:
  explicit Session(int screen)
      : start_(screen), host_(link_, dialogs_, [this] {
          auto line = std::make_unique<MemoryLine>();
          line->setClock(&clock_);
          if (refuse_) line->refuseOpen(QStringLiteral("设备不存在"));
          // The judge sees every frame as it goes out, numbered as the link
          // numbers it, before any reply to it can come.
          line->setWriteHook([this, l = line.get()](const QByteArray& frame) {
            Screen* f = form();
            if (!f || l != this->line() || !judge_) return;
            judge_->Written(f->number(), frame, f->MSComm1.NextSeq(), clock_.ns,
                            std::min(rtoBefore_, f->MSComm1.Pace().Rto()), f->MSComm1.DueSlackNs());
          });
          lines_.push_back({line.get()});
          return line;
        }) {
    qputenv("K9T_PORT_4", "/dev/fuzz-line");
    RegisterForms(host_);
    shown_.Note(controller_.model());
    freshShown_ = shown_;
    // Any screen but the main one is reached after "设定" connected with
    // the design's values: port 4 (the script's line), 9600 baud, device 1.
    if (start_ != screens::kMain) {
      link_.PortNumber = 4;
      link_.PortSettings = QStringLiteral("9600,N,8,1");
      link_.BaudText = QStringLiteral("9600");
      link_.SlaveId = 1;
      link_.ActiveScreen = static_cast<std::uint8_t>(start_);
    }
    builtLink_ = {link_.PortNumber, link_.PortName,    link_.PortSettings, link_.BaudText,
                  link_.SlaveId,    link_.HomePressed, link_.ActiveScreen};
    Build();
  }
  ~Session() { qunsetenv("K9T_PORT_4"); }

  // Puts the screen back as it was built, with a fresh controller and line.
  void Reset() {
    // QTest's clock for the clicks it makes starts again: it runs 500 ms on
    // with every click and, run on for millions of inputs, overflows its int
    // (the widgets do not read it: they see the clicks sent to them).
    QTest::lastMouseTimestamp = 0;
    // The last input's questions are closed (a No) and its notices go.
    if (dialogs_.questions > 0)
      for (QMessageBox* box : Questions()) box->close();
    dialogs_.questions = 0;
    asked_.clear();
    dialogs_.CloseAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    controller_ = fuzz::Controller();
    // A fresh controller shows what the first one showed (shared, not rebuilt).
    shown_ = freshShown_;
    inbox_.clear();
    held_.clear();
    // The line lives on with the screen: what the last input wrote on it
    // has been looked at, and kept it would grow by every input.
    for (LineSeen& l : lines_)
      if (l.line) {
        l.line->clearWritten();
        l.seen = 0;
      }
    NewJudge();
    typed_.clear();
    dialogs_.told.clear();
    refuse_ = false;
    host_.left = false;
    // What the last input made of the link's settings goes too.
    link_.PortNumber = builtLink_.portNumber;
    link_.PortName = builtLink_.portName;
    link_.PortSettings = builtLink_.portSettings;
    link_.BaudText = builtLink_.baudText;
    link_.SlaveId = builtLink_.slaveId;
    link_.HomePressed = builtLink_.homePressed;
    link_.ActiveScreen = builtLink_.activeScreen;
    link_.Pace.Reset();
    // The tap starts empty, as the program's does: a monitor opened later
    // in the input shows this input's traffic only.
    host_.Tap()->clear();
    if (line()) line()->allowOpen();
    Screen* f = form();
    // Leaving ends every command the screen held (a stop waiting for its
    // echo too), so that nothing of one input reaches the next; a screen
    // that is not the one built is built afresh.
    if (!f || f->number() != start_ || !built_) {
      Build();
      return;
    }
    // Whatever the last input opened besides the screen is closed again, and
    // the traffic monitor forgets the last input's lines.
    const QWindowList windows = QGuiApplication::topLevelWindows();
    if (std::any_of(windows.begin(), windows.end(), [&](const QWindow* w) {
          return w->isVisible() && w != f->window()->windowHandle();
        }))
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w != f->window()) w->hide();
        if (auto* monitor = qobject_cast<TrafficMonitor*>(w)) monitor->clear();
      }
    f->leave();
    // The program builds a screen afresh whenever it is shown: what the last
    // input changed of this one goes back as it was built (its state, its
    // tick, what each widget shows and whether it can be used).
    f->CommState = builtState_.commState;
    f->ReplyTag = builtState_.replyTag;
    f->Timer1.setInterval(builtState_.interval);
    if (auto* main = qobject_cast<Form1*>(f)) main->ConnectNotice = builtState_.connectNotice;
    for (const BuiltWidget& b : builtWidgets_) b.Restore();
    for (auto& [edit, text] : builtTexts_)
      if (edit) edit->setText(text);
    for (auto& [combo, index] : builtChoices_)
      if (combo) combo->setCurrentIndex(index);
    for (auto& [button, on] : builtTicks_)
      if (button) button->setChecked(on);
    link_.RegisterControl(start_, &f->MSComm1);
    f->load();
    Settle();
    NoteBoxes();
  }

  void ShowNotices(bool shown) { dialogs_.shown = shown; }

  void Run(Input& in) {
    while (in.more() && !host_.left) {
      slaveBefore_ = link_.SlaveId;
      rtoBefore_ = form()->MSComm1.Pace().Rto();
      Step(in);
      Settle();
      Check();
    }
    // The screen is left: every command it held has its outcome told.
    if (Screen* f = form()) {
      f->leave();
      judge_->Left();
      if (!judge_->violations().empty()) Fail(judge_->Report());
    }
  }

 private:
  void NewJudge() {
    judge_ = std::make_unique<t::LedgerJudge>(
        [this](const CommandRow& row) {
          const QByteArrayView control(row.control);
          if (control == "Frame1") return QStringLiteral("设置电机1角度");
          if (control == "Frame2") return QStringLiteral("设置电机2角度");
          if (control == "Text3" && row.screen == screens::kAutoRun) return QStringLiteral("运行次数");
          const auto* b = form()->findChild<QAbstractButton*>(QString::fromLatin1(row.control));
          return b ? b->text() : QString::fromLatin1(row.control);
        },
        form() ? form()->Timer1.interval() : 120);
    // A command's notice is about "<screen>|<caption>"; the judge knows
    // the caption.
    const auto caption = [](const QString& about) {
      return about.contains(u'|') ? about.section(u'|', 1) : about;
    };
    dialogs_.heard = [this, caption](const QString& text, const QString& about) {
      judge_->Told(text);
      judge_->Stands(caption(about), text);
    };
    dialogs_.withdrawn = [this, caption](const QString& about, const QString& words) {
      if (words.isEmpty())
        judge_->Gone(caption(about));
      else
        judge_->Stands(caption(about), words);
    };
    opened_ = line() && line()->isOpen();
  }

  void Build() {
    host_.screen = 0;
    host_.Show(start_);
    host_.screen = start_;
    known_ = nullptr;
    Settle();
    built_ = form();
    // The system's ports are the machine's, not the script's, and slow to
    // list: the port box offers a list of its own.
    for (PortChooser* c : built_->findChildren<PortChooser*>())
      c->setSource([] {
        return QList<SystemPort>{
            {QStringLiteral("ttyUSB0"), QStringLiteral("/dev/ttyUSB0"), QString(), QString()}};
      });
    builtTexts_.clear();
    builtChoices_.clear();
    builtTicks_.clear();
    for (QLineEdit* e : built_->findChildren<QLineEdit*>()) builtTexts_.push_back({e, e->text()});
    for (QComboBox* c : built_->findChildren<QComboBox*>())
      builtChoices_.push_back({c, c->currentIndex()});
    for (QAbstractButton* b : built_->findChildren<QAbstractButton*>())
      if (b->isCheckable()) builtTicks_.push_back({b, b->isChecked()});
    builtWidgets_.clear();
    for (QWidget* w : built_->findChildren<QWidget*>()) builtWidgets_.push_back(BuiltWidget(w));
    builtState_ = {std::uint8_t(built_->CommState), std::uint8_t(built_->ReplyTag),
                   built_->Timer1.interval(), 0};
    if (auto* main = qobject_cast<Form1*>(built_.data()))
      builtState_.connectNotice = main->ConnectNotice;
  }

  // A widget as the screen was built, and put back so when changed.
  struct BuiltWidget {
    explicit BuiltWidget(QWidget* widget)
        : w(widget),
          disabled(widget->testAttribute(Qt::WA_ForceDisabled)),
          hidden(widget->isHidden()),
          sheet(widget->styleSheet()),
          palette(widget->palette()),
          toolTip(widget->toolTip()) {
      if (auto* l = qobject_cast<QLabel*>(widget)) text = l->text();
      if (auto* b = qobject_cast<QAbstractButton*>(widget)) text = b->text();
    }
    void Restore() const {
      if (!w) return;
      if (w->testAttribute(Qt::WA_ForceDisabled) != disabled) w->setEnabled(!disabled);
      if (w->isHidden() != hidden) w->setHidden(hidden);
      if (w->styleSheet() != sheet) w->setStyleSheet(sheet);
      if (w->palette() != palette) w->setPalette(palette);
      if (w->toolTip() != toolTip) w->setToolTip(toolTip);
      if (auto* l = qobject_cast<QLabel*>(w.data()); l && l->text() != text) l->setText(text);
      if (auto* b = qobject_cast<QAbstractButton*>(w.data()); b && b->text() != text)
        b->setText(text);
    }
    QPointer<QWidget> w;
    bool disabled, hidden;
    QString sheet;
    QPalette palette;
    QString toolTip, text;
  };

  Screen* form() const { return host_.current(); }
  MemoryLine* line() const { return lines_.empty() ? nullptr : lines_.back().line.data(); }

  void Settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Screen* f = form();
    if (f != known_) {
      known_ = f;
      // Nothing is painted: the widgets and their logic are what is tried.
      f->window()->setUpdatesEnabled(false);
      // Time is the script's: the poll timer never fires by itself, and a
      // lost line is tried again whenever the script lets events run.
      f->MSComm1.setReopenInterval(0);
      mapped_.clear();
      for (const BoxRegister& b : MappedBoxes(f->number())) mapped_[b.box] = b.reg;
      // The replies the link hands the screen, with the transmission each
      // answers, go to the judge as well (after the screen took them).
      QObject::disconnect(replies_);
      replies_ = QObject::connect(&f->MSComm1, &CommControl::OnComm, f, [this, f] {
        if (f->MSComm1.CommEvent() != CommControl::kReceiveEvent) return;
        judge_->Answered(f->MSComm1.Answered().seq, f->MSComm1.LastReceived());
      });
      // The screen's widgets are made when it is built: looked up once.
      edits_ = f->findChildren<QLineEdit*>();
      // Which changes of a box's text were the operator's edits.
      for (const QMetaObject::Connection& c : edited_) QObject::disconnect(c);
      edited_.clear();
      for (QLineEdit* e : edits_)
        edited_.push_back(QObject::connect(e, &QLineEdit::textChanged, e, [this, e] {
          if (e->objectName().isEmpty()) return;
          if (operating_ == e)
            judge_->Edited(e->objectName(), e->text());
          else
            judge_->SetByProgram(e->objectName(), e->text());
        }));
      combos_ = f->findChildren<QComboBox*>();
      buttons_ = f->findChildren<QAbstractButton*>();
      // A file dialog would wait for a person: the operator cancels it.
      for (LogControls* log : f->findChildren<LogControls*>())
        log->setFileChooser([](QWidget*, const QString&) { return QString(); });
      // The monitor's files: cancelled, or opened from a capture of its own
      // and from a file that is not one, in turn (an export is cancelled).
      if (auto* monitor = qobject_cast<Form5*>(f)) {
        monitor->setFileChoosers([] { return QString(); });
        monitor->setOpenChooser([this](QWidget*) {
          static const QString files[] = {QString(), CaptureFile(true), CaptureFile(false)};
          return files[filesOffered_++ % 3];
        });
      }
      NoteBoxes();
    }
    if (f->Timer1.isActive()) f->Timer1.stop();
    // Windows opened on the way (the traffic monitor, a care window) are
    // not painted either. (A widget shown for the first time gets a window
    // of its own: counting those is cheaper than listing the widgets.)
    const qsizetype windows = QGuiApplication::topLevelWindows().size();
    if (windows != windows_) {
      windows_ = windows;
      for (QWidget* w : QApplication::topLevelWidgets()) w->setUpdatesEnabled(false);
    }
  }

  // A capture's file (`good`) or a file that is not one, made once.
  static QString CaptureFile(bool good) {
    static QTemporaryDir dir;
    const QString path = dir.filePath(good ? QStringLiteral("capture.csv") : QStringLiteral("notes.csv"));
    if (!QFile::exists(path)) {
      QFile file(path);
      if (file.open(QIODevice::WriteOnly))
        file.write(good ? QByteArray("#k9t-plot,1\r\n#trigger,-0.5,\"x\"\r\nt,c1,c2\r\n-1.000,1.00,\r\n"
                                     "-0.500,,2.00\r\n0.000,,\r\n0.500,3.00,\r\n")
                        : QByteArray("a,b\r\n1,x\r\n"));
    }
    return path;
  }

  // What the boxes show as the input starts: the design's texts.
  void NoteBoxes() {
    boxes_.clear();
    for (QLineEdit* e : edits_) {
      boxes_ << e->text();
      design_ << e->text();
    }
  }

  void Deliver(const QByteArray& bytes, Input& in) {
    MemoryLine* l = line();
    if (!l || !l->isOpen() || bytes.isEmpty()) return;
    switch (in.Below(4)) {
      case 0:
        l->deliverBytewise(bytes);
        break;
      case 1: {
        const int k = 1 + in.Below(int(bytes.size()));
        l->deliver(bytes.left(k));
        if (in.Chance(50)) Tick(in);  // a pause longer than the tick
        if (line() == l && l->isOpen()) l->deliver(bytes.mid(k));
        break;
      }
      default:
        l->deliver(bytes);
        break;
    }
  }

  void Tick(Input& in) {
    const int ms = form()->Timer1.interval() + (in.Chance(20) ? in.Below(1500) : 0);
    // A stop pressed waits only for a free line, and at most a second for a
    // busy one: the time since the press counts against it, a tick at most
    // between two chances the screen has (a late tick gives it none).
    judge_->Passed(std::min(ms, form()->Timer1.interval()), form()->MSComm1.PortOpen(),
                   !form()->MSComm1.LineBusy());
    clock_.advanceMs(ms);
    controller_.model().Advance(ms);
    shown_.Note(controller_.model());
    form()->Tick();
  }

  // The oldest request the controller has not dealt with, answered.
  void Answer(Input& in) {
    if (inbox_.empty()) return;
    const QByteArray request = inbox_.front();
    inbox_.pop_front();
    const int kind = in.Below(12);
    g_trail += QStringLiteral(" answer%1(%2)").arg(kind).arg(QString::fromLatin1(request.toHex()));
    if (kind == 0) return;  // the request was never heard
    QByteArray reply = controller_.Serve(request);
    shown_.Note(controller_.model());
    switch (kind) {
      case 1:  // the reply is lost
        return;
      case 2:  // damaged: one byte of it changed
        if (!reply.isEmpty()) reply[in.Below(int(reply.size()))] ^= char(1 + in.Below(255));
        break;
      case 3:  // from another slave, with data of its own
        if (reply.size() > 4) {
          reply = reply.left(reply.size() - 2);
          reply[0] = char(std::uint8_t(reply[0]) % 247 + 1);
          for (int i = 3; i < reply.size(); ++i) reply[i] = char(in.Byte());
          reply = t::WithCrc(reply);
        }
        break;
      case 4:  // refused
        reply = t::ExceptionReply(request.size() > 1 ? std::uint8_t(request[1]) : 3, 4);
        break;
      case 5:  // late: later replies come after it, as on any one line
        held_.push_back({reply});
        return;
      case 6:  // noise first
        reply.prepend(in.Bytes(3));
        break;
      case 7:  // cut short
        reply.truncate(in.Below(int(reply.size()) + 1));
        break;
      case 8:  // merged with the next one
        if (!inbox_.empty()) {
          reply += controller_.Serve(inbox_.front());
          inbox_.pop_front();
          shown_.Note(controller_.model());
        }
        break;
      default:
        break;
    }
    // The controller answers in the order asked and the line keeps the
    // order of its bytes: a reply held back comes before this one.
    while (!held_.empty()) {
      Deliver(held_.front().bytes, in);
      held_.pop_front();
    }
    Deliver(reply, in);
  }

  void Step(Input& in) {
    Screen* f = form();
    const int op = in.Below(16);
    switch (op) {
      case 0:
      case 1:
      case 2:
        g_trail += QStringLiteral(" tick");
        Tick(in);
        break;
      case 3:
      case 4:
      case 5:
      case 6:
        Answer(in);
        break;
      case 7: {
        QList<QAbstractButton*> buttons;
        for (QAbstractButton* b : buttons_)
          if (b->isEnabled() && b->isVisible()) buttons << b;
        // A question that stands: its Yes and its No are there to click too.
        std::erase_if(asked_, [](const Asked& a) { return a.box.isNull() || !a.box->isVisible(); });
        for (const Asked& a : asked_)
          buttons << a.box->button(QMessageBox::Yes) << a.box->button(QMessageBox::No);
        if (buttons.isEmpty()) break;
        QAbstractButton* b = buttons[in.Below(int(buttons.size()))];
        dialogs_.yes = in.Chance(70);
        dialogs_.told.clear();
        const auto answers = std::find_if(asked_.begin(), asked_.end(), [b](const Asked& a) {
          return a.box->button(QMessageBox::Yes) == b || a.box->button(QMessageBox::No) == b;
        });
        if (answers != asked_.end()) {
          const bool yes = answers->box->button(QMessageBox::Yes) == b;
          const CommandRow* row = answers->row;
          asked_.erase(answers);
          g_trail += yes ? QStringLiteral(" yes") : QStringLiteral(" no");
          Give(yes ? row : nullptr, [&] { QTest::mouseClick(b, Qt::LeftButton); });
          break;
        }
        g_trail += QStringLiteral(" click(%1:%2)").arg(f->number()).arg(b->objectName());
        if (b->objectName() == u"Command4" && f->number() == screens::kMain) judge_->Lost();
        Give(CommandOfClick(f->number(), b->objectName()), [&] { QTest::mouseClick(b, Qt::LeftButton); });
        break;
      }
      case 8:
      case 9: {
        const QList<QLineEdit*>& edits = edits_;
        if (edits.isEmpty()) break;
        const int index = in.Below(int(edits.size()));
        QLineEdit* e = edits[index];
        if (!e->isEnabled() || !e->isVisible() || e->isReadOnly()) break;
        const QString text = in.Chance(80) ? QString::fromUtf8(kTexts[in.Below(std::size(kTexts))])
                                           : QString::fromUtf8(in.Bytes(12));
        g_trail += QStringLiteral(" type(%1:%2=%3)").arg(f->number()).arg(e->objectName(), text);
        typed_ << text;
        const bool plain =
            std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u' ' && c <= u'~'; });
        const int how = in.Below(10);
        if (how >= 7) {
          // The program puts a text into the box: never written as an edit.
          g_trail += QStringLiteral("(set)");
          e->setText(text);
        } else {
          operating_ = e;
          judge_->Editing(e->objectName());
          if (plain && how < 3) {  // key by key, as typed (QTest knows ASCII keys only)
            QTest::mouseClick(e, Qt::LeftButton);
            e->selectAll();
            QTest::keyClicks(e, text);
          } else {  // pasted over what the box held, or the box cleared
            e->selectAll();
            if (text.isEmpty())
              e->del();
            else
              e->insert(text);
          }
          operating_ = nullptr;
          judge_->Editing(QString());
        }
        typed_ << e->text();
        boxes_[index] = e->text();
        break;
      }
      case 10: {
        const QList<QLineEdit*>& edits = edits_;
        if (edits.isEmpty()) break;
        QLineEdit* e = edits[in.Below(int(edits.size()))];
        if (!e->isEnabled() || !e->isVisible()) break;
        g_trail += QStringLiteral(" into(%1)").arg(e->objectName());
        QTest::mouseClick(e, Qt::LeftButton);
        break;
      }
      case 11: {
        const QList<QComboBox*>& combos = combos_;
        if (combos.isEmpty()) break;
        QComboBox* c = combos[in.Below(int(combos.size()))];
        if (!c->isEnabled() || c->count() == 0) break;
        const int i = in.Below(c->count());
        g_trail += QStringLiteral(" combo(%1=%2)").arg(c->objectName()).arg(i);
        c->setCurrentIndex(i);
        Give(CommandOfClick(f->number(), c->objectName()), [&] { emit c->activated(i); });
        break;
      }
      case 12:
        if (!held_.empty()) {
          g_trail += QStringLiteral(" late");
          Deliver(held_.front().bytes, in);
          held_.pop_front();
        } else if (line() && line()->isOpen()) {
          g_trail += QStringLiteral(" stray");
          line()->deliver(QByteArray(1, char(in.Byte())));
        }
        break;
      case 13:
        if (line() && line()->isOpen()) {
          g_trail += QStringLiteral(" lost");
          refuse_ = true;
          judge_->Lost();
          line()->refuseOpen(QStringLiteral("设备不存在"));
          line()->pull(QStringLiteral("设备已不可用"));
        }
        break;
      case 14:
        g_trail += QStringLiteral(" back");
        refuse_ = false;
        if (line()) line()->allowOpen();
        QCoreApplication::processEvents();
        break;
      default:
        g_trail += QStringLiteral(" wait");
        clock_.advanceMs(in.Below(3000));
        controller_.model().Advance(0);
        f->MSComm1.Service();
        break;
    }
  }

  // The operator gives the command of `row` (none: not a command) by `act`;
  // a question answered No means it never reached the commands.
  void Give(const CommandRow* row, const std::function<void()>& act) {
    if (row) judge_->Pressing(*row, link_.SlaveId, clock_.ns);
    const int asked = dialogs_.asked;
    const int questions = dialogs_.questions;
    act();
    // A question the click put up: nothing is pressed until its Yes.
    QMessageBox* question = nullptr;
    if (dialogs_.questions != questions)
      for (QMessageBox* box : Questions())
        if (std::none_of(asked_.begin(), asked_.end(), [box](const Asked& a) { return a.box == box; }))
          question = box;
    if (question) asked_.push_back({question, row});
    if (!row) return;
    if (question || (dialogs_.asked != asked && !dialogs_.yes))
      judge_->Withdrawn();
    else
      judge_->Pressed();
  }

  // The questions that stand.
  static QList<QMessageBox*> Questions() {
    QList<QMessageBox*> list;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(w);
          box && box->isVisible() && box->objectName() == u"QuestionBox")
        list << box;
    return list;
  }

  void Check() {
    // Frames written since the last look, on whichever line wrote them.
    for (LineSeen& l : lines_) {
      if (!l.line) continue;
      if (l.screen == 0) l.screen = form()->number();
      qsizetype& seen = l.seen;
      const auto& frames = l.line->written();
      for (; seen < frames.size(); ++seen) {
        const QByteArray& frame = frames[seen];
        // The screen may change the link's slave within one step (a reply
        // taken after a request it wrote in the same step): a frame is for
        // the slave of the step's start or of its end.
        QString fault = fuzz::RequestFault(frame, link_.SlaveId);
        if (!fault.isEmpty() && slaveBefore_ != link_.SlaveId)
          fault = fuzz::RequestFault(frame, slaveBefore_);
        if (!fault.isEmpty())
          Fail(QStringLiteral("written %1: %2").arg(QString::fromLatin1(frame.toHex()), fault));
        inbox_.push_back(frame);
      }
    }
    // Whatever stands, the window's input is the operator's. (The windows,
    // not the widgets: listing those would cost more than the step.)
    if (QWindow* modal = QGuiApplication::modalWindow())
      judge_->Blocking(QStringLiteral("a modal “%1”").arg(modal->title()));
    for (QWindow* w : QGuiApplication::topLevelWindows())
      if (w->isVisible() && w->modality() != Qt::NonModal)
        judge_->Blocking(QStringLiteral("“%1”").arg(w->title()));
    // A closed or reopened line keeps no request.
    const bool open = line() && line()->isOpen();
    if (open != opened_) judge_->Lost();
    opened_ = open;
    // A button in its pressed colour: its command lives.
    for (QAbstractButton* b : buttons_)
      if (auto* p = qobject_cast<QPushButton*>(b);
          p && CommandOfClick(form()->number(), p->objectName()) && BackColour(p) == colour::Red)
        judge_->Red(p->objectName().toLatin1().constData());
    judge_->Settled();
    if (!judge_->violations().empty()) Fail(judge_->Report());
    // What the boxes show.
    Screen* f = form();
    for (qsizetype i = 0; i < edits_.size(); ++i) {
      QLineEdit* e = edits_[i];
      QString text = e->text();
      if (boxes_[i] == text) continue;
      boxes_[i] = text;
      if (text.isEmpty() || design_.contains(text) || typed_.contains(text)) continue;
      if (f->number() == 1) continue;           // the connection boxes show the link's own settings
      if (e->objectName().isEmpty()) continue;  // part of another widget (a combo's text)
      const auto m = mapped_.find(e->objectName());
      const bool held = m != mapped_.end() ? shown_.Held(m.value(), text)
                                           : shown_.Any(text) || text == u"ON" || text == u"OFF";
      if (!held)
        Fail(QStringLiteral("Form%1 %2 shows \"%3\", a value the controller never held there")
                 .arg(f->number())
                 .arg(e->objectName(), text));
    }
  }

  int start_;
  struct LinkSettings {
    std::uint8_t portNumber;
    QString portName, portSettings, baudText;
    std::int16_t slaveId;
    std::uint8_t homePressed, activeScreen;
  } builtLink_{};
  QPointer<Screen> built_;
  std::vector<std::pair<QPointer<QLineEdit>, QString>> builtTexts_;
  std::vector<std::pair<QPointer<QComboBox>, int>> builtChoices_;
  std::vector<std::pair<QPointer<QAbstractButton>, bool>> builtTicks_;
  std::vector<BuiltWidget> builtWidgets_;
  struct {
    std::uint8_t commState, replyTag;
    int interval;
    std::uint8_t connectNotice;
  } builtState_{};
  k9t::ManualClock clock_;
  Module1 link_;
  AnswerDialogs dialogs_;
  bool refuse_ = false;
  struct LineSeen {
    QPointer<MemoryLine> line;
    qsizetype seen = 0;
    int screen = 0;  // the form it belongs to: the one shown when it was first looked at
  };
  std::vector<LineSeen> lines_;
  FuzzHost host_;
  fuzz::Controller controller_;
  Shown shown_, freshShown_;
  std::deque<QByteArray> inbox_;
  std::deque<Held> held_;
  std::int16_t slaveBefore_ = 0;  // the link's slave when the step began
  qint64 rtoBefore_ = 0;          // and the link's RTO
  std::unique_ptr<t::LedgerJudge> judge_;
  QMetaObject::Connection replies_;
  bool opened_ = false;  // the line was open at the last look
  QPointer<Screen> known_;
  qsizetype windows_ = 0;
  QList<QLineEdit*> edits_;
  std::vector<QMetaObject::Connection> edited_;
  QLineEdit* operating_ = nullptr;  // the box the operator is editing now
  struct Asked {
    QPointer<QMessageBox> box;
    const CommandRow* row;  // the command its Yes gives
  };
  std::vector<Asked> asked_;
  QList<QComboBox*> combos_;
  int filesOffered_ = 0;
  QList<QAbstractButton*> buttons_;
  QList<QString> boxes_;  // what edits_ showed at the last look
  QHash<QString, HoldingRegister> mapped_;
  QSet<QString> design_, typed_;
};

}  // namespace

namespace {
// Built at the first input, kept for the process.
Session& Sessions() {
  static Session* session = new Session(K9T_FUZZ_SCREEN);
  return *session;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QT_LOGGING_RULES", "*.debug=false;qt.qpa.*=false");
  // The offscreen platform says on every raised window and every popup that
  // it cannot raise it or grab the keyboard: hundreds of thousands of lines
  // an hour, each a write. Everything else is still printed.
  static const QtMessageHandler printed = qInstallMessageHandler(nullptr);
  qInstallMessageHandler(
      [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (type == QtWarningMsg && text.startsWith(QLatin1String("This plugin does not support")))
          return;
        printed(type, context, text);
      });
  // Never destroyed: Qt's own statics may go first at exit.
  new QApplication(*argc, *argv);
  // What Qt sets up once per process (fonts, styles) before the first input.
  const std::uint8_t warmUp[] = {7, 0, 0, 7, 1, 3, 0, 0};
  Input in(warmUp, sizeof warmUp);
  Sessions().Reset();
  Sessions().Run(in);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 2000) return 0;
  g_trail.clear();
  Input in(data, size);
  Session& session = Sessions();
  session.Reset();
  std::uint32_t hash = 2166136261u;
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
  session.ShowNotices(hash % AnswerDialogs::kShownEvery == 0);
  session.Run(in);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // K9T_FUZZ_TRAIL=1: what each input did, to see where the corpus reaches.
  static const bool trail = qEnvironmentVariableIsSet("K9T_FUZZ_TRAIL");
  if (trail) std::fprintf(stderr, "trail:%s\n", g_trail.toUtf8().constData());
  return 0;
}
