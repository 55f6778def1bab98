/*
 * Turns a CommissionJob into an acceptance report, as HTML text or PDF bytes, and passes the bytes
 * to the file writer. WriteReport picks the kind from the path's ending. ReportPdf lays out the
 * same HTML that ReportHtml builds, so both kinds carry the same sections and differ only in how
 * the plot is attached and how wide it is shown. RunPlot draws that plot from the job's samples.
 * The job is only read and nothing is kept between calls, so a report can be written before a run
 * as well as after it.
 */
#include "care/commission_report.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTextDocument>
#include <QUrl>
#include <algorithm>

#include "care/commission.h"
#include "files/safe_file.h"

namespace k9t::care {
namespace {

// Gives the free functions below a tr() with a fixed translation context. Translations are looked
// up by that context string, so changing it makes the existing entries miss and the source text
// show instead.
struct Text {
  Q_DECLARE_TR_FUNCTIONS(k9t::care::CommissionReport)
};

// Must be applied exactly once to plain text before it joins the markup: without it "a<b" would
// open a tag, and applied twice an ampersand would show as "&amp;". Helpers that return markup,
// such as StatusCell, are inserted without it.
QString E(const QString& s) {
  return s.toHtmlEscaped();
}

// Nanoseconds to seconds with two decimals: 1,234,000,000 becomes "1.23".
QString Seconds(qint64 ns) {
  return QString::number(static_cast<double>(ns) / 1e9, 'f', 2);
}

// Returns finished markup, so the caller must not escape it again. Green is for passed and red for
// failed; whatever other status there is falls through to grey.
QString StatusCell(StepResult::Status s) {
  const char* colour = s == StepResult::Status::Passed   ? "#1a7f37"
                       : s == StepResult::Status::Failed ? "#c00000"
                                                         : "#666666";
  return QStringLiteral("<b><font color=\"%1\">%2</font></b>").arg(colour, E(StatusText(s)));
}

// Encodes in memory, so the HTML report can carry its picture without a temporary file.
QByteArray PngOf(const QImage& image) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png;
}

}  // namespace

// Only the part after the last dot counts, in either case: "run.HTM" is Html and "run.html.pdf" is
// Pdf. An empty path or one without an extension gives nothing, which CommissionWindow::start uses
// to refuse a name before the run.
std::optional<ReportKind> ReportKindOf(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == QLatin1String("html") || suffix == QLatin1String("htm")) return ReportKind::Html;
  if (suffix == QLatin1String("pdf")) return ReportKind::Pdf;
  return std::nullopt;
}

QImage RunPlot(const CommissionJob& job, int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const auto& samples = job.samples();
  // The margins leave room for the labels: 70 pixels on the left for degrees, 50 below for seconds
  // and the axis title. At 900 by 360 the plot area is 810 by 290, from (70, 20) to (880, 310).
  const QRectF area(70, 20, width - 90, height - 70);
  p.setPen(QPen(Qt::black, 1));
  p.drawRect(area);
  // Has to come before samples.back() below, which is undefined on an empty list. The frame and a
  // note are still drawn, so the caller gets a valid image.
  if (samples.empty()) {
    p.drawText(area, Qt::AlignCenter, Text::tr("没有运行工程：没有曲线"));
    return image;
  }
  // The last sample sets the end of the time axis, so the samples must be in time order. The floor
  // of 1 ms keeps x() from dividing by zero when the only sample is at 0 ms.
  const double t0 = 0, t1 = std::max<double>(1, static_cast<double>(samples.back().ms));
  // Starting from 0 and 1 keeps zero on the axis and the span at 1 or more, so y() can't divide by
  // zero even when both motors stand still. Coordinates are hundredths of a degree, hence the
  // division by 100.
  double lo = 0, hi = 1;
  for (const RunSample& s : samples) {
    lo = std::min({lo, s.coordinate1 / 100.0, s.coordinate2 / 100.0});
    hi = std::max({hi, s.coordinate1 / 100.0, s.coordinate2 / 100.0});
  }
  // Five percent of air above and below keeps the curves off the frame: a run from 0 to 360
  // degrees gets a pad of 18 and an axis from -18 to 378.
  const double pad = (hi - lo) * 0.05;
  lo -= pad;
  hi += pad;
  const auto x = [&](double ms) { return area.left() + (ms - t0) / (t1 - t0) * area.width(); };
  // Pixel rows grow downwards, so the value is measured up from the bottom edge: lo lands on
  // area.bottom() and hi on area.top().
  const auto y = [&](double v) { return area.bottom() - (v - lo) / (hi - lo) * area.height(); };
  // Grid and ticks: five each way.
  p.setPen(QPen(QColor(220, 220, 220), 1));
  QFont font = p.font();
  font.setPixelSize(12);
  p.setFont(font);
  // Six lines make five equal intervals. With an axis from -18 to 378 the degree lines are 79.2
  // apart, so the labels are rarely round numbers.
  for (int i = 0; i <= 5; ++i) {
    const double v = lo + (hi - lo) * i / 5, ms = t0 + (t1 - t0) * i / 5;
    p.setPen(QPen(QColor(220, 220, 220), 1));
    p.drawLine(QPointF(area.left(), y(v)), QPointF(area.right(), y(v)));
    p.drawLine(QPointF(x(ms), area.top()), QPointF(x(ms), area.bottom()));
    p.setPen(Qt::black);
    p.drawText(QRectF(0, y(v) - 8, area.left() - 6, 16), Qt::AlignRight | Qt::AlignVCenter,
               QString::number(v, 'f', 1));
    p.drawText(QRectF(x(ms) - 40, area.bottom() + 4, 80, 16), Qt::AlignCenter,
               QString::number(ms / 1000.0, 'f', 1));
  }
  p.drawText(QRectF(area.left(), height - 24, area.width(), 20), Qt::AlignCenter,
             Text::tr("时间（秒），自工程启动"));
  const QColor colours[2] = {QColor(0, 90, 200), QColor(220, 80, 0)};
  for (int m = 0; m < 2; ++m) {
    QPainterPath path;
    bool first = true;
    for (const RunSample& s : samples) {
      const QPointF pt(x(static_cast<double>(s.ms)),
                       y((m == 0 ? s.coordinate1 : s.coordinate2) / 100.0));
      // The path has to start with moveTo; a lineTo on an empty path would draw a stray line from
      // the image's corner at (0, 0).
      if (first)
        path.moveTo(pt);
      else
        path.lineTo(pt);
      first = false;
    }
    p.setPen(QPen(colours[m], 2));
    p.drawPath(path);
    // The legend entry for this motor: a short stroke in the curve's colour, then its name. The
    // second entry sits 260 pixels to the right of the first, so a longer translated caption has
    // to fit in that space.
    p.drawLine(QPointF(area.left() + 10 + m * 260, area.top() + 12),
               QPointF(area.left() + 40 + m * 260, area.top() + 12));
    p.setPen(Qt::black);
    p.drawText(QPointF(area.left() + 46 + m * 260, area.top() + 16),
               Text::tr("电机%1坐标（度）").arg(m + 1));
  }
  return image;
}

// Builds the document from top to bottom by appending to one string. Sections without data say so
// in a sentence instead of being left out, so an early or stopped run still gives a complete
// document.
QString ReportHtml(const CommissionJob& job, const ReportInfo& info, bool embedImages) {
  const CommissionSettings& s = job.settings();
  QString h;
  h += QStringLiteral(
           "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title>"
           "<style>body{font-family:sans-serif;font-size:10pt}"
           "table{border-collapse:collapse}td,th{border:1px solid #999;padding:2px 6px}"
           "th{background:#eee}.diff{color:#c00000;font-weight:bold}</style></head><body>")
           .arg(E(Text::tr("调试验收报告")));
  h += QStringLiteral("<h1>%1</h1>").arg(E(Text::tr("调试验收报告")));
  // CommissionWindow::go writes a copy with `finished` false before the run starts. If the program
  // ends half-way, this sentence tells the reader why the file is nearly empty.
  if (!info.finished)
    h += QStringLiteral("<p><b>%1</b></p>")
             .arg(E(Text::tr("运行尚未结束：本文件会在运行结束时换成完整的报告。")));

  // The order matters: a cancelled run is reported as cancelled even if the line was lost too, and
  // a lost line goes before the verdict on the steps. CommissionWindow::runEnded tests in the same
  // order, so the window and the report agree.
  QString verdict;
  if (job.cancelled())
    verdict = Text::tr("运行被中止");
  else if (!job.lineLost().isEmpty())
    verdict = Text::tr("通信中断：%1").arg(job.lineLost());
  else if (job.allPassed())
    verdict = Text::tr("全部通过");
  else
    verdict = Text::tr("有步骤未通过");
  // Starts from the job's own wind-down figure, which belongs to no step, so the total can be
  // larger than the sum of the rows in the step table.
  qint64 wire = job.windDownWireNs(), motion = 0;
  for (const StepResult& r : job.results()) {
    wire += r.wireNs;
    motion += r.motionNs;
  }
  h += QStringLiteral("<table>");
  // The caption is escaped here but the value is not, because the verdict row passes bold markup.
  // Callers escape their own values.
  const auto row = [&h](const QString& a, const QString& b) {
    h += QStringLiteral("<tr><th align=\"left\">%1</th><td>%2</td></tr>").arg(E(a), b);
  };
  row(Text::tr("日期"), E(info.started.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
  row(Text::tr("工具版本"), E(QStringLiteral("k9t-tool %1").arg(info.toolVersion)));
  row(Text::tr("线路"),
      E(Text::tr("%1，%2 波特，设备ID %3").arg(info.port).arg(s.target.baud).arg(s.target.id)));
  row(Text::tr("控制器"),
      E(job.answeredId() < 0 ? Text::tr("没有读取")
                             : Text::tr("40017 设备ID %1，40074/40075 波特率 %2")
                                   .arg(job.answeredId())
                                   .arg(job.answeredBaud())));
  row(Text::tr("参考备份"), E(s.reference ? s.referenceName : Text::tr("没有")));
  row(Text::tr("结果"), QStringLiteral("<b>%1</b>").arg(E(verdict)));
  row(Text::tr("用时"),
      E(Text::tr("运行 %1 秒；各步骤的传输时间合计 %2 秒，测得的运动时间合计 %3 秒")
            .arg(Seconds(job.elapsedNs()), Seconds(wire), Seconds(motion))));
  h += QStringLiteral("</table>");

  h += QStringLiteral(
           "<h2>%1</h2><table><tr><th>%2</th><th>%3</th><th>%4</th><th>%5</th><th>%6</th></tr>")
           .arg(E(Text::tr("步骤")), E(Text::tr("步骤")), E(Text::tr("结果")), E(Text::tr("原因")),
                E(Text::tr("用时（秒）")), E(Text::tr("传输 / 运动（秒）")));
  for (const StepResult& r : job.results()) {
    // A negative time means the step has no such moment, so a step that never started shows empty
    // cells and not a misleading 0.00. From 1.5 s to 4 s the cell reads "2.50".
    const QString took = r.startNs >= 0 && r.endNs >= 0 ? Seconds(r.endNs - r.startNs) : QString();
    h += QStringLiteral(
             "<tr><td>%1</td><td>%2</td><td>%3</td><td align=\"right\">%4</td><td "
             "align=\"right\">%5</td></tr>")
             .arg(E(StepTitle(r)), StatusCell(r.status), E(r.reason), took,
                  r.startNs >= 0
                      ? QStringLiteral("%1 / %2").arg(Seconds(r.wireNs), Seconds(r.motionNs))
                      : QString());
  }
  h += QStringLiteral("</table>");

  h += QStringLiteral("<h2>%1</h2>").arg(E(Text::tr("各步骤的证据")));
  for (const StepResult& r : job.results()) {
    if (r.evidence.isEmpty()) continue;
    h += QStringLiteral("<h3>%1：%2</h3><ul>").arg(E(StepTitle(r)), E(StatusText(r.status)));
    for (const QString& line : r.evidence) h += QStringLiteral("<li>%1</li>").arg(E(line));
    h += QStringLiteral("</ul>");
  }
  if (!job.stops().isEmpty()) {
    h += QStringLiteral("<h2>%1</h2><ul>").arg(E(Text::tr("中止时的停止命令")));
    for (const QString& line : job.stops()) h += QStringLiteral("<li>%1</li>").arg(E(line));
    h += QStringLiteral("</ul>");
  }
  h += QStringLiteral("<h2>%1</h2>").arg(E(Text::tr("恢复的寄存器")));
  if (job.putBacks().empty()) {
    h += QStringLiteral("<p>%1</p>").arg(E(Text::tr("运行没有改写寄存器。")));
  } else {
    h += QStringLiteral("<ul>");
    for (const PutBack& p : job.putBacks()) {
      QStringList values;
      for (quint16 v : p.values) values << QString::number(v);
      // Two values are taken as a pair of neighbouring registers: number 40074 with two values
      // reads "40074/40075". Any other count shows the first number alone, with all its values
      // after it.
      const QString where = p.values.size() == 2
                                ? QStringLiteral("%1/%2").arg(p.number).arg(p.number + 1)
                                : QString::number(p.number);
      h +=
          QStringLiteral("<li>%1</li>")
              .arg(E(p.done
                         ? Text::tr("%1 恢复为 %2，已读回").arg(where, values.join(u' '))
                         : Text::tr("%1 没有恢复为 %2：%3").arg(where, values.join(u' '), p.note)));
    }
    h += QStringLiteral("</ul>");
  }
  h += QStringLiteral("<p>%1</p>")
           .arg(E(Text::tr("运行不写参数保存 00001：控制器断电后恢复其已保存的参数。")));

  h += QStringLiteral("<h2>%1</h2>").arg(E(Text::tr("参数")));
  if (job.parameters().isEmpty()) {
    h += QStringLiteral("<p>%1</p>").arg(E(Text::tr("没有读取参数。")));
  } else {
    // The reference column exists only when the run had a reference. The rows below test the same
    // s.reference, and both tests have to change together or the cells slide under the wrong
    // headings.
    h += QStringLiteral("<table><tr><th>%1</th><th>%2</th>%3<th>%4</th></tr>")
             .arg(E(Text::tr("寄存器")), E(Text::tr("参数")),
                  s.reference ? QStringLiteral("<th>%1</th>").arg(E(Text::tr("参考"))) : QString(),
                  E(Text::tr("控制器")));
    for (const ShownRow& r : job.parameterRows()) {
      const QString cls = r.differs ? QStringLiteral(" class=\"diff\"") : QString();
      // A difference is marked by a sign as well as by colour, so it can still be told in a black
      // and white print.
      const QString mark =
          r.differs ? QStringLiteral("<font color=\"#c00000\"><b>≠ </b></font>") : QString();
      h += QStringLiteral("<tr%1><td>%2</td><td>%3%4</td>%5<td>%6</td></tr>")
               .arg(cls, E(r.numbers()), mark, E(r.caption),
                    s.reference ? QStringLiteral("<td>%1</td>").arg(E(r.left)) : QString(),
                    r.differs
                        ? QStringLiteral("<font color=\"#c00000\"><b>%1</b></font>").arg(E(r.right))
                        : E(r.right));
    }
    h += QStringLiteral("</table>");
  }

  h += QStringLiteral("<h2>%1</h2>").arg(E(Text::tr("工程步")));
  if (!job.program()) {
    h += QStringLiteral("<p>%1</p>").arg(E(Text::tr("没有读取工程。")));
  } else {
    const Program& p = *job.program();
    h += QStringLiteral("<p>%1</p>")
             .arg(E(Text::tr("工程号 %1，总步数 %2，循环次数 %3")
                        .arg(p.projectNumber)
                        .arg(p.total())
                        .arg(p.loops)));
    // A field a row and a step a column, eight steps a table: it fits a
    // page standing upright.
    constexpr int kStepsATable = 8;
    for (int first = 0; first < p.total(); first += kStepsATable) {
      // The last table takes what is left: 20 steps give columns 1 to 8, 9 to 16 and 17 to 20. A
      // program of no steps gives no table at all.
      const int last = std::min(p.total(), first + kStepsATable);
      h += QStringLiteral("<table><tr><th>%1</th><th>%2</th>")
               .arg(E(Text::tr("字段")), E(Text::tr("寄存器")));
      for (int i = first; i < last; ++i)
        h += QStringLiteral("<th>%1</th>").arg(E(Text::tr("第%1步").arg(i + 1)));
      h += QStringLiteral("</tr>");
      for (std::size_t c = 0; c < ProgramColumns().size(); ++c) {
        const ProgramColumn& column = ProgramColumns()[c];
        h += QStringLiteral("<tr><td>%1</td><td>%2</td>")
                 .arg(E(column.caption()), E(column.registers()));
        for (int i = first; i < last; ++i)
          h += QStringLiteral("<td align=\"right\">%1</td>")
                   .arg(E(column.shown(p.steps[static_cast<std::size_t>(i)][c])));
        h += QStringLiteral("</tr>");
      }
      h += QStringLiteral("</table><p></p>");
    }
  }

  h += QStringLiteral("<h2>%1</h2>").arg(E(Text::tr("工程运行曲线")));
  if (job.samples().empty()) {
    h += QStringLiteral("<p>%1</p>").arg(E(Text::tr("没有运行工程：没有曲线。")));
  } else {
    // The embedded form keeps the HTML report a single file. The bare name works only in a
    // document that holds a resource called "plot.png", as ReportPdf's does.
    const QString src = embedImages ? QStringLiteral("data:image/png;base64,") +
                                          QString::fromLatin1(PngOf(RunPlot(job)).toBase64())
                                    : QStringLiteral("plot.png");
    // The PDF's page is some 680 of the document's pixels wide.
    h += QStringLiteral("<p><img src=\"%1\" width=\"%2\" alt=\"%3\"></p>")
             .arg(src, QString::number(embedImages ? 900 : 560), E(Text::tr("工程运行曲线")));
  }

  h += QStringLiteral("<h2>%1</h2>").arg(E(Text::tr("线路")));
  // The figures decide whether the line test counts as done; the verdict is printed only along
  // with them.
  if (job.lineFigures().isEmpty()) {
    h += QStringLiteral("<p>%1</p>").arg(E(Text::tr("线路测试没有进行。")));
  } else {
    h += QStringLiteral("<p><b>%1</b></p><ul>").arg(E(job.lineVerdict()));
    for (const QString& f : job.lineFigures()) h += QStringLiteral("<li>%1</li>").arg(E(f));
    h += QStringLiteral("</ul>");
  }

  h += QStringLiteral("<h2>%1</h2><table width=\"100%\"><tr><th>%2</th><th>%3</th><th>%4</th></tr>")
           .arg(E(Text::tr("签名")), E(Text::tr("角色")), E(Text::tr("姓名与签名")),
                E(Text::tr("日期")));
  for (const QString& who : {Text::tr("调试工程师"), Text::tr("验收人")})
    h += QStringLiteral(
             "<tr><td height=\"40\">%1</td><td width=\"50%\">&nbsp;</td><td>&nbsp;</td></tr>")
             .arg(E(who));
  h += QStringLiteral("</table></body></html>");
  return h;
}

QByteArray ReportPdf(const CommissionJob& job, const ReportInfo& info) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  {
    // The writer and the document live in a block of their own, so the PDF is finished and all of
    // it is in `bytes` before that is returned.
    QPdfWriter pdf(&buffer);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    pdf.setResolution(300);
    pdf.setTitle(Text::tr("调试验收报告"));
    pdf.setCreator(QStringLiteral("k9t-tool %1").arg(info.toolVersion));
    QTextDocument doc;
    // The name must be the one ReportHtml puts in the img tag when embedImages is false; otherwise
    // the page has no picture.
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("plot.png")), RunPlot(job));
    doc.setHtml(ReportHtml(job, info, false));
    doc.print(&pdf);
  }
  return bytes;
}

// `error` must not be null, as a refused ending writes to it. The ending is checked before
// anything is rendered, so a bad name costs no work and touches no file.
bool WriteReport(const QString& path, const CommissionJob& job, const ReportInfo& info,
                 QString* error) {
  const auto kind = ReportKindOf(path);
  if (!kind) {
    *error = Text::tr("报告文件应以 .html 或 .pdf 结尾：%1").arg(path);
    return false;
  }
  // UTF-8 has to stay in step with the charset that ReportHtml declares in its head.
  const QByteArray bytes =
      *kind == ReportKind::Pdf ? ReportPdf(job, info) : ReportHtml(job, info).toUtf8();
  return files::WriteFile(path, bytes, error);
}

}  // namespace k9t::care
