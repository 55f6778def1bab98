/*
 * Carries a connection's port, device ID and baud rate between the settings store, the link and
 * the three boxes. rememberedConnection reads the stored texts and passes them on when all three
 * parse, rememberConnection writes what the link holds, and resetSettings empties the store once
 * the question is answered. Without a store from the host, each of them leaves everything as it
 * is.
 */
#include "screens/main/form1.h"

#include <QAction>

#include "files/settings.h"
#include "link/comm_control.h"
#include "link/module1.h"
#include "screens/numeric_text.h"
#include "screens/port_text.h"
#include "screens/screen_host.h"

// The main screen's connection kept between runs: taken up at the start
// when it can connect, remembered once the controller has answered, and
// forgotten with "恢复默认设置".
namespace k9t {

QString Form1::ResetPrompt() {
  return tr("要恢复默认设置吗？\n记住的串口号、设备ID号、波特率，维护工具的文件夹和文件，"
            "通信监视的显示和行数都将清除，连接框恢复为 %1、%2、%3。界面语言保持不变。")
      .arg(QString::fromLatin1(kDesignPort), QString::fromLatin1(kDesignId),
           QString::fromLatin1(kDesignBaud));
}

std::optional<LineOwner::Connection> Form1::rememberedConnection() const {
  Settings* settings = host.KeptSettings();
  const auto kept = settings ? settings->connection() : std::nullopt;
  if (!kept) return std::nullopt;
  int number = 0;
  QString name, error;
  // Parsed only as a check: number and name are dropped, and error goes into the message.
  if (!ParsePortText(kept->port, &number, &name, &error)) {
    Settings::Ignore(QStringLiteral("connection"),
                     QStringLiteral("the port \"%1\": %2").arg(kept->port, error));
    return std::nullopt;
  }
  if (!TypedWhole(kept->id, 1, kLowestNewId, kHighestNewId)) {
    Settings::Ignore(QStringLiteral("connection"),
                     QStringLiteral("the device ID \"%1\" is not one of %2 to %3")
                         .arg(kept->id)
                         .arg(kLowestNewId)
                         .arg(kHighestNewId));
    return std::nullopt;
  }
  if (!ParseStandardBaud(kept->baud)) {
    Settings::Ignore(QStringLiteral("connection"),
                     QStringLiteral("the baud rate \"%1\" is not one of %2")
                         .arg(kept->baud, StandardBaudList(QStringLiteral(", "))));
    return std::nullopt;
  }
  // The texts go back as stored, not rebuilt from the parsed values, since LineOwner::Connection
  // holds what the boxes show.
  return LineOwner::Connection{kept->port, kept->id, kept->baud};
}

void Form1::rememberConnection() {
  Settings* settings = host.KeptSettings();
  // Only an address a controller can have is taken up again.
  if (!settings || link.SlaveId < kLowestNewId || link.SlaveId > kHighestNewId) return;
  // A port without a name is kept as its number in text form.
  settings->setConnection({link.PortName.isEmpty() ? ShowInteger(link.PortNumber) : link.PortName,
                           ShowInteger(link.SlaveId), link.BaudText});
}

void Form1::resetSettings() {
  if (!host.KeptSettings()) return;
  ask(ResetPrompt(), [this] {
    // Fetched again because the answer may come after resetSettings has returned.
    Settings* settings = host.KeptSettings();
    if (!settings) return;
    settings->forget();
    // Only the box texts change here; the link's own values are not touched.
    Text5->setText(QString::fromLatin1(kDesignPort));
    Text2->setText(QString::fromLatin1(kDesignId));
    Text1->setText(QString::fromLatin1(kDesignBaud));
  });
}

}  // namespace k9t
