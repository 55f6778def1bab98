// The operator's manual in docs/: every link and picture of its pages
// resolves, the Chinese and the English pages hold the same pages, anchors
// and pictures, the register and coil tables are those of the program
// (link/protocol/registers.h with the captions of link/captions.cpp), and every
// picture is one the real-window tests capture (build/artifacts/scale100/
// and scale100-en/), so that `make docs` can refresh it.
//
// `manual_pages_tests --write-tables` writes the tables into the pages
// (make docs runs it).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTextStream>
#include <cstring>

#include "link/protocol/registers.h"
#include "screens/captions.h"
#include "translations/language.h"

namespace k9t {
namespace {

// Checks the manual's HTML as plain text, with regular expressions and no browser. Each language
// is one entry of kLanguages, which names its folders and table words, and the tests loop over the
// entries or compare the two. The register page is partly generated: WithTables fills its marked
// sections from reg::All and coil::All. The table test compares the page on disk with that result,
// and WriteTables, reached through main's option, stores the same result, so the check and the
// generator share one source.
const QString kDocs = QStringLiteral(K9T_DOCS_DIR);

struct Words {
  Language language;
  const char* folder;
  const char* artifacts;
  QStringList head;      // register, name, type, unit, on the screens
  QStringList coilHead;  // coil, name
  const char* bits16;
  const char* low;
  const char* high;
  const char* isSigned;
  // The value of RegUnit is used directly as the index, so a new unit needs its text at the same
  // position in every language.
  const char* units[7];  // by RegUnit
  const char* asIs;
  const char* divided;
  const char* none;
};

// The order counts: the test that compares the languages takes entry 0 as Chinese and entry 1 as
// English.
const Words kLanguages[] = {
    {Language::Chinese,
     "zh",
     "scale100",
     {"寄存器", "名称", "类型", "单位", "界面显示"},
     {"线圈", "名称"},
     "16 位",
     "32 位，低 16 位",
     "32 位，高 16 位",
     "，有符号",
     {"—", "0.01", "Hz", "RPM（转/分）", "毫秒", "代码", "1 开，其他值关"},
     "原值",
     "值 ÷ 100",
     "—"},
    {Language::English,
     "en",
     "scale100-en",
     {"Register", "Name", "Type", "Unit", "On the screens"},
     {"Coil", "Name"},
     "16-bit",
     "32-bit, low word",
     "32-bit, high word",
     ", signed",
     {"—", "0.01", "Hz", "RPM (rev/min)", "ms", "code", "1 on, any other value off"},
     "as is",
     "value ÷ 100",
     "—"},
};

QString Row(const QStringList& cells, const char* tag = "td") {
  QString row = QStringLiteral("<tr>");
  // The cells are escaped, so a caption holding an angle bracket or ampersand shows as text. Tag
  // and cell go in through one arg call, so a percent sign in a caption is not taken for a
  // placeholder.
  for (const QString& cell : cells)
    row += QStringLiteral("<%1>%2</%1>").arg(QLatin1String(tag), cell.toHtmlEscaped());
  return row + QStringLiteral("</tr>\n");
}

QString Table(const QStringList& head, const QList<QStringList>& rows) {
  QString html = QStringLiteral("<table border=\"1\" cellpadding=\"3\" cellspacing=\"0\">\n");
  html += Row(head, "th");
  for (const QStringList& row : rows) html += Row(row);
  // The final newline puts the closing marker on a line of its own after the table.
  return html + QStringLiteral("</table>\n");
}

// The captions come in the language installed at the time of the call, the other words from w, so
// the caller must have installed w.language first.
QString RegisterTable(const Words& w) {
  QList<QStringList> rows;
  for (const HoldingRegister& r : reg::All) {
    const QString caption = RegisterCaption(r.number);
    QString type = QString::fromUtf8(r.kind == RegKind::Word      ? w.bits16
                                     : r.kind == RegKind::PairLow ? w.low
                                                                  : w.high);
    if (r.isSigned) type += QString::fromUtf8(w.isSigned);
    // Decides the last column: a register in hundredths that holds 9000 is described as shown
    // divided by 100, as 90.
    const bool hundredths = r.unit == RegUnit::Hundredths;
    rows << QStringList{QString::number(r.number),
                        caption.isEmpty() ? QString::fromUtf8(w.none) : caption, type,
                        QString::fromUtf8(w.units[static_cast<int>(r.unit)]),
                        QString::fromUtf8(hundredths ? w.divided : w.asIs)};
  }
  return Table(w.head, rows);
}

// Coil numbers are padded to five digits, so 27 is written 00027. The captions follow the
// installed language here too.
QString CoilTable(const Words& w) {
  QList<QStringList> rows;
  for (const Coil& c : coil::All)
    rows << QStringList{QStringLiteral("%1").arg(c.number, 5, 10, QLatin1Char('0')),
                        CoilCaption(c.number)};
  return Table(w.coilHead, rows);
}

// An unreadable file and an empty one both give an empty string, which the callers treat as a
// failure.
QString Read(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

// The text between "<!-- name -->\n" and "<!-- /name -->" of `page`, with
// its place; -1 when the markers are missing.
std::pair<qsizetype, qsizetype> Section(const QString& page, const char* name) {
  const QString open = QStringLiteral("<!-- %1 -->\n").arg(QLatin1String(name));
  const QString close = QStringLiteral("<!-- /%1 -->").arg(QLatin1String(name));
  const qsizetype from = page.indexOf(open);
  const qsizetype to = page.indexOf(close);
  // The second condition also catches a missing closing marker, since its -1 is below any valid
  // start.
  if (from < 0 || to < from) return {-1, -1};
  // The range leaves both markers in place, so the page can be filled again. For registers the
  // opening marker with its newline is 19 characters: found at 100, the table starts at 119.
  return {from + open.size(), to};
}

// The register page of `w` with the tables as the program has them; empty
// when the page lacks the markers.
QString WithTables(const Words& w, QString page) {
  InstallLanguage(*QCoreApplication::instance(), w.language);
  // Both tables are built here, while the page's language is installed; afterwards Chinese is put
  // back for whatever runs next.
  const std::pair<const char*, QString> tables[] = {{"registers", RegisterTable(w)},
                                                    {"coils", CoilTable(w)}};
  InstallLanguage(*QCoreApplication::instance(), Language::Chinese);
  for (const auto& [name, table] : tables) {
    // Looked up anew for each table, because filling the first one shifts the text behind it.
    const auto [from, to] = Section(page, name);
    if (from < 0) return {};
    page.replace(from, to - from, table);
  }
  return page;
}

QString RegisterPage(const Words& w) {
  return QDir(kDocs).filePath(QStringLiteral("%1/registers.html").arg(QLatin1String(w.folder)));
}

// Sorted by name, so that the lists of two languages can be compared directly. A missing folder
// gives an empty list.
QStringList Pages(const Words& w) {
  return QDir(QDir(kDocs).filePath(QLatin1String(w.folder)))
      .entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
}

// The first group of every match of `pattern` in a page, in order.
QStringList Matches(const QString& html, const char* pattern) {
  const QRegularExpression re(QString::fromLatin1(pattern),
                              QRegularExpression::CaseInsensitiveOption);
  QStringList found;
  for (const auto& m : re.globalMatch(html)) found << m.captured(1);
  return found;
}

// Every src and href of a page, in order.
QStringList References(const QString& html) {
  // Only values in double quotes are found, so the pages have to write their links that way to be
  // checked.
  return Matches(html, "\\b(?:src|href)\\s*=\\s*\"([^\"]*)\"");
}

// A set: the order and repetition of anchors do not matter when pages are compared.
QSet<QString> Anchors(const QString& html) {
  const QStringList names = Matches(html, "\\b(?:name|id)\\s*=\\s*\"([^\"]*)\"");
  return {names.begin(), names.end()};
}

QStringList Pictures(const QString& html) {
  return Matches(html, "<img\\b[^>]*\\bsrc\\s*=\\s*\"([^\"]*)\"");
}

TEST(ManualPages, EveryLinkAndPictureResolvesWithinTheManual) {
  for (const Words& w : kLanguages) {
    SCOPED_TRACE(w.folder);
    const QDir folder(QDir(kDocs).filePath(QLatin1String(w.folder)));
    const QStringList pages = Pages(w);
    // Stops a missing or empty folder from passing because the loop below has nothing to check.
    ASSERT_TRUE(pages.contains(QStringLiteral("index.html"))) << folder.path().toStdString();
    for (const QString& page : pages) {
      SCOPED_TRACE(page.toStdString());
      const QString html = Read(folder.filePath(page));
      ASSERT_FALSE(html.isEmpty());
      // What QTextBrowser shows as it is: nothing to run, nothing to fetch.
      EXPECT_FALSE(html.contains(QStringLiteral("<script"), Qt::CaseInsensitive));
      EXPECT_TRUE(html.contains(QStringLiteral("<meta charset=\"utf-8\">")));
      EXPECT_TRUE(html.contains(QStringLiteral("<title>")));
      for (const QString& ref : References(html)) {
        SCOPED_TRACE(ref.toStdString());
        EXPECT_FALSE(ref.contains(u':')) << "an address outside the manual";
        EXPECT_FALSE(ref.startsWith(u'/') || ref.contains(QStringLiteral("..")));
        // For example, screens.html#form3 gives the file screens.html and the fragment form3. A
        // reference that starts with # has no file part and points into the page itself.
        const QString file = ref.section(u'#', 0, 0);
        const QString fragment = ref.section(u'#', 1);
        const QString target = file.isEmpty() ? folder.filePath(page) : folder.filePath(file);
        ASSERT_TRUE(QFileInfo(target).isFile()) << "missing " << target.toStdString();
        if (!fragment.isEmpty()) {
          EXPECT_TRUE(Anchors(Read(target)).contains(fragment))
              << "no anchor " << ref.toStdString();
        }
      }
    }
  }
}

TEST(ManualPages, TheLanguagesHoldTheSamePagesAnchorsAndPictures) {
  const Words& zh = kLanguages[0];
  const Words& en = kLanguages[1];
  // Fatal on a difference, since the loop reads each page name in both folders.
  ASSERT_EQ(Pages(zh), Pages(en));
  for (const QString& page : Pages(zh)) {
    SCOPED_TRACE(page.toStdString());
    const QString a = Read(QDir(kDocs).filePath(QStringLiteral("zh/") + page));
    const QString b = Read(QDir(kDocs).filePath(QStringLiteral("en/") + page));
    EXPECT_EQ(Anchors(a), Anchors(b));
    // Compared as lists, so links and pictures must come in the same order and number, unlike the
    // anchors above.
    EXPECT_EQ(References(a), References(b));
  }
}

TEST(ManualPages, TheRegisterAndCoilTablesAreTheProgramsOwn) {
  for (const Words& w : kLanguages) {
    SCOPED_TRACE(w.folder);
    const QString page = Read(RegisterPage(w));
    const QString current = WithTables(w, page);
    ASSERT_FALSE(current.isEmpty()) << "the table markers are missing";
    // Whole pages can be compared because WithTables changes nothing outside the markers. With
    // EXPECT_TRUE a failure prints the message instead of both pages.
    EXPECT_TRUE(page == current) << RegisterPage(w).toStdString()
                                 << " is not current: run `make docs` (or manual_pages_tests "
                                    "--write-tables)";
    // Every register and coil of the map, each with its caption.
    for (const HoldingRegister& r : reg::All) {
      EXPECT_TRUE(page.contains(QStringLiteral("<tr><td>%1</td>").arg(r.number))) << r.number;
    }
    for (const Coil& c : coil::All) {
      EXPECT_TRUE(
          page.contains(QStringLiteral("<tr><td>%1</td>").arg(c.number, 5, 10, QLatin1Char('0'))))
          << c.number;
    }
  }
}

// Tells whether captures could be made here, not whether they were: with both tools installed, the
// window tests must have run before the picture test.
bool Captured() {
  return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() &&
         !QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty();
}

TEST(ManualPictures, EveryPictureIsOneTheWindowTestsCapture) {
  if (!Captured()) GTEST_SKIP() << "Xvfb or ImageMagick's import is not installed: no captures";
  for (const Words& w : kLanguages) {
    SCOPED_TRACE(w.folder);
    const QDir artifacts(QStringLiteral(K9T_ARTIFACT_DIR "/%1").arg(QLatin1String(w.artifacts)));
    int pictures = 0;
    for (const QString& page : Pages(w)) {
      const QString html = Read(QDir(kDocs).filePath(QLatin1String(w.folder) + u'/' + page));
      for (const QString& picture : Pictures(html)) {
        ++pictures;
        EXPECT_TRUE(picture.startsWith(QStringLiteral("images/"))) << picture.toStdString();
        // Only the file name is looked up: images/form1.png must exist as form1.png in the
        // language's artifact folder.
        EXPECT_TRUE(QFileInfo(artifacts.filePath(QFileInfo(picture).fileName())).isFile())
            << page.toStdString() << ": " << picture.toStdString() << " is not captured in "
            << artifacts.path().toStdString();
      }
    }
    // Counts references over all pages of the language, repeats included, so a pattern that finds
    // no pictures cannot pass.
    EXPECT_GE(pictures, 12);
  }
}

// Stops at the first page that fails; a language handled before it has already been written.
int WriteTables() {
  for (const Words& w : kLanguages) {
    QFile file(RegisterPage(w));
    const QString page = WithTables(w, Read(file.fileName()));
    // The order matters: the new page is complete before the file is opened, and an empty result
    // skips the opening that would truncate it. A page without markers therefore keeps its
    // content.
    if (page.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      QTextStream(stderr) << file.fileName() << ": cannot write the tables\n";
      return 1;
    }
    file.write(page.toUtf8());
  }
  return 0;
}

}  // namespace
}  // namespace k9t

int main(int argc, char** argv) {
  // Must exist before WriteTables or a test runs, since WithTables dereferences the application
  // instance.
  QCoreApplication app(argc, argv);
  // Handled before GoogleTest sees the arguments, so writing the tables runs no tests. It must be
  // the sole argument; otherwise the tests run.
  if (argc == 2 && std::strcmp(argv[1], "--write-tables") == 0) return k9t::WriteTables();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
