#include "sim_line.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSettings>

#include "language.h"
#include "safe_file.h"
#include "sim/model.h"
#include "sim/responder.h"
#include "sim/state_file.h"

Q_LOGGING_CATEGORY(lcSim, "k9t.sim")

namespace k9t {

VirtualController::VirtualController(const QString& statePath) {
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
    config.save = [statePath](const sim::SavedState& state, std::string* error) {
      QDir().mkpath(QFileInfo(statePath).absolutePath());
      QString why;
      if (files::WriteFile(statePath, QByteArray::fromStdString(sim::FormatState(state)), &why))
        return true;
      *error = why.toStdString();
      return false;
    };
  }
  config.warn = [](const std::string& message) {
    qCWarning(lcSim).noquote() << QString::fromStdString(message);
  };
  model_ = std::make_unique<sim::Model>(std::move(config));
  responder_ = std::make_unique<sim::Responder>(*model_);
  clock_.start();
}

VirtualController::~VirtualController() = default;

QString VirtualController::DefaultStatePath() {
  return QFileInfo(ProgramSettings().fileName())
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

QByteArray VirtualController::Answer(const QByteArray& request) {
  Advance();
  const sim::Bytes reply =
      responder_->Answer({reinterpret_cast<const std::uint8_t*>(request.constData()),
                          static_cast<std::size_t>(request.size())});
  return QByteArray(reinterpret_cast<const char*>(reply.data()),
                    static_cast<qsizetype>(reply.size()));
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
  QByteArray reply = controller_->Answer(bytes);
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
