// What the motor parameter screens and the manual screens share: a read-back
// chain, "参数下载" (a chain of block writes from the boxes, every box
// checked before the first goes), "参数保存00001" (coil 00001 until its
// echo), a download that starts over after a lost line, and "返回".
#pragma once

#include <QPushButton>
#include <cstdint>
#include <optional>
#include <vector>

#include "screens/screen.h"

namespace k9t {

class ParameterScreen : public Screen {
  Q_OBJECT
 public:
  static constexpr std::uint8_t kSave = 5;        // the tick writes coil 00001
  static constexpr std::uint8_t kSaved = 6;       // idle
  static constexpr std::uint8_t kDownload = 100;  // the first download block
  // Idle after a download that stopped because a box no longer fits its
  // register; "参数下载" stays red, as for any chain that did not finish.
  static constexpr std::uint8_t kDownloadStopped = 250;

 protected:
  using Screen::Screen;

  // The two buttons, once the form has made them, and the states that write
  // the download's blocks, in their order (the first is kDownload).
  void SetChainButtons(QPushButton* download, QPushButton* save,
                       std::vector<std::uint8_t> downloadStates);
  template <typename Blocks>
  static std::vector<std::uint8_t> StatesOf(const Blocks& blocks) {
    std::vector<std::uint8_t> states;
    for (const auto& b : blocks) states.push_back(b.state);
    return states;
  }
  // A block's words from its boxes, or nothing with the words that say
  // which box does not fit its register.
  virtual std::optional<std::vector<std::int32_t>> DownloadWords(int block, QString* why) const = 0;

  // Every block's boxes checked against their registers; the first block's
  // words, or false with the words that say which box does not fit.
  bool CheckDownload(std::vector<std::int32_t>* firstWords, QString* why) const;
  // CommState is one of the download's blocks.
  bool InDownload() const;

  // A box no longer fits while the download goes on: it stops, told why.
  void StopDownload(const QString& why);
  void download();  // "参数下载"
  void save();      // "参数保存00001"
  void goBack();    // "返回"

  void OnRestored() override;
  void OnCommandEnded(const CommandRow& row, CommandOutcome outcome, bool current) override;

 private:
  QPushButton* download_ = nullptr;
  QPushButton* save_ = nullptr;
  std::vector<std::uint8_t> downloadStates_;
};

}  // namespace k9t
