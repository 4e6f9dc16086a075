// Pictures of windows. Client-area pictures are drawn by the window itself
// and are checked offscreen; pictures read from the screen run on a virtual
// X display (the test runs a second time under xvfb-run).

#include "session_state/clsCaptureWindow.h"
#include "tests/support/QwTest.h"

#include <QPainter>
#include <QScreen>
#include <QWidget>

namespace {

// Red left half, blue right half.
class PaintedWindow : public QWidget {
public:
    PaintedWindow()
    {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        setGeometry(40, 40, 120, 80);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(0, 0, width() / 2, height(), Qt::red);
        painter.fillRect(width() / 2, 0, width() - width() / 2, height(), Qt::blue);
    }
};

QColor pixel(const QPixmap &picture, int x, int y)
{
    return picture.toImage().pixelColor(x, y);
}

void paintGreen(QWidget &w)
{
    w.setAutoFillBackground(true);
    QPalette green = w.palette();
    green.setColor(QPalette::Window, Qt::green);
    w.setPalette(green);
}

bool onDisplay()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

} // namespace

class TestCapture : public QObject {
    Q_OBJECT
private slots:
    void clientAreaIsDrawnByTheWindow()
    {
        PaintedWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QPixmap whole = clsCaptureWindow::CaptureClientfromHwnd(&window);
        QCOMPARE(whole.size(), QSize(120, 80));
        QCOMPARE(pixel(whole, 10, 10), QColor(Qt::red));
        QCOMPARE(pixel(whole, 110, 70), QColor(Qt::blue));
        QCOMPARE(clsCaptureWindow::CaptureClient(&window).toImage(), whole.toImage());

        // A rectangle reaching past the window: the requested size, black outside.
        const QPixmap part = clsCaptureWindow::CaptureWindow(&window, true, 100, 70, 40, 20);
        QCOMPARE(part.size(), QSize(40, 20));
        QCOMPARE(pixel(part, 5, 5), QColor(Qt::blue));
        QCOMPARE(pixel(part, 30, 5), QColor(Qt::black));
        QCOMPARE(pixel(part, 5, 15), QColor(Qt::black));

        // A window covering it does not get into the picture.
        QWidget cover;
        cover.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        cover.setGeometry(window.geometry());
        paintGreen(cover);
        cover.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cover));
        QCOMPARE(clsCaptureWindow::CaptureClientfromHwnd(&window).toImage(), whole.toImage());
    }

    // A bitmap becomes a picture; a palette colours a bitmap of indexes.
    void bitmapPictures()
    {
        QImage indexes(4, 2, QImage::Format_Indexed8);
        indexes.setColorCount(2);
        indexes.fill(0);
        indexes.setPixel(3, 1, 1);
        const QPixmap coloured = clsCaptureWindow::CreateBitmapPicture(indexes, {qRgb(0, 0, 255), qRgb(255, 255, 0)});
        QCOMPARE(coloured.size(), QSize(4, 2));
        QCOMPARE(pixel(coloured, 0, 0), QColor(Qt::blue));
        QCOMPARE(pixel(coloured, 3, 1), QColor(Qt::yellow));
        QImage plain(3, 3, QImage::Format_RGB32);
        plain.fill(Qt::red);
        QCOMPARE(pixel(clsCaptureWindow::CreateBitmapPicture(plain), 2, 2), QColor(Qt::red));
        // The whole desktop, every screen of it.
        QCOMPARE(clsCaptureWindow::CaptureScreen().size(), QGuiApplication::primaryScreen()->virtualGeometry().size());
    }

    void missingWindowAndEmptySizes()
    {
        const QPixmap black = clsCaptureWindow::CaptureWindow(nullptr, true, 0, 0, 10, 6);
        QCOMPARE(black.size(), QSize(10, 6));
        QCOMPARE(pixel(black, 9, 5), QColor(Qt::black));
        QVERIFY(clsCaptureWindow::CaptureWindow(nullptr, false, 0, 0, 0, 6).isNull());
        QVERIFY(clsCaptureWindow::CaptureClientfromHwnd(nullptr).isNull());
        QVERIFY(clsCaptureWindow::CaptureForm(nullptr).isNull());
    }

    void screenReads()
    {
        if (!onDisplay())
            QSKIP("reads an X display: test_capture_on_display runs it under Xvfb");
        const QPixmap screen = clsCaptureWindow::CaptureScreen();
        QCOMPARE(screen.size(), QGuiApplication::primaryScreen()->virtualGeometry().size());

        PaintedWindow window;
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const QPoint client = window.geometry().topLeft() - window.frameGeometry().topLeft();
        // Once the window's paint has reached the screen.
        QTRY_COMPARE(pixel(clsCaptureWindow::CaptureForm(&window), client.x() + 10, client.y() + 10), QColor(Qt::red));
        const QPixmap form = clsCaptureWindow::CaptureForm(&window);
        QCOMPARE(form.size(), window.frameGeometry().size());
        QCOMPARE(pixel(form, client.x() + 110, client.y() + 70), QColor(Qt::blue));
        QCOMPARE(pixel(clsCaptureWindow::CaptureScreen(), window.x() + 10, window.y() + 10), QColor(Qt::red));
        QCOMPARE(clsCaptureWindow::CaptureActiveWindow().size(), form.size());

        // Read from the screen, a covered window shows what covers it.
        QWidget cover;
        cover.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        cover.setGeometry(window.geometry().adjusted(0, 0, -60, 0));
        paintGreen(cover);
        cover.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cover));
        // Once the cover's paint has reached the screen.
        QTRY_COMPARE(pixel(clsCaptureWindow::CaptureForm(&window), client.x() + 10, client.y() + 10), QColor(Qt::green));
        QCOMPARE(pixel(clsCaptureWindow::CaptureClientfromHwnd(&window), 10, 10), QColor(Qt::red));
    }
};

QW_TEST_MAIN(TestCapture)
#include "tst_capture.moc"
