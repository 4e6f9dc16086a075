// A host form for the text box control: it loads the control library beside
// the program, places the control and drives it by member name only.

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPluginLoader>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

namespace {
const char *const LibraryName = "kestrelpad";
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);

    QPluginLoader loader(QDir(QCoreApplication::applicationDirPath()).filePath(LibraryName));
    auto *factory = qobject_cast<QDesignerCustomWidgetInterface *>(loader.instance());
    if (!factory) {
        QMessageBox::critical(nullptr, QStringLiteral("Kestrelpad example"),
                              QStringLiteral("The control library could not be loaded: %1").arg(loader.errorString()));
        return 1;
    }

    QWidget form;
    form.setWindowTitle(QStringLiteral("Kestrelpad example"));
    auto *layout = new QVBoxLayout(&form);
    QWidget *control = factory->createWidget(&form);
    control->setProperty("Text", QStringLiteral("Type here, press F3 to search."));
    control->setProperty("AllowUserSearch", true);
    layout->addWidget(control);

    auto *status = new QLabel(&form);
    layout->addWidget(status);
    QObject::connect(control, SIGNAL(Change()), status, SLOT(clear()));

    auto *buttons = new QHBoxLayout;
    auto *numeric = new QCheckBox(QStringLiteral("Numbers only"), &form);
    auto *find = new QPushButton(QStringLiteral("Find..."), &form);
    auto *first = new QPushButton(QStringLiteral("Find \"e\""), &form);
    buttons->addWidget(numeric);
    buttons->addStretch();
    buttons->addWidget(first);
    buttons->addWidget(find);
    layout->addLayout(buttons);

    QObject::connect(numeric, &QCheckBox::toggled, control,
                     [control](bool on) { control->setProperty("NumericOnly", on); });
    QObject::connect(find, &QPushButton::clicked, control,
                     [control] { QMetaObject::invokeMethod(control, "ShowFind"); });
    QObject::connect(first, &QPushButton::clicked, control, [control, status] {
        int position = 0;
        QMetaObject::invokeMethod(control, "FindFirst", Q_RETURN_ARG(int, position),
                                  Q_ARG(QString, QStringLiteral("e")));
        status->setText(position ? QStringLiteral("Found at %1").arg(position) : QStringLiteral("Not found"));
    });

    form.resize(480, 240);
    form.show();
    return app.exec();
}
