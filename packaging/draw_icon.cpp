// Draws the program's icon: the sample changer's twelve-position carousel
// seen from above, the sample in place marked red. Writes the scalable SVG
// and a PNG per size from the same shapes, in the hicolor theme's layout,
// and, with --ico, a Windows icon file holding those PNGs (up to 256 pixels):
//   k9t-draw-icon OUT_DIR SIZE... [--ico FILE]
//   -> OUT_DIR/scalable/apps/k9t-tool.svg, OUT_DIR/<n>x<n>/apps/k9t-tool.png
#include <QBuffer>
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

// The side of the square all shapes are laid out in. The SVG header states the same 256 as text,
// so the two must change together.
constexpr double kCanvas = 256;

// Filled in by position, so the order of the fields matters. A stroke width of 0 means no outline
// in both the SVG and the PNGs.
struct Shape {
  enum Kind { RoundedSquare, Circle } kind;
  double x, y, size;  // centre, and radius (circle) or half the side (square)
  QColor fill;
  QColor stroke = Qt::transparent;
  double strokeWidth = 0;
};

// The order is the drawing order: later shapes cover earlier ones, so the background comes first
// and the hub last.
std::vector<Shape> Shapes() {
  const QColor back(0x1f, 0x6f, 0xb2), plate(0xd9, 0xe7, 0xf5), ink(0x0d, 0x3b, 0x66);
  std::vector<Shape> s = {
      {Shape::RoundedSquare, 128, 128, 120, back},
      {Shape::Circle, 128, 128, 104, plate, ink, 6},
  };
  for (int i = 0; i < 12; ++i) {
    // Starts at the top and runs clockwise, as y grows downwards: i = 0 is -90 degrees, at (128,
    // 50), and i = 3 is 0 degrees, at (206, 128). With radius and half the outline a position
    // reaches 78 + 14 + 2 = 94 from the centre, inside the plate's 104.
    const double a = (i * 30 - 90) * M_PI / 180;
    s.push_back({Shape::Circle, 128 + 78 * std::cos(a), 128 + 78 * std::sin(a), 14,
                 i == 0 ? QColor(0xe5, 0x39, 0x35) : QColor(Qt::white), ink, 4});
  }
  s.push_back({Shape::Circle, 128, 128, 34, ink});
  s.push_back({Shape::Circle, 128, 128, 12, plate});
  return s;
}

constexpr double kCornerRadius = 44;

QString Svg() {
  QString text;
  QTextStream out(&text);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
         "viewBox=\"0 0 256 256\">\n";
  for (const Shape& s : Shapes()) {
    // The stroke is left out when there is none: name() carries no alpha, so the transparent
    // default would come out as black.
    const QString paint = s.strokeWidth > 0
                              ? QStringLiteral(" fill=\"%1\" stroke=\"%2\" stroke-width=\"%3\"")
                                    .arg(s.fill.name(), s.stroke.name())
                                    .arg(s.strokeWidth)
                              : QStringLiteral(" fill=\"%1\"").arg(s.fill.name());
    // SVG places a rectangle by its corner, not its centre: 128 - 120 gives 8, with a width of
    // 240. Circle centres are rounded to one decimal, as the cosines and sines leave long
    // fractions.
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
  // A new QImage holds undefined pixels, so it must be cleared before painting.
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // Scales outlines and corners along with the shapes: at 48 pixels the factor is 0.1875, and the
  // plate's outline of 6 becomes 1.125 pixels.
  p.scale(size / kCanvas, size / kCanvas);
  for (const Shape& s : Shapes()) {
    p.setBrush(s.fill);
    // NoPen has to be explicit: Qt draws a pen of width 0 as a line one pixel wide.
    p.setPen(s.strokeWidth > 0 ? QPen(s.stroke, s.strokeWidth) : QPen(Qt::NoPen));
    const QRectF box(s.x - s.size, s.y - s.size, 2 * s.size, 2 * s.size);
    if (s.kind == Shape::RoundedSquare)
      p.drawRoundedRect(box, kCornerRadius, kCornerRadius);
    else
      p.drawEllipse(box);
  }
  return image;
}

// Creates the folders on the way. A failure there is not looked at, as opening the file then fails
// too; a short write also returns false.
bool Write(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A Windows icon file (.ico) of PNG images, which Windows reads since
// Vista: a header, one directory entry per image, the images.
QByteArray Ico(const std::vector<std::pair<int, QByteArray>>& pngs) {
  // Numbers are stored low byte first, whatever the machine's own order.
  QByteArray ico;
  const auto word = [&ico](int v) {
    ico.append(static_cast<char>(v & 0xFF)).append(static_cast<char>((v >> 8) & 0xFF));
  };
  const auto dword = [&](qint64 v) {
    word(static_cast<int>(v & 0xFFFF));
    word(static_cast<int>((v >> 16) & 0xFFFF));
  };
  word(0);  // reserved
  word(1);  // an icon
  word(static_cast<int>(pngs.size()));
  // Where the first image begins, after the 6-byte header and 16 bytes per entry: with two images
  // at 38, the second at 38 plus the first one's length. The images must therefore follow in the
  // order of their entries.
  qint64 offset = 6 + 16 * static_cast<qint64>(pngs.size());
  for (const auto& [size, png] : pngs) {
    ico.append(static_cast<char>(size >= 256 ? 0 : size));  // 0 means 256
    ico.append(static_cast<char>(size >= 256 ? 0 : size));
    ico.append('\0');  // no palette
    ico.append('\0');  // reserved
    word(1);            // colour planes
    word(32);           // bits per pixel
    dword(png.size());
    dword(offset);
    offset += png.size();
  }
  for (const auto& entry : pngs) ico.append(entry.second);
  return ico;
}

}  // namespace

// No Qt application object is needed to paint shapes into a QImage; drawing text would need one.
int main(int argc, char* argv[]) {
  QString ico;
  // Five arguments are the least that hold the program, OUT_DIR, one size and the option with its
  // file. Taking the last two off keeps the loop below from reading them as sizes.
  if (argc >= 5 && QLatin1String(argv[argc - 2]) == QLatin1String("--ico")) {
    ico = QString::fromLocal8Bit(argv[argc - 1]);
    argc -= 2;
  }
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUT_DIR SIZE... [--ico FILE]\n", argv[0]);
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  if (!Write(out.filePath(QStringLiteral("scalable/apps/k9t-tool.svg")), Svg().toUtf8())) {
    std::fprintf(stderr, "cannot write the SVG icon in %s\n", argv[1]);
    return 1;
  }
  std::vector<std::pair<int, QByteArray>> pngs;
  for (int i = 2; i < argc; ++i) {
    // Text that is no number gives 0, which the check below turns into an error.
    const int size = QString::fromLatin1(argv[i]).toInt();
    const QString path = out.filePath(QStringLiteral("%1x%1/apps/k9t-tool.png").arg(size));
    QDir().mkpath(QFileInfo(path).path());
    QByteArray png;
    QBuffer buffer(&png);
    // The order matters: the size is checked before an image is made, and the buffer is open
    // before the PNG goes into it. On a failure the icons already written stay.
    if (size < 1 || !buffer.open(QIODevice::WriteOnly) || !Png(size).save(&buffer, "PNG") ||
        !Write(path, png)) {
      std::fprintf(stderr, "cannot write the %s pixel icon\n", argv[i]);
      return 1;
    }
    // Larger images get their PNG file but no place in the icon file, whose size byte cannot
    // express them.
    if (size <= 256) pngs.emplace_back(size, png);
  }
  if (!ico.isEmpty() && !Write(ico, Ico(pngs))) {
    std::fprintf(stderr, "cannot write the Windows icon %s\n", qPrintable(ico));
    return 1;
  }
  return 0;
}
