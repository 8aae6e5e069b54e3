// The mode cursors from cursor files (hot spot, decoding from memory, bad data) and the sound
// player's silence without an audio output, on the offscreen platform.
#include <QBuffer>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include "ui/mode_cursors.h"
#include "ui/sound_player.h"
#include "world/options.h"

namespace grainbox {
namespace {

// Builds cursor and WAV files byte by byte in memory and checks what the cursor and sound code
// make of them. Put16 and Put32 append values low byte first whatever the host's byte order, and
// CursorFile and ToneWave are assembled from them. Tests that load by name first write these bytes
// into a temporary folder. Each test sets up its own data, so the slots do not depend on their
// order.
void Put16(QByteArray& bytes, uint16_t value) {
  bytes.append(static_cast<char>(value & 0xFF));
  bytes.append(static_cast<char>(value >> 8));
}
void Put32(QByteArray& bytes, uint32_t value) {
  Put16(bytes, static_cast<uint16_t>(value & 0xFFFF));
  Put16(bytes, static_cast<uint16_t>(value >> 16));
}

// A 32 x 32 cursor file of 32-bit pixels with its hot spot at (hx, hy): a red cross.
QByteArray CursorFile(uint16_t hx, uint16_t hy) {
  constexpr int kSide = 32;
  QByteArray image;
  Put32(image, 40);
  Put32(image, kSide);
  Put32(image, kSide * 2);  // colour and mask halves
  Put16(image, 1);
  Put16(image, 32);
  // Six zero fields complete the 40-byte header: 4 + 4 + 4 + 2 + 2 + 24.
  for (int k = 0; k < 6; ++k) Put32(image, 0);
  for (int y = kSide - 1; y >= 0; --y) {  // bottom-up rows
    for (int x = 0; x < kSide; ++x) Put32(image, (x == 16 || y == 16) ? 0xFFFF0000u : 0u);
  }
  image.append(QByteArray(kSide * 4, '\0'));  // AND mask: 32 rows of 4 bytes
  QByteArray file;
  Put16(file, 0);
  Put16(file, 2);
  Put16(file, 1);
  file.append(static_cast<char>(kSide));
  file.append(static_cast<char>(kSide));
  file.append('\0');
  file.append('\0');
  // A cursor's directory entry holds the hot spot in the two fields where an icon's holds planes
  // and bit depth.
  Put16(file, hx);
  Put16(file, hy);
  Put32(file, static_cast<uint32_t>(image.size()));
  // The image starts right after the 6-byte file header and the one 16-byte entry.
  Put32(file, 22);
  return file + image;
}

// One second of a 440 Hz tone as 16-bit mono WAV data.
QByteArray ToneWave() {
  constexpr int kRate = 22050;
  QByteArray samples;
  for (int k = 0; k < kRate; ++k) {
    // 0.1254 is 2 pi * 440 / 22050, the phase step per sample. The cast goes through int16_t
    // because converting a negative double straight to an unsigned type is undefined.
    Put16(samples, static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(k * 0.1254))));
  }
  QByteArray wave("RIFF");
  // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
  // for the data chunk's header make 36.
  Put32(wave, static_cast<uint32_t>(36 + samples.size()));
  wave.append("WAVEfmt ");
  Put32(wave, 16);
  Put16(wave, 1);
  Put16(wave, 1);
  Put32(wave, kRate);
  Put32(wave, kRate * 2);
  Put16(wave, 2);
  Put16(wave, 16);
  wave.append("data");
  Put32(wave, static_cast<uint32_t>(samples.size()));
  return wave + samples;
}

}  // namespace

class MediaTest : public QObject {
  Q_OBJECT

 private slots:
  void cursorsTakeTheHotSpotFromTheDirectoryEntry() {
    const QByteArray file = CursorFile(16, 16);
    QCOMPARE(CursorHotSpot(file), std::optional<QPoint>(QPoint(16, 16)));
    // Unequal coordinates, so that a swapped x and y would show.
    const std::optional<QCursor> cursor = CursorFromData(CursorFile(3, 29));
    QVERIFY(cursor.has_value());
    QCOMPARE(cursor->hotSpot(), QPoint(3, 29));
    QCOMPARE(cursor->pixmap().size(), QSize(32, 32));
    QCOMPARE(cursor->pixmap().toImage().pixel(16, 5), qRgb(255, 0, 0));
  }

  void badCursorDataGivesNoCursor() {
    QByteArray icon = CursorFile(1, 1);
    icon[2] = 1;  // an icon file, not a cursor
    QByteArray truncated = CursorFile(1, 1).left(200);
    // 21 bytes is one short of header plus entry; the truncated file has both but ends within the
    // pixel rows.
    for (const QByteArray& data : {QByteArray(), QByteArray(21, 'x'), icon, truncated}) {
      QVERIFY(!CursorFromData(data).has_value());
    }
  }

  void loadCursorsKeepsTheOnesThatLoadAndBlanksTheOthers() {
    QTemporaryDir folder;
    QFile draw(folder.filePath(QStringLiteral("xcurdraw.cur")));
    QVERIFY(draw.open(QIODevice::WriteOnly));
    draw.write(CursorFile(2, 30));
    draw.close();
    QFile broken(folder.filePath(QStringLiteral("xcurerase.cur")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("not a cursor");
    broken.close();
    const ModeCursors cursors = LoadCursors(folder.path());
    QVERIFY(cursors.cursors[1].has_value());
    QCOMPARE(ModeCursor(cursors, ModeDraw).hotSpot(), QPoint(2, 30));
    QVERIFY(!cursors.cursors[0].has_value());
    // The erase file exists but does not decode, while the select mode has no file in the folder;
    // both end up blank.
    QCOMPARE(ModeCursor(cursors, ModeErase).shape(), Qt::BlankCursor);
    QCOMPARE(ModeCursor(cursors, ModeSelect).shape(), Qt::BlankCursor);
  }

  void thePlayfieldCursorFollowsCustomCursorsAndTheMode() {
    Options options;
    options.CustomCursors = 0;
    options.ActionMode = ModeDraw;
    QCOMPARE(PlayfieldCursorChoice(options), CursorChoice::Default);
    options.CustomCursors = 1;
    QCOMPARE(PlayfieldCursorChoice(options), CursorChoice::Mode);
    // Custom cursors are still on here, so the flag alone does not decide the choice.
    options.ActionMode = 799;
    QCOMPARE(PlayfieldCursorChoice(options), CursorChoice::Keep);
  }

  void soundsNeverFailWhateverIsMissing() {
    QTemporaryDir folder;
    QFile wave(folder.filePath(QStringLiteral("xwavdraw.wav")));
    QVERIFY(wave.open(QIODevice::WriteOnly));
    wave.write(ToneWave());
    wave.close();
    SoundPlayer player(folder.path());
    player.Play("xwavmissing");
    QVERIFY(!player.Busy());
    player.Play("xwavdraw");
    player.Play("xwavdraw");  // skipped while the first is still under way
    player.Stop();
    QVERIFY(!player.Busy());
    // Runs the event loop while the player still exists, so that events left over from Play and
    // Stop are delivered to it.
    QTest::qWait(50);
  }
};

}  // namespace grainbox

QTEST_MAIN(grainbox::MediaTest)
#include "media_test.moc"
