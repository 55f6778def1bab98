/*
 * Turns a controller's answer into an outcome, and an outcome into the sentence the operator
 * reads. OutcomeOfAnswer judges the raw frame and hands back the exception code that RefusedText
 * later puts into words. The other wording functions only fill captions into translated sentences
 * and keep no state. DoneText works from the command table instead: it finds the run of rows that
 * make up a command and tells by their shape whether it was a save or a download.
 */
#include "commands/outcome.h"

#include <QCoreApplication>

#include "link/rtu/modbus.h"

namespace k9t {

// The context the outcome words are translated in.
class CommandWords {
  // Gives the free functions below a tr() with one fixed context. Translations are looked up under
  // this name, so renaming it loses them.
  Q_DECLARE_TR_FUNCTIONS(k9t::CommandWords)
};

CommandOutcome OutcomeOfAnswer(const QByteArray& frame, int* code) {
  *code = 0;
  // A coil write, function 05, is echoed with 05 in byte 1 but answered with 85 hex when it fails,
  // and byte 2 then holds the reason. The size is tested first so that both reads stay inside the
  // frame.
  if (frame.size() < 3 || !(static_cast<std::uint8_t>(frame.at(1)) & modbus::kExceptionBit))
    return CommandOutcome::Confirmed;
  *code = static_cast<std::uint8_t>(frame.at(2));
  // The code stays 05 although the outcome is Confirmed, so a caller has to go by the outcome and
  // not by a nonzero code.
  if (*code == modbus::kAcknowledge) return CommandOutcome::Confirmed;
  // Busy is no refusal: a repeated command is simply written again.
  if (*code == modbus::kSlaveBusy) return CommandOutcome::Busy;
  return CommandOutcome::Refused;
}

QString RefusedText(const QString& caption, int code) {
  // Both values go in with one arg() call, so a caption that itself contains "%2" is not filled in
  // a second time.
  return CommandWords::tr("控制器拒绝“%1”：%2").arg(caption, modbus::ExceptionName(code));
}

QString BusyText(const QString& caption) {
  return CommandWords::tr("控制器忙，“%1”没有执行。请稍后再按。").arg(caption);
}

QString NotConfirmedText(const QString& caption) {
  return CommandWords::tr(
             "“%1”未确认：控制器没有及时应答，命令可能已经执行。请先查看机器状态，再决定是否重按。")
      .arg(caption);
}

QString StillSendingText(const QString& caption) {
  return CommandWords::tr("“%1”尚未确认，仍在发送").arg(caption);
}

QString NotSentText(const QString& caption, NotSentWhy why) {
  switch (why) {
    case NotSentWhy::LineAway:
      return CommandWords::tr("串口已断开，“%1”没有发送。请等通信恢复后再按。").arg(caption);
    case NotSentWhy::LineClosed:
      return CommandWords::tr("串口未打开，“%1”没有发送。请先点击“设定”连接控制器。").arg(caption);
    case NotSentWhy::LineBusy:
      return CommandWords::tr("通信线路一直忙，“%1”没有发送。请稍后再按。").arg(caption);
    case NotSentWhy::Left:
      return CommandWords::tr("离开本界面时“%1”还没有发出，没有发送。需要时请在主界面按“急停”。")
          .arg(caption);
    case NotSentWhy::NewAddress:
      return CommandWords::tr("设备ID号在“%1”发出之前已改变，没有发送。需要时请再按一次。")
          .arg(caption);
    case NotSentWhy::NotConnected:
      return CommandWords::tr("还没有连接控制器，“%1”没有发送。请先输入串口号、设备ID号和波特率，再点击“设定”。")
          .arg(caption);
    case NotSentWhy::WriteFailed:
      return CommandWords::tr("串口写入失败，“%1”没有发送。请检查串口和线路后再按。").arg(caption);
    case NotSentWhy::ListenOnly:
      return CommandWords::tr("只监听：不发送。“%1”没有发送；要操作控制器，请先关闭“只监听”窗口。")
          .arg(caption);
    case NotSentWhy::Replaced:
      return CommandWords::tr("“%1”在发出之前被后来的操作取代，没有发送。需要时请再按一次。")
          .arg(caption);
  }
  // Reached only by a value outside the enumeration. As the switch has no default, a compiler can
  // warn when a new reason has no words.
  return {};
}

QString LeftUnconfirmedText(const QString& caption) {
  return CommandWords::tr("离开本界面时“%1”已经发出，但还没有收到控制器的确认。请在主界面查看机器状态，需要时按“急停”。")
      .arg(caption);
}

QString NoWriteAddressText(int slave) {
  return CommandWords::tr("设备ID号 %1 不是一台控制器的地址（0 是广播地址，248 到 255 保留），"
                          "命令没有发送。请输入控制器的设备ID号（1 到 247）后点击“设定”。")
      .arg(slave);
}

QString LeftUnsentText(const QString& caption, bool stop) {
  // A stop gets the sentence that also points to the emergency stop on the main screen.
  if (stop) return NotSentText(caption, NotSentWhy::Left);
  return CommandWords::tr("离开本界面时“%1”还没有发出，没有发送。").arg(caption);
}

QString StopHeldText(const QString& caption) {
  return CommandWords::tr("串口已断开：线路恢复后立即发送“%1”。").arg(caption);
}

QString StopFirstText(const QString& stop, const QString& caption) {
  return CommandWords::tr("“%1”尚未确认，“%2”没有发送").arg(stop, caption);
}

QString StoppedText(const QString& caption, const QString& why) {
  return CommandWords::tr("“%1”没有完成，后面的步骤没有发送：%2").arg(caption, why);
}

QString CutText(const QString& caption, const QString& by) {
  if (by.isEmpty())
    return CommandWords::tr("“%1”在完成之前被后来的操作中断，后面的步骤没有发送。已发出的部分可能已经执行，请查看机器状态。")
        .arg(caption);
  return CommandWords::tr("“%1”在完成之前被“%2”中断，后面的步骤没有发送。已发出的部分可能已经执行，请查看机器状态。")
      .arg(caption, by);
}

QString ConfirmedLateText(const QString& caption, qint64 lateNs) {
  // The ledger passes the time since the first write, not the time past the deadline: 2340000000
  // ns reads as 2.3 seconds.
  return CommandWords::tr("“%1”已确认（应答迟到 %2 秒）")
      .arg(caption, QString::number(static_cast<double>(lateNs) / 1e9, 'f', 1));
}

namespace {

// The rows of the command `row` is a step of, in their order.
std::span<const CommandRow> StepsOf(const CommandRow& row) {
  // The row found here must lie inside CommandRows(), since its index comes from pointer
  // subtraction. The steps of a command must also stand next to each other in the table: rows 7 to
  // 9 with the same screen and control give begin 7, end 10 and three steps, while a foreign row
  // between them would cut the run short.
  const CommandRow* first = CommandRowOf(row.screen, row.control);
  const std::span<const CommandRow> rows = CommandRows();
  if (!first) return {};
  std::size_t begin = static_cast<std::size_t>(first - rows.data()), end = begin;
  while (end < rows.size() && rows[end].screen == row.screen &&
         QByteArrayView(rows[end].control) == QByteArrayView(row.control))
    ++end;
  return rows.subspan(begin, end - begin);
}

bool IsSave(std::span<const CommandRow> steps) {
  return steps.size() == 1 && steps.front().write == WriteOf::Coil &&
         steps.front().number == coil::SaveParameters.number;
}

bool HasSave(int screen) {
  for (const CommandRow& r : CommandRows())
    if (r.screen == screen && IsSave(StepsOf(r))) return true;
  return false;
}

bool IsDownload(std::span<const CommandRow> steps) {
  for (const CommandRow& r : steps)
    if (r.write == WriteOf::Coil || r.kind != CommandKind::Repeated) return false;
  // An empty run passes the loop above, so it is ruled out before front() is called.
  return !steps.empty() && HasSave(steps.front().screen);
}

}  // namespace

QString DoneText(const CommandRow& last) {
  const std::span<const CommandRow> steps = StepsOf(last);
  // Compares addresses, not contents: `last` has to be the row in the table itself, as a copy of
  // it would get no words.
  if (steps.empty() || &steps.back() != &last) return {};
  if (IsSave(steps)) return CommandWords::tr("已保存");
  if (IsDownload(steps))
    return CommandWords::tr("已下载 %n 组参数", nullptr, static_cast<int>(steps.size()));
  return {};
}

}  // namespace k9t
