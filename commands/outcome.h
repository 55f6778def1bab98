// The life of an operator's command, as every screen and the care tools
// tell it: what an answer means for it, and the words for each outcome.
// Which command is of which kind stands in the command table
// (command_table.h); when each outcome falls due is the command ledger's.
#pragma once

#include <QByteArray>
#include <QString>

#include "commands/command_table.h"

namespace k9t {

enum class CommandOutcome {
  Confirmed,     // its echo, or exception 05 (taken, still being carried out)
  Refused,       // any other exception but 06: not written again
  Busy,          // exception 06: a repeated command goes again, a once-command did not run
  NotConfirmed,  // a once-command without its echo in time: it may have run
  StillSending,  // a repeated command without its echo in time: it goes on
  NotSent,       // the line is away, or the address takes no writes
  Cut,           // a chain under way that a later press or a stop ended before its last step
};

// Why a command was not sent.
enum class NotSentWhy {
  LineAway,    // the line went away and is being tried again
  LineClosed,  // the port is not open ("设定" not pressed, or it failed)
  LineBusy,    // something kept talking on the line until the command's time was up
  Replaced,    // a later action took its place before it went out
  Left,        // the operator left the screen before it went out
  NewAddress,  // the device ID changed between its press and its going out
  NotConnected,  // "设定" has not connected anything yet
  WriteFailed,   // the line refused the write
  ListenOnly,    // the tool only listens to another master
};

// What an answer to a command's request means for it: Confirmed, Refused or
// Busy. `code` receives the exception code of a refusal or a busy answer.
CommandOutcome OutcomeOfAnswer(const QByteArray& frame, int* code);

// The words for an outcome, with the command's caption.
QString RefusedText(const QString& caption, int code);
QString BusyText(const QString& caption);
QString NotConfirmedText(const QString& caption);
QString StillSendingText(const QString& caption);
QString NotSentText(const QString& caption, NotSentWhy why);
// A command that had gone out without its echo yet when the operator left
// the screen.
QString LeftUnconfirmedText(const QString& caption);
// A command pressed for an address that is no controller's (0, 248 to 255).
QString NoWriteAddressText(int slave);
// A command held (not yet written) when the operator left the screen.
QString LeftUnsentText(const QString& caption, bool stop);
// A stop pressed while the line is away: held, and sent when it is back.
QString StopHeldText(const QString& caption);
// A command pressed while the stop `stop` of its screen has no outcome yet.
QString StopFirstText(const QString& stop, const QString& caption);
// A chain under way ended before its last step by the press of `by` (empty:
// by another action of the operator).
QString CutText(const QString& caption, const QString& by);
// A chain the screen could not go on with, and why (a box that no longer fits).
QString StoppedText(const QString& caption, const QString& why);
// An echo that came after the command was told not confirmed or still sending.
QString ConfirmedLateText(const QString& caption, qint64 lateNs);

// The words for a command done, once the echo of `last`, its last step, is
// in: a save of the parameters (a command of one write of coil 00001) is
// "已保存"; a download, a command of repeated register writes on a screen
// that has such a save (the parameter screens' "参数下载"), names the number
// of its writes as the command table has them. Empty for any other command,
// and for a step that is not the last of its command.
QString DoneText(const CommandRow& last);

}  // namespace k9t
