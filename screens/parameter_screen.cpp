#include "parameter_screen.h"

#include "module1.h"
#include "widgets.h"

namespace k9t {

void ParameterScreen::SetChainButtons(QPushButton* download, QPushButton* save) {
  download_ = download;
  save_ = save;
}

void ParameterScreen::download() {
  const QByteArray control = download_->objectName().toLatin1();
  if (Press(control.constData()) && !startDownload()) ForgetPress();
}

bool ParameterScreen::startDownload() {
  // Every box is checked before anything changes: a value that does not fit
  // its register is never sent, and a download that cannot complete does
  // not start.
  std::vector<std::int32_t> first;
  if (!CheckDownload(&first)) return false;
  link.TxWords = std::move(first);
  CommState = kDownload;
  SetBackColour(download_, colour::Red);
  return true;
}

void ParameterScreen::OnRestored() {
  // The controller may have restarted while the line was away and lost the
  // blocks written before: the download starts over from the boxes as they
  // stand, so that "done" means every block of one run was acknowledged.
  if (InDownload() && !startDownload()) CommState = kDownloadStopped;
}

void ParameterScreen::OnCommandEnded(const CommandRow& row, CommandOutcome outcome, bool current) {
  if (outcome == CommandOutcome::StillSending) return;  // it goes on
  // Refused, busy or not sent: the chain stops where it is told.
  if (!current) return;
  if (QByteArrayView(row.control) == save_->objectName().toLatin1()) {
    SetBackColour(save_, ButtonFace());
    CommState = kSaved;
  } else if (InDownload()) {
    CommState = kDownloadStopped;
  }
}

void ParameterScreen::save() {
  const QByteArray control = save_->objectName().toLatin1();
  if (!Press(control.constData())) return;
  CommState = kSave;
  SetBackColour(save_, colour::Red);
}

void ParameterScreen::goBack() {
  // Closes this screen's port, unloads it and shows the main screen, whose
  // load finds this screen's number in ActiveScreen and reconnects.
  GoTo(screens::kMain);
}

}  // namespace k9t
