#include "tests/support/QwTest.h"

#include <QDir>
#include <QPluginLoader>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

// The control library as a host sees it: loaded at run time, the control
// created through the plug-in and used by member name only.
class TestKestrelpadPlugin : public QObject {
    Q_OBJECT
private slots:
    void hostCreatesAndUsesTheControlByName()
    {
        QPluginLoader loader(QDir(qwtest::binDir()).filePath("kestrelpad"));
        QVERIFY2(loader.load(), qPrintable(loader.errorString()));
        QCOMPARE(loader.metaData().value("IID").toString(),
                 QStringLiteral("org.qt-project.Qt.QDesignerCustomWidgetInterface"));
        auto *factory = qobject_cast<QDesignerCustomWidgetInterface *>(loader.instance());
        QVERIFY(factory);
        QCOMPARE(factory->name(), QStringLiteral("ETextBox"));
        QVERIFY(factory->domXml().contains("class=\"ETextBox\""));
        QVERIFY(!factory->isContainer());

        QWidget form;
        QWidget *control = factory->createWidget(&form);
        QVERIFY(control);
        QCOMPARE(control->metaObject()->className(), "ETextBox");
        QCOMPARE(control->property("Text").toString(), QStringLiteral("ETextBox"));

        QVERIFY(control->setProperty("Text", QStringLiteral("abcb")));
        int position = -1;
        QVERIFY(QMetaObject::invokeMethod(control, "FindFirst", Q_RETURN_ARG(int, position),
                                          Q_ARG(QString, QStringLiteral("b"))));
        QCOMPARE(position, 2);
        QVERIFY(QMetaObject::invokeMethod(control, "FindNext", Q_RETURN_ARG(int, position),
                                          Q_ARG(QString, QStringLiteral("B")), Q_ARG(bool, true)));
        QCOMPARE(position, 0);
        QVERIFY(QMetaObject::invokeMethod(control, "ReplaceString", Q_ARG(QString, QStringLiteral("a-a")),
                                          Q_ARG(QString, QStringLiteral("A")), Q_ARG(QString, QStringLiteral("b"))));
        QCOMPARE(control->property("Text").toString(), QStringLiteral("b-b"));
        const QMetaObject *meta = control->metaObject();
        const int description = meta->indexOfClassInfo("Description.Text");
        QVERIFY(description >= 0);
        QCOMPARE(meta->classInfo(description).value(), "Returns/sets the text contained in the control.");
        for (const char *signal : {"Click()", "DblClick()", "KeyDown(int,int)", "KeyPress(int)", "KeyUp(int,int)",
                                   "Change()", "MouseDown(int,int,double,double)"})
            QVERIFY2(control->metaObject()->indexOfSignal(signal) >= 0, signal);
    }
};

QW_TEST_MAIN(TestKestrelpadPlugin)
#include "tst_kestrelpad_plugin.moc"
