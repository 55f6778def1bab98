// Draws the program's icon: the sample changer's twelve-position carousel
// seen from above, the sample in place marked red. Writes the scalable SVG
// and a PNG per size from the same shapes, in the hicolor theme's layout:
//   k9t-draw-icon OUT_DIR SIZE...
//   -> OUT_DIR/scalable/apps/k9t-tool.svg, OUT_DIR/<n>x<n>/apps/k9t-tool.png
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Side of the square in which the shapes are laid out. Svg writes the same 256 as literals in its
// header, so a change here must be made there too.
constexpr double kCanvas = 256;

// Measured in canvas units with y growing downward. An outline is centred on the edge: the plate,
// radius 104 with a stroke of 6, reaches 107.
struct Shape {
  enum Kind { RoundedSquare, Circle } kind;
  double x, y, size;  // centre, and radius (circle) or half the side (square)
  QColor fill;
  QColor stroke = Qt::transparent;
  double strokeWidth = 0;
};

// Listed back to front, since both renderers draw in this order and later shapes cover earlier
// ones.
std::vector<Shape> Shapes() {
  const QColor back(0x1f, 0x6f, 0xb2), plate(0xd9, 0xe7, 0xf5), ink(0x0d, 0x3b, 0x66);
  std::vector<Shape> s = {
      {Shape::RoundedSquare, 128, 128, 120, back},
      {Shape::Circle, 128, 128, 104, plate, ink, 6},
  };
  for (int i = 0; i < 12; ++i) {
    // Steps of 30 degrees, turned back by 90 so that position 0, the red one, is at the top: (128,
    // 50). Position 3 lies to the right at (206, 128), so they run clockwise.
    const double a = (i * 30 - 90) * M_PI / 180;
    // Neighbouring centres are about 40 apart and a circle with its outline is 32 wide, so the
    // positions do not touch.
    s.push_back({Shape::Circle, 128 + 78 * std::cos(a), 128 + 78 * std::sin(a), 14,
                 i == 0 ? QColor(0xe5, 0x39, 0x35) : QColor(Qt::white), ink, 4});
  }
  s.push_back({Shape::Circle, 128, 128, 34, ink});
  s.push_back({Shape::Circle, 128, 128, 12, plate});
  return s;
}

// Shared by both renderers so that the SVG and the PNGs have the same corners.
constexpr double kCornerRadius = 44;

QString Svg() {
  QString text;
  QTextStream out(&text);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
         "viewBox=\"0 0 256 256\">\n";
  for (const Shape& s : Shapes()) {
    // The stroke is left out at width 0, because name() drops the alpha and would turn the
    // transparent default into black.
    const QString paint = s.strokeWidth > 0
                              ? QStringLiteral(" fill=\"%1\" stroke=\"%2\" stroke-width=\"%3\"")
                                    .arg(s.fill.name(), s.stroke.name())
                                    .arg(s.strokeWidth)
                              : QStringLiteral(" fill=\"%1\"").arg(s.fill.name());
    // SVG places a rect by its top left corner, so the centre is shifted by half the side: the
    // background starts at 8, 8 and is 240 wide. One argument fills both uses of %3, width and
    // height.
    if (s.kind == Shape::RoundedSquare)
      out << QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%3\" rx=\"%4\"")
                 .arg(s.x - s.size)
                 .arg(s.y - s.size)
                 .arg(2 * s.size)
                 .arg(kCornerRadius)
          << paint << "/>\n";
    else
      out << QStringLiteral("  <circle cx=\"%1\" cy=\"%2\" r=\"%3\"")
                 .arg(s.x, 0, 'f', 1)
                 .arg(s.y, 0, 'f', 1)
                 .arg(s.size)
          << paint << "/>\n";
  }
  out << "</svg>\n";
  return text;
}

QImage Png(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels; the area outside the rounded corners is never painted and
  // stays as filled here.
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // Lets the shapes keep their canvas units. Outlines shrink as well: at 48 pixels the factor is
  // 0.1875 and a stroke of 6 becomes 1.125.
  p.scale(size / kCanvas, size / kCanvas);
  for (const Shape& s : Shapes()) {
    p.setBrush(s.fill);
    // A pen of width 0 would still draw a one-pixel line in Qt, so shapes without an outline need
    // NoPen.
    p.setPen(s.strokeWidth > 0 ? QPen(s.stroke, s.strokeWidth) : QPen(Qt::NoPen));
    const QRectF box(s.x - s.size, s.y - s.size, 2 * s.size, 2 * s.size);
    if (s.kind == Shape::RoundedSquare)
      p.drawRoundedRect(box, kCornerRadius, kCornerRadius);
    else
      p.drawEllipse(box);
  }
  return image;
}

// Replaces an existing file. Fewer bytes taken than given counts as a failure.
bool Write(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

// Returns 2 for missing arguments and 1 at the first icon that cannot be written; icons written
// before it stay in place.
int main(int argc, char* argv[]) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUT_DIR SIZE...\n", argv[0]);
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  if (!Write(out.filePath(QStringLiteral("scalable/apps/k9t-tool.svg")), Svg().toUtf8())) {
    std::fprintf(stderr, "cannot write the SVG icon in %s\n", argv[1]);
    return 1;
  }
  for (int i = 2; i < argc; ++i) {
    // Text that is not a number becomes 0 and is caught by the size test below, which runs before
    // Png is asked for an image.
    const int size = QString::fromLatin1(argv[i]).toInt();
    const QString path = out.filePath(QStringLiteral("%1x%1/apps/k9t-tool.png").arg(size));
    // QImage::save does not create directories, so the folder for this size has to exist first.
    QDir().mkpath(QFileInfo(path).path());
    if (size < 1 || !Png(size).save(path, "PNG")) {
      std::fprintf(stderr, "cannot write the %s pixel icon\n", argv[i]);
      return 1;
    }
  }
  return 0;
}
