#include "screens/parameter_screen.h"

#include <algorithm>

#include "link/module1.h"
#include "screens/screen_host.h"
#include "screens/widgets.h"

namespace k9t {

void ParameterScreen::SetChainButtons(QPushButton* download, QPushButton* save,
                                      std::vector<std::uint8_t> downloadStates) {
  download_ = download;
  save_ = save;
  downloadStates_ = std::move(downloadStates);
}

bool ParameterScreen::CheckDownload(std::vector<std::int32_t>* firstWords, QString* why) const {
  for (std::size_t b = 0; b < downloadStates_.size(); ++b) {
    auto words = DownloadWords(static_cast<int>(b), why);
    if (!words) return false;
    if (downloadStates_[b] == kDownload) *firstWords = std::move(*words);
  }
  return true;
}

bool ParameterScreen::InDownload() const {
  return std::find(downloadStates_.begin(), downloadStates_.end(), CommState) !=
         downloadStates_.end();
}

void ParameterScreen::download() {
  // Every box is checked before anything is pressed: a value that does not
  // fit its register is never sent, and a download that cannot complete
  // does not start.
  std::vector<std::int32_t> first;
  QString why;
  if (!CheckDownload(&first, &why)) {
    Tell(why);
    return;
  }
  if (!Press(download_->objectName().toLatin1().constData(), kDownload)) return;
  link.TxWords = std::move(first);
  SetBackColour(download_, colour::Red);
}

void ParameterScreen::OnRestored() {
  // The controller may have restarted while the line was away and lost the
  // blocks written before: the download starts over from the boxes as they
  // stand, so that "done" means every block of one run was acknowledged.
  if (!InDownload()) return;
  std::vector<std::int32_t> first;
  QString why;
  if (!CheckDownload(&first, &why)) {
    StopDownload(why);
    return;
  }
  link.TxWords = std::move(first);
  StepTo(kDownload);
}

void ParameterScreen::OnCommandEnded(const CommandRow& row, CommandOutcome outcome, bool current) {
  if (outcome == CommandOutcome::StillSending) return;  // it goes on
  // Refused, busy, not sent or cut short: the button shows nothing pending,
  // and the chain stops where it is told.
  const bool save = QByteArrayView(row.control) == save_->objectName().toLatin1();
  if (save)
    SetBackColour(save_, ButtonFace());
  else if (outcome != CommandOutcome::Confirmed)
    SetBackColour(download_, colour::LightBlue);  // the download buttons' design colour
  if (!current) return;
  if (save)
    CommState = kSaved;
  else if (InDownload())
    CommState = kDownloadStopped;
}

void ParameterScreen::StopDownload(const QString& why) {
  StopCommand(why);
  if (InDownload()) CommState = kDownloadStopped;
}

void ParameterScreen::save() {
  if (!Press(save_->objectName().toLatin1().constData(), kSave)) return;
  SetBackColour(save_, colour::Red);
}

void ParameterScreen::goBack() {
  // Closes this screen's port, unloads it and shows the main screen, whose
  // load finds this screen's number in ActiveScreen and reconnects.
  GoTo(screens::kMain);
}

}  // namespace k9t
