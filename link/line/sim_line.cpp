#include "sim_line.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QCoreApplication>

#include "crc16.h"
#include "modbus.h"
#include "safe_file.h"
#include "settings_file.h"
#include "sim/model.h"
#include "sim/responder.h"
#include "sim/state_file.h"

Q_LOGGING_CATEGORY(lcSim, "k9t.sim")

namespace k9t {
namespace {

// Modbus's "server device failure": the request could not be carried out.
constexpr std::uint8_t kDeviceFailure = 0x04;

}  // namespace

VirtualController::VirtualController(const QString& statePath, Trouble trouble)
    : trouble_(std::move(trouble)) {
  sim::ModelConfig config;
  if (!statePath.isEmpty()) {
    config.load = [statePath](sim::SavedState* state, std::string* error) {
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
      saveFailed_ = why;
      return false;
    };
  }
  config.warn = [this](const std::string& message) {
    // A failed save is told to whoever listens, in words of its own.
    if (!saveFailed_.isEmpty() && trouble_) return;
    qCWarning(lcSim).noquote() << QString::fromStdString(message);
  };
  model_ = std::make_unique<sim::Model>(std::move(config));
  responder_ = std::make_unique<sim::Responder>(*model_);
  clock_.start();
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
  doneMs_ = now;
}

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
  delivery_.setInterval(0);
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

qint64 SimLine::write(const QByteArray& bytes) {
  if (!open_) return -1;
  QString trouble;
  QByteArray reply = controller_->Answer(bytes, &trouble);
  // For the traffic monitor and the strip, beside the refusal itself.
  if (!trouble.isEmpty()) emit notice(trouble);
  if (!reply.isEmpty()) {
    replies_.push_back(std::move(reply));
    delivery_.start();
  }
  return bytes.size();
}

void SimLine::deliver() {
  while (open_ && !replies_.empty()) {
    const QByteArray reply = std::move(replies_.front());
    replies_.pop_front();
    emit received(reply);
  }
}

}  // namespace k9t
