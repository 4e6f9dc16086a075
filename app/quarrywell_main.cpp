#include "platform/ado/NumericLocale.h"
#include "platform/ipc/ServerOnTermination.h"
#include "shell/WindowReport.h"
#include "shell/mdiMother.h"

#include <QApplication>

// Usage: quarrywell [query-file [/R]] | [LU/date] | [TestMode]
//        [--sample-connection=DATABASE]
// --sample-connection saves a connection named "Sample" to that SQLite
// database when no connection file exists yet (the run script passes the
// embedded sample database); it is not part of the command line the main
// window handles.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ipc::StopServerOnTermination();
    ado::UseCNumericLocale();
    QApplication::setApplicationName(QStringLiteral("Quarrywell"));
    QApplication::setOrganizationName(QStringLiteral("Quarrywell"));

    mdiMother window;
    QStringList arguments = QApplication::arguments().mid(1);
    const QString sampleSwitch = QStringLiteral("--sample-connection=");
    for (auto it = arguments.begin(); it != arguments.end();) {
        if (it->startsWith(sampleSwitch)) {
            window.SampleDatabase = it->mid(sampleSwitch.size());
            it = arguments.erase(it);
        } else {
            ++it;
        }
    }

    if (!window.MDIForm_Load(arguments))
        return window.StartExitCode();
    windowreport::InstallIfAsked(window);
    window.show();
    return app.exec();
}
