// The commissioning run's report: one file, in the program's language, with
// the date, the tool's version, the line and the controller, every step
// with its evidence, the parameters beside the reference, the step program,
// the project's run as a picture, the line's figures and a place to sign.
// HTML with its pictures inside, or A4 PDF pages; written through the one
// file writer.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QString>
#include <optional>

namespace k9t::care {

class CommissionJob;

// The report's kinds, by the file's extension.
enum class ReportKind { Html, Pdf };
// Html for ".html"/".htm", Pdf for ".pdf"; nothing for any other name.
std::optional<ReportKind> ReportKindOf(const QString& path);

struct ReportInfo {
  QString port;
  QString toolVersion;
  QDateTime started;
  bool finished = true;  // false: the run is still under way (the first copy)
};

// The project's run: coordinates against time, the running step below.
QImage RunPlot(const CommissionJob& job, int width = 900, int height = 360);
// The report as HTML; `images` names the plot "plot.png" for a document that
// holds it as a resource, else it is embedded as a data URI.
QString ReportHtml(const CommissionJob& job, const ReportInfo& info, bool embedImages = true);
// The PDF's bytes, A4.
QByteArray ReportPdf(const CommissionJob& job, const ReportInfo& info);
// Writes the report `path` names; false with the writer's reason.
bool WriteReport(const QString& path, const CommissionJob& job, const ReportInfo& info,
                 QString* error);

}  // namespace k9t::care
