#include "shell/mdiMother.h"
#include "tests/support/QwTest.h"

#include <QMdiArea>
#include <QPointer>

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void opensAndClosesCleanly()
    {
        QPointer<mdiMother> window = new mdiMother;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->windowTitle(), QStringLiteral("Quarrywell"));
        QVERIFY(window->mdiArea() != nullptr);
        QVERIFY(window->close());
        QTRY_VERIFY(window.isNull());
    }
};

QW_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
