// The selection frame as an overlay, the copied picture and the clipboard, the zoom snapshot and
// its window, and printing to a PDF file, on the offscreen platform.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include "app/version.h"
#include "ui/playfield_view.h"
#include "ui/printing.h"
#include "ui/selection_view.h"
#include "ui/window_capture.h"
#include "ui/zoom_view.h"
#include "world/options.h"
#include "world/world.h"

namespace grainbox {
namespace {

constexpr QRgb kGround = 0xFF405060;

// The main window's title: the program's name and the version of app/version.h.
QString Title() {
  return QStringLiteral("Grainbox v") +
         QString::fromUtf8(kVersionText.data(), static_cast<qsizetype>(kVersionText.size()));
}

QImage Presented(int w = 300, int h = 200) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(kGround);
  return image;
}

// pdfinfo's "Pages:" and page size lines.
QString PdfInfo(const QString& path) {
  QProcess pdfinfo;
  pdfinfo.start(QStringLiteral("pdfinfo"), {path});
  if (!pdfinfo.waitForFinished(20000)) return {};
  return QString::fromUtf8(pdfinfo.readAllStandardOutput());
}

}  // namespace

class DisplayViewTest : public QObject {
  Q_OBJECT

 private slots:
  // The frame's pixels on the playfield control are the NOT-XOR of its red pen with the picture:
  // cyan over the default black, and a colour unlike the ground over any other. The picture
  // itself never takes them. Where the window puts the frame is the mouse window test's.
  void frameIsDrawnOverThePictureAndNeverIntoIt_data() {
    QTest::addColumn<QRgb>("ground");
    QTest::addColumn<QRgb>("frame");
    QTest::newRow("black") << qRgb(0, 0, 0) << qRgb(0, 255, 255);
    QTest::newRow("white") << qRgb(255, 255, 255) << qRgb(255, 0, 0);
    QTest::newRow("blue") << qRgb(0, 0, 255) << qRgb(0, 255, 0);
    QTest::newRow("grey-blue") << kGround << qRgb(0x40, 0xAF, 0x9F);
  }

  void frameIsDrawnOverThePictureAndNeverIntoIt() {
    QFETCH(QRgb, ground);
    QFETCH(QRgb, frame);
    QImage presented(300, 200, QImage::Format_RGB32);
    presented.fill(ground);
    PlayfieldView view(300, 200, nullptr);
    view.Present(presented);
    view.SetSelectionFrame(SelectionFrameRect(QPoint(60, 230), QPoint(20, 190)));
    const QImage screen = view.grab().toImage();
    QCOMPARE(view.Presented().pixel(20, 10), ground);
    int drawn = 0;
    for (int y = 0; y < screen.height(); ++y) {
      for (int x = 0; x < screen.width(); ++x) {
        if (screen.pixel(x, y) == ground) continue;
        QCOMPARE(screen.pixel(x, y), frame);
        ++drawn;
      }
    }
    // Dashed: some of the outline's 160 pixels, not all.
    QVERIFY(drawn > 40 && drawn < 160);
    view.SetSelectionFrame(std::nullopt);
    QCOMPARE(view.grab().toImage().pixel(20, 10), ground);
  }

  void copiedPictureHoldsBothCornersAndIsClippedToThePicture() {
    QImage presented = Presented();
    presented.setPixel(11, 10, qRgb(1, 2, 3));
    const QImage two = SelectionPicture(presented, SelectionArea(10, 190, 11, 190));
    QCOMPARE(two.size(), QSize(2, 1));
    QCOMPARE(two.format(), QImage::Format_RGB32);
    QCOMPARE(two.pixel(1, 0), qRgb(1, 2, 3));
    // Corners far past the picture's right and bottom edges.
    const QImage clipped = SelectionPicture(presented, SelectionArea(65530, 65530, 5, 200));
    QCOMPARE(clipped.size(), QSize(295, 180));
    QVERIFY(SelectionPicture(presented, SelectionArea(10, 10, 20, 100)).isNull());
  }

  void copyOffersAThirtyTwoBitImageAsPngAndBmp() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    CopySelection(*clipboard, Presented(), SelectionArea(10, 190, 49, 209));
    const QMimeData* data = clipboard->mimeData();
    QVERIFY(data != nullptr);
    QVERIFY(data->hasFormat(QStringLiteral("image/png")));
    QVERIFY(data->hasFormat(QStringLiteral("image/bmp")));
    QCOMPARE(QImage::fromData(data->data(QStringLiteral("image/png")), "PNG").size(),
             QSize(40, 20));
    QCOMPARE(QImage::fromData(data->data(QStringLiteral("image/bmp")), "BMP").size(),
             QSize(40, 20));
    QCOMPARE(clipboard->image().size(), QSize(40, 20));
    // An area wholly outside the playfield leaves the clipboard empty.
    CopySelection(*clipboard, Presented(), SelectionArea(10, 10, 20, 20));
    QVERIFY(clipboard->image().isNull());
  }

  void zoomStretchesTheSquareAroundThePointAndBlackensWhatIsOutside() {
    QImage presented = Presented();
    presented.setPixel(100, 70, qRgb(250, 250, 0));  // the centre: client (100, 250)
    const QImage zoom = ZoomSnapshot(presented, QPoint(100, 250));
    QCOMPARE(zoom.size(), QSize(400, 400));
    QCOMPARE(zoom.pixel(200, 200), qRgb(250, 250, 0));
    QCOMPARE(zoom.pixel(190, 200), kGround);
    QCOMPARE(zoom.pixel(0, 0), kGround);
    // Near the top-left corner the part beyond the edge is black, the rest is the picture.
    const QImage corner = ZoomSnapshot(presented, QPoint(10, PlayfieldTop + 10));
    QCOMPARE(corner.pixel(0, 0), qRgb(0, 0, 0));
    QCOMPARE(corner.pixel(399, 399), kGround);
  }

  void zoomWindowsOpenBesideTheMainWindowAndDoNotFollowTheGame() {
    QWidget main;
    main.setGeometry(120, 80, 680, 600);
    main.show();
    QImage presented = Presented();
    QWidget* first = OpenZoomView(&main, presented, QPoint(100, 250));
    presented.fill(Qt::white);
    QWidget* second = OpenZoomView(&main, presented, QPoint(100, 250));
    QVERIFY(first != second);
    for (QWidget* zoom : {first, second}) {
      QCOMPARE(zoom->windowTitle(), QStringLiteral("Zoom"));
      QCOMPARE(zoom->size(), QSize(400, 400));
      QCOMPARE(zoom->frameGeometry().topLeft(), main.frameGeometry().topLeft() + QPoint(100, 100));
      QVERIFY(zoom->isWindow());
      QVERIFY(!zoom->isModal());
    }
    QCOMPARE(first->grab().toImage().pixel(200, 200), kGround);
    QCOMPARE(second->grab().toImage().pixel(200, 200), qRgb(255, 255, 255));
  }

  void printsTheWindowPictureOnOneLandscapePage() {
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("print.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setDocName(QStringLiteral("Print Job"));
    printer.setPageOrientation(QPageLayout::Landscape);
    QWidget window;
    window.setWindowTitle(Title());
    window.resize(680, 600);
    window.show();
    const QImage picture = GrabWindowPicture(&window);
    // The frame as the screen shows it, or the client area under a caption band.
    QVERIFY(picture.width() >= 680);
    QVERIFY(picture.height() > 600);
    QVERIFY(PrintPicture(printer, picture));
    const QString info = PdfInfo(pdf);
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+)")).match(info);
    QVERIFY(size.hasMatch());
    QVERIFY(size.captured(1).toDouble() > size.captured(2).toDouble());
  }

  void aPrinterThatCannotTakeThePageReportsIt() {
    QTemporaryDir folder;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.filePath(QStringLiteral("missing/print.pdf")));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QVERIFY(!PrintPicture(printer, picture));
    printer.setOutputFileName(folder.filePath(QStringLiteral("print.pdf")));
    QVERIFY(!PrintPicture(printer, QImage()));
  }

  void captureCopiesTheActiveWindowsPictureAndNothingWithoutOne() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("kept"));
    CaptureWindowToClipboard(*clipboard, nullptr);
    QCOMPARE(clipboard->text(), QStringLiteral("kept"));
    QWidget window;
    window.setWindowTitle(Title());
    window.resize(320, 240);
    window.show();
    CaptureWindowToClipboard(*clipboard, &window);
    QCOMPARE(clipboard->image().size(), GrabWindowPicture(&window).size());
    QVERIFY(clipboard->mimeData()->hasFormat(QStringLiteral("image/png")));
  }

  void aCancelledPrintDialogPrintsNothingAndPutsPlayGameBack() {
    QWidget window;
    window.resize(300, 200);
    window.show();
    for (int32_t playing : {1, 0}) {
      Options options;
      options.PlayGame = playing;
      int32_t duringDialog = -1;
      QTimer::singleShot(200, [&] {
        duringDialog = options.PlayGame;
        if (QWidget* dialog = QApplication::activeModalWidget()) dialog->close();
      });
      QVERIFY(PrintGame(&window, options));  // cancelled: nothing failed
      QCOMPARE(duringDialog, 0);
      QCOMPARE(options.PlayGame, playing);
    }
  }
};

}  // namespace grainbox

QTEST_MAIN(grainbox::DisplayViewTest)
#include "display_view_test.moc"
