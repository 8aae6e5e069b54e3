// The artwork reached through the resource system: icons render, cursors decode with a hot spot
// inside, sounds are short 16-bit mono PCM, and the sample pictures beside the program decode;
// the help page beside the program stands on its own and holds the "Local Help" text.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSet>
#include <QSvgRenderer>
#include <QtEndian>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/commands.h"
#include "app/version.h"

namespace {

// Checks the artwork and the help page for decodability, size limits and content. The
// parameterised suites turn a bare name into a resource path and read it here; a file that cannot
// be opened yields empty bytes, so its absence surfaces in the caller's first assertion. Sounds go
// on through ParseWave, while icons and cursors are judged by CountVisiblePixels. Pictures and the
// help page come from disk, at paths given by macros.
QByteArray ReadResource(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// A pixel counts as soon as its alpha exceeds 0, so a faint smoothed edge weighs as much as a
// solid one. Without an alpha channel every pixel reports 255 and would count.
int CountVisiblePixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) > 0) ++count;
  return count;
}

std::string TestName(const testing::TestParamInfo<const char*>& info) {
  return info.param;
}

// ---- icons ---------------------------------------------------------------------------------

class IconTest : public testing::TestWithParam<const char*> {};

TEST_P(IconTest, RendersAtToolbarSize) {
  const QString path = QString(":/icons/") + GetParam() + ".svg";
  const QByteArray data = ReadResource(path);
  ASSERT_FALSE(data.isEmpty()) << "missing " << path.toStdString();

  QSvgRenderer renderer(data);
  ASSERT_TRUE(renderer.isValid());
  EXPECT_EQ(renderer.viewBox(), QRect(0, 0, 24, 24));

  // The constructor leaves the pixels uninitialised; without the transparent fill, leftover memory
  // could be counted as artwork. At least 72 of the 576 pixels must end up visible.
  QImage image(24, 24, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  renderer.render(&painter);
  painter.end();
  // A recognisable picture covers a fair part of its square, not a stray pixel or two.
  EXPECT_GE(CountVisiblePixels(image), 24 * 24 / 8);
}

INSTANTIATE_TEST_SUITE_P(AllIcons, IconTest,
                         testing::Values("xhelp", "xsettings", "xdraw", "xerase", "xsound",
                                         "xbarriers", "xcompact", "xxprint", "xrestart", "xplay",
                                         "xplus", "xminus", "xspout", "xcutb", "xcutp", "xopen",
                                         "xsave", "xfolder", "xcut", "ximage", "xsand", "xoil",
                                         "xwater", "xseed", "xfire", "xsalt", "xlaser", "xcloud",
                                         "xvirus", "xselect", "xcuti", "xzoom", "logo", "aaa"),
                         TestName);

// ---- cursors -------------------------------------------------------------------------------

class CursorTest : public testing::TestWithParam<const char*> {};

TEST_P(CursorTest, DecodesWithHotSpotInside) {
  const QString path = QString(":/cursors/") + GetParam() + ".cur";
  const QByteArray data = ReadResource(path);
  // Six bytes of file header plus one 16-byte directory entry. This stops the test before the
  // fixed offsets below, which reach up to byte 13, could run past the data.
  ASSERT_GE(data.size(), 6 + 16) << "missing or short " << path.toStdString();

  // The directory: reserved 0, type 2 (cursor), one image; its entry holds the hot spot.
  const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
  EXPECT_EQ(qFromLittleEndian<quint16>(bytes + 0), 0);
  EXPECT_EQ(qFromLittleEndian<quint16>(bytes + 2), 2);
  EXPECT_EQ(qFromLittleEndian<quint16>(bytes + 4), 1);
  EXPECT_EQ(bytes[6], 32);
  EXPECT_EQ(bytes[7], 32);
  EXPECT_LT(qFromLittleEndian<quint16>(bytes + 10), 32);
  EXPECT_LT(qFromLittleEndian<quint16>(bytes + 12), 32);

  const QImage image = QImage::fromData(data, "CUR");
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(32, 32));
  // The count below depends on this: without alpha all 1024 pixels would be visible. A passing
  // cursor shows 32 to 1023.
  EXPECT_TRUE(image.hasAlphaChannel());
  const int visible = CountVisiblePixels(image);
  EXPECT_GE(visible, 32);
  EXPECT_LT(visible, 32 * 32);  // a cursor shape, not an opaque square
}

INSTANTIATE_TEST_SUITE_P(AllCursors, CursorTest,
                         testing::Values("xcurerase", "xcurdraw", "xcurspout", "xcurimage",
                                         "xcurselect"),
                         TestName);

// ---- sounds --------------------------------------------------------------------------------

struct WaveInfo {
  quint16 format = 0;
  quint16 channels = 0;
  quint32 rate = 0;
  quint16 bits = 0;
  QByteArray samples;
};

// Walks the RIFF chunks; nothing is read past the end of the data.
std::optional<WaveInfo> ParseWave(const QByteArray& data) {
  const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
  const qsizetype size = data.size();
  if (size < 12 || data.left(4) != "RIFF" || data.mid(8, 4) != "WAVE") return std::nullopt;
  WaveInfo info;
  bool have_format = false;
  bool have_data = false;
  qsizetype pos = 12;
  while (pos + 8 <= size) {
    const QByteArray id = data.mid(pos, 4);
    const quint32 length = qFromLittleEndian<quint32>(bytes + pos + 4);
    const qsizetype body = pos + 8;
    // The loop condition keeps size - body at 0 or more, so the cast cannot wrap. Comparing with
    // the bytes left avoids forming an end position beyond the data.
    if (length > static_cast<quint64>(size - body)) return std::nullopt;
    // The fields read take up the chunk's first 16 bytes. A shorter format chunk is skipped like
    // an unknown one, which leaves have_format false and ends in nullopt.
    if (id == "fmt " && length >= 16) {
      info.format = qFromLittleEndian<quint16>(bytes + body);
      info.channels = qFromLittleEndian<quint16>(bytes + body + 2);
      info.rate = qFromLittleEndian<quint32>(bytes + body + 4);
      info.bits = qFromLittleEndian<quint16>(bytes + body + 14);
      have_format = true;
    } else if (id == "data") {
      info.samples = data.mid(body, length);
      have_data = true;
    }
    // Chunks start on even offsets: a length of 5 is followed by one pad byte, so the next header
    // lies 6 bytes after body. If the final pad is absent, pos passes size and the loop ends.
    pos = body + length + (length & 1);
  }
  if (!have_format || !have_data) return std::nullopt;
  return info;
}

class SoundTest : public testing::TestWithParam<const char*> {};

TEST_P(SoundTest, IsShortCleanPcm) {
  const QString path = QString(":/sounds/") + GetParam() + ".wav";
  const std::optional<WaveInfo> wave = ParseWave(ReadResource(path));
  ASSERT_TRUE(wave.has_value()) << "missing or malformed " << path.toStdString();
  EXPECT_EQ(wave->format, 1);  // PCM
  EXPECT_EQ(wave->channels, 1);
  EXPECT_EQ(wave->bits, 16);
  EXPECT_TRUE(wave->rate == 22050 || wave->rate == 44100) << wave->rate;
  // The expectation above lets the test continue after a failure, so this assertion has to stop it
  // before the division by the rate.
  ASSERT_GT(wave->rate, 0u);

  // Two bytes a sample, as in 16-bit mono. At 22050 samples a second the limits below admit 1103
  // to 8820 samples.
  const qsizetype count = wave->samples.size() / 2;
  const double seconds = static_cast<double>(count) / wave->rate;
  EXPECT_GE(seconds, 0.05);
  EXPECT_LE(seconds, 0.4);

  // Audible, not clipped, and fading in and out so that it starts and stops without a click.
  const auto* samples = reinterpret_cast<const uchar*>(wave->samples.constData());
  int peak = 0;
  for (qsizetype i = 0; i < count; ++i)
    peak = std::max(peak, std::abs(static_cast<int>(qFromLittleEndian<qint16>(samples + 2 * i))));
  EXPECT_GT(peak, 1000);
  EXPECT_LT(peak, 32000);
  // With no samples the last index would be -1, and the two reads below would leave the buffer.
  ASSERT_GT(count, 0);
  EXPECT_LE(std::abs(qFromLittleEndian<qint16>(samples)), 64);
  EXPECT_LE(std::abs(qFromLittleEndian<qint16>(samples + 2 * (count - 1))), 64);
}

INSTANTIATE_TEST_SUITE_P(AllSounds, SoundTest,
                         testing::Values("xwavdraw", "xwaverasea", "xwaveraseb", "xwaverasep",
                                         "xwaverasei", "xwavspout", "xwavimage"),
                         TestName);

// The set compares whole files, so two equal sounds would leave 3 entries. One missing file would
// count as an empty entry; the parameterised test above reports that case.
TEST(SoundTest, ErasersDiffer) {
  QSet<QByteArray> seen;
  for (const char* name : {"xwaverasea", "xwaveraseb", "xwaverasep", "xwaverasei"})
    seen.insert(ReadResource(QString(":/sounds/") + name + ".wav"));
  EXPECT_EQ(seen.size(), 4);
}

// ---- sample pictures -----------------------------------------------------------------------

// The pictures the build copies beside the program: each decodes, fits the size range, and
// has the pure black background that import treats as transparent.
TEST(PictureTest, CopiedPicturesDecodeOnBlack) {
  const QDir dir(GRAINBOX_PICTURES_DIR);
  const QStringList names = dir.entryList(QDir::Files, QDir::Name);
  ASSERT_GE(names.size(), 4);
  QSet<QString> formats;
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    QImageReader reader(dir.filePath(name));
    formats.insert(QString::fromLatin1(reader.format()));  // known before reading, not after
    // A failed read gives a null image, and converting that gives null again, so the assertion
    // that follows still catches it.
    const QImage image = reader.read().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
    EXPECT_GE(image.width(), 32);
    EXPECT_GE(image.height(), 32);
    EXPECT_LE(image.width(), 200);
    EXPECT_LE(image.height(), 160);
    EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFFu, 0u);
    int shape = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if ((image.pixel(x, y) & 0xFFFFFFu) != 0) ++shape;
    EXPECT_GT(shape, image.width() * image.height() / 10);
  }
  EXPECT_TRUE(formats.contains("png"));
  EXPECT_TRUE(formats.contains("bmp") || formats.contains("jpeg"));
  EXPECT_TRUE(formats.contains("svg"));
}

// Links within the page only, nothing fetched from elsewhere, and every placeholder filled in.
TEST(HelpPageTest, StandsOnItsOwnAndHoldsTheLocalHelpText) {
  QFile file(QStringLiteral(GRAINBOX_HELP_PAGE));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const std::string page = file.readAll().toStdString();
  for (const char* outside : {"http:", "https:", "file:", "//", "src=", "url(", "@import", "<link",
                              "<script", "<img", "@grainbox"}) {
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  }
  int links = 0;
  for (std::size_t at = page.find("href="); at != std::string::npos;
       at = page.find("href=", at + 1), ++links) {
    EXPECT_EQ(page.compare(at, 7, "href=\"#"), 0) << page.substr(at, 40);
  }
  // Without this, a page with no links at all would pass the loop above.
  EXPECT_GT(links, 5);
  // The box's lines, as the page shows them.
  std::string text = grainbox::LocalHelpText();
  // Each CR LF becomes LF. Erasing the CR leaves the position on the LF, and stepping past it lets
  // the search go on from the next line.
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
    text.erase(at, 1);
    ++at;
  }
  // Matched against the page's source, not its rendering, so a character written there as an HTML
  // entity would not compare equal to the text.
  EXPECT_NE(page.find("<pre>\n" + text + "\n</pre>"), std::string::npos) << text;
  EXPECT_NE(page.find("<title>Grainbox " + std::string(grainbox::kVersionText) + " Help</title>"),
            std::string::npos);
}

}  // namespace

int main(int argc, char** argv) {
  // Has to precede the application object, which picks its platform plugin when constructed. A
  // value set by the caller is kept; otherwise the tests need no display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
