/*
 * Runs a simulated controller in-process and presents it as a serial line. A write hands one whole
 * request to the shared controller, which moves its machine model up to the present, answers, and
 * returns timed pieces; the line queues these and a timer delivers them from the event loop. The
 * model advances only when a request arrives, by the clock time passed since the one before. A
 * failed save travels from the model's save callback through saveFailed_ to the code composing the
 * answer.
 */
#include "lines/sim_line.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QCoreApplication>

#include "files/safe_file.h"
#include "files/settings_file.h"
#include "link/protocol/crc16.h"
#include "link/protocol/function_codes.h"
#include "sim/faults.h"
#include "sim/model.h"
#include "sim/responder.h"
#include "sim/state_file.h"

Q_LOGGING_CATEGORY(lcSim, "k9t.sim")

namespace k9t {
namespace {

// Modbus's "server device failure": the request could not be carried out.
constexpr std::uint8_t kDeviceFailure = 0x04;

}  // namespace

// The callbacks capture this, so the controller must not move once built. With an empty path
// neither load nor save is set.
VirtualController::VirtualController(const QString& statePath, Trouble trouble)
    : trouble_(std::move(trouble)) {
  sim::ModelConfig config;
  if (!statePath.isEmpty()) {
    config.load = [statePath](sim::SavedState* state, std::string* error) {
      // A file that does not exist yet is a first run, reported apart from one that exists but
      // cannot be read or parsed.
      if (!QFileInfo::exists(statePath)) return sim::LoadResult::Missing;
      QString why;
      const std::optional<QByteArray> text = files::ReadFile(statePath, &why);
      if (!text) {
        *error = why.toStdString();
        return sim::LoadResult::Corrupt;
      }
      return sim::ParseState(text->toStdString(), state, error) ? sim::LoadResult::Loaded
                                                                : sim::LoadResult::Corrupt;
    };
    config.save = [this, statePath](const sim::SavedState& state, std::string* error) {
      QDir().mkpath(QFileInfo(statePath).absolutePath());
      QString why;
      if (files::WriteFile(statePath, QByteArray::fromStdString(sim::FormatState(state)), &why))
        return true;
      *error = why.toStdString();
      // The reason is left here because the save happens deep inside the responder's call;
      // Answer() looks for it when that call returns.
      saveFailed_ = why;
      return false;
    };
  }
  config.warn = [this](const std::string& message) {
    // A failed save is told to whoever listens, in words of its own.
    if (!saveFailed_.isEmpty() && trouble_) return;
    qCWarning(lcSim).noquote() << QString::fromStdString(message);
  };
  // The responder refers to the model, so the model is made first and, by member order, destroyed
  // last.
  model_ = std::make_unique<sim::Model>(std::move(config));
  responder_ = std::make_unique<sim::Responder>(*model_);
  faults_ = std::make_unique<sim::FaultPlan>();
  // A bad rule is only logged: the empty plan made above stays and the controller runs without
  // faults.
  if (const QString rules = qEnvironmentVariable("K9T_SIM_FAULTS"); !rules.isEmpty()) {
    QString error;
    if (!setFaults(rules, &error)) qCWarning(lcSim).noquote() << error;
  }
  clock_.start();
}

// All or nothing: the new plan replaces the old one only after the last rule has parsed, so a bad
// rule leaves the earlier plan working. The request counters are not reset. `error` must not be
// null.
bool VirtualController::setFaults(const QString& rules, QString* error) {
  std::vector<sim::FaultRule> parsed;
  for (const QString& text : rules.split(u';', Qt::SkipEmptyParts)) {
    std::string why;
    const auto rule = sim::ParseFaultRule(text.trimmed().toStdString(), &why);
    if (!rule || rule->kind == sim::FaultKind::Queue) {
      *error = QStringLiteral("K9T_SIM_FAULTS: %1")
                   .arg(rule ? QStringLiteral("queue is not for the built-in controller")
                             : QString::fromStdString(why));
      return false;
    }
    parsed.push_back(*rule);
  }
  faults_ = std::make_unique<sim::FaultPlan>(std::move(parsed));
  return true;
}

// Two counts run here. heard_ rises with each request, served_ only when there is a reply and a
// plan to apply to it, so a silent request can still be echoed without using up a reply number.
std::vector<VirtualController::Piece> VirtualController::Serve(const QByteArray& request,
                                                               QString* trouble) {
  const sim::Bytes asked(request.begin(), request.end());
  std::vector<Piece> pieces;
  if (faults_->Echoes(++heard_, asked)) pieces.push_back({0, request});
  const QByteArray reply = Answer(request, trouble);
  if (reply.isEmpty()) return pieces;
  if (faults_->empty()) {
    pieces.push_back({0, reply});
    return pieces;
  }
  for (const sim::Chunk& c :
       faults_->Apply(++served_, asked, sim::Bytes(reply.begin(), reply.end())))
    pieces.push_back({c.pauseMs, QByteArray(reinterpret_cast<const char*>(c.bytes.data()),
                                            static_cast<qsizetype>(c.bytes.size()))});
  return pieces;
}

VirtualController::~VirtualController() = default;

QString VirtualController::DefaultStatePath() {
  return QFileInfo(files::ProgramSettingsPath())
      .absoluteDir()
      .filePath(QStringLiteral("virtual-controller.txt"));
}

void VirtualController::Advance() {
  const qint64 now = clock_.elapsed();
  // A machine at rest does not change: after a long pause the model is not
  // taken through every millisecond of it.
  if (now > doneMs_ && model_->Active()) model_->Advance(static_cast<long>(now - doneMs_));
  // Moved on even when the model rested, so idle time is never replayed. At rest from 1000 to
  // 61000 ms and then started, a request at 61020 moves it by 20 ms, not by a minute.
  doneMs_ = now;
}

// The model is advanced first, so the request meets the machine as it stands now. saveFailed_ is
// cleared before the responder runs, or an old failure would spoil this answer.
QByteArray VirtualController::Answer(const QByteArray& request, QString* trouble) {
  Advance();
  saveFailed_.clear();
  const sim::Bytes reply =
      responder_->Answer({reinterpret_cast<const std::uint8_t*>(request.constData()),
                          static_cast<std::size_t>(request.size())});
  QByteArray answer(reinterpret_cast<const char*>(reply.data()),
                    static_cast<qsizetype>(reply.size()));
  if (saveFailed_.isEmpty()) return answer;
  // What was to be kept is not: the controller says it failed, as a
  // controller whose memory cannot be written would.
  const QString told = QCoreApplication::translate("k9t::VirtualController", "参数保存失败：%1")
                           .arg(saveFailed_);
  saveFailed_.clear();
  if (trouble) *trouble = told;
  if (trouble_) trouble_(told);
  if (answer.size() < 2) return answer;  // a broadcast: never answered
  QByteArray refused;
  // The slave address is kept and the function gets the exception bit: a reply starting 01 05
  // becomes 01 85 04, then the CRC, low byte first.
  refused.append(answer[0]).append(static_cast<char>(answer[1] | modbus::kExceptionBit));
  refused.append(static_cast<char>(kDeviceFailure));
  const Crc16 crc = CalcCrc16({reinterpret_cast<const std::uint8_t*>(refused.constData()),
                               static_cast<std::size_t>(refused.size())});
  refused.append(static_cast<char>(crc.lo)).append(static_cast<char>(crc.hi));
  return refused;
}

SimLine::SimLine(std::shared_ptr<VirtualController> controller, QObject* parent)
    : SerialLine(parent), controller_(std::move(controller)) {
  delivery_.setSingleShot(true);
  connect(&delivery_, &QTimer::timeout, this, &SimLine::deliver);
}

bool SimLine::open(const QString& device, const LineSettings& settings) {
  Q_UNUSED(device);
  Q_UNUSED(settings);  // any baud rate reaches it
  replies_.clear();
  open_ = true;
  return true;
}

void SimLine::close() {
  open_ = false;
  replies_.clear();
  delivery_.stop();
}

// Accepts the request in full even if the controller stays silent; silence shows only as no reply.
// Pauses add up: pieces with pauses of 0 and 30 ms fall due at once and 30 ms later.
qint64 SimLine::write(const QByteArray& bytes) {
  if (!open_) return -1;
  QString trouble;
  qint64 at = nowNs();
  for (VirtualController::Piece& p : controller_->Serve(bytes, &trouble)) {
    at += static_cast<qint64>(p.pauseMs) * 1'000'000;
    // Nothing overtakes what is still to go out.
    if (!replies_.empty()) at = std::max(at, replies_.back().atNs);
    replies_.push_back({at, std::move(p.bytes)});
  }
  // For the traffic monitor and the strip, beside the refusal itself.
  if (!trouble.isEmpty()) emit notice(trouble);
  // Started at zero even when the first piece is due later, as deliver() works out the wait. A
  // running timer is left alone: it already waits for the front of the queue, and new pieces join
  // the back.
  if (!replies_.empty() && !delivery_.isActive()) delivery_.start(0);
  return bytes.size();
}

void SimLine::deliver() {
  while (open_ && !replies_.empty()) {
    const qint64 wait = replies_.front().atNs - nowNs();
    if (wait > 0) {
      // Rounded up, so 2,000,001 ns waits 3 ms. Rounded down, a last fraction of a millisecond
      // would give a zero timer that fires again and again.
      delivery_.start(static_cast<int>((wait + 999'999) / 1'000'000));
      return;
    }
    // Taken off the queue before the signal, since a handler may write or close the line; the loop
    // checks open_ and the queue anew after each piece.
    const QByteArray reply = std::move(replies_.front().bytes);
    replies_.pop_front();
    emit received(reply);
  }
}

}  // namespace k9t
