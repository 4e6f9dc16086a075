#include "session_state/modMain.h"

#include "platform/ado/AdoErrors.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Dbms.h"
#include "platform/ipc/RemoteSession.h"
#include "platform/ipc/ServerLink.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Settings.h"
#include "session_state/frmDataLink.h"
#include "session_state/frmGetSelection.h"
#include "session_state/frmLogin.h"
#include "session_state/ShellEvents.h"

#include <QList>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace modMain {

std::shared_ptr<ado::Connection> gConn;

namespace {

// The setting that bounds how long opening a connection waits for the
// database to answer, in seconds.
const QString kLoginTimeoutKey = QStringLiteral("LoginTimeout");
// The longest the program waits for a database to answer a login, whatever
// the setting says: 0 ("as long as the driver does") would never end for a
// server that accepts and stays silent, and the windows take no input while
// the opening waits.
constexpr long kLongestLoginWaitSeconds = 120;
// While the program waits for the server, the notice of a lost connection
// waits this long before it looks again.
constexpr int kLostNoticeRetryMs = 100;

// The string gConn was opened with, while it is the open global connection
// or one lost with its server; empty otherwise.
QString g_openedWith;
// gConn was open when its server ended: the next command opens it again.
bool g_lost = false;
// The user has not been told yet that gConn was lost with its server.
bool g_lossUntold = false;
// Why the last OpenConnection failed, when it did not raise the error.
QString g_openFailure;

void setSchemaMenus(bool enabled)
{
    emit ShellEvents::instance().SchemaMenusEnabled(enabled);
}

void setBusy(bool busy)
{
    emit ShellEvents::instance().Busy(busy);
}

QWidget *mainWindow()
{
    return ShellEvents::instance().MainWindow();
}

} // namespace

long LoginTimeoutSeconds()
{
    bool isNumber = false;
    const long seconds =
        rt::GetSetting(kLoginTimeoutKey, QString::number(ado::DefaultLoginTimeoutSeconds)).trimmed().toLong(&isNumber);
    if (!isNumber || seconds < 0)
        return ado::DefaultLoginTimeoutSeconds;
    return seconds == 0 ? kLongestLoginWaitSeconds : qMin(seconds, kLongestLoginWaitSeconds);
}

namespace {

// Opens conn with the cursor location set client-side before and after.
void openClientSide(ado::Connection &conn, const QString &strConn, const QString &user = {},
                    const QString &password = {})
{
    conn.setConnectionTimeout(LoginTimeoutSeconds());
    conn.setCursorLocation(ado::adUseClient);
    conn.Open(strConn, user, password, ado::adOptionUnspecified);
    conn.setCursorLocation(ado::adUseClient);
}

struct Login {
    bool canceled = true;
    QString user;
    QString password;
};

Login askLogin()
{
    frmLogin dialog(mainWindow());
    rt::ShowModal(dialog);
    return {dialog.Canceled, dialog.UN, dialog.PW};
}

// The session of gConn as the recordset server held it; null for a session
// of another kind.
ipc::RemoteSession *remoteSession()
{
    return gConn ? dynamic_cast<ipc::RemoteSession *>(&gConn->session()) : nullptr;
}

// True when the lost session of gConn took a transaction the user began
// with it.
bool transactionLost()
{
    const ipc::RemoteSession *remote = remoteSession();
    return remote && remote->lostTransaction();
}

// Says that gConn was lost, and what went with it, in a box the user must
// close before anything else runs; said once for each loss.
void tellLossNow()
{
    g_lossUntold = false;
    QString text = QStringLiteral("The connection to the database was lost.");
    if (transactionLost())
        text += QStringLiteral(" The transaction that was open on it was rolled back: none of its changes were kept. "
                               "What runs next runs outside any transaction.");
    text += QStringLiteral(" The next command that needs it opens it again.");
    if (ipc::RemoteSession *remote = remoteSession())
        remote->forgetLostTransaction();
    rt::MsgBox(text, rt::vbExclamation | rt::vbOKOnly, QStringLiteral("Connection"));
}

// Tells the user once that the connection went with its server, when the
// program is not waiting for the server any more.
void tellConnectionLost()
{
    if (!g_lossUntold)
        return; // a command that needed the connection told it first
    if (ipc::ServerLink::instance().isWaiting()) {
        QTimer::singleShot(kLostNoticeRetryMs, &ipc::ServerLink::instance(), &tellConnectionLost);
        return;
    }
    tellLossNow();
}

void serverLost()
{
    if (!gConn || g_openedWith.isEmpty() || g_lost || gConn->State() == ado::adStateOpen)
        return;
    g_lost = true;
    g_lossUntold = true;
    setSchemaMenus(false);
    emit ShellEvents::instance().ConnectionLost();
    QTimer::singleShot(0, &ipc::ServerLink::instance(), &tellConnectionLost);
}

void watchServer()
{
    static const bool watching = [] {
        QObject::connect(&ipc::ServerLink::instance(), &ipc::ServerLink::serverLost, &ipc::ServerLink::instance(),
                         &serverLost);
        return true;
    }();
    Q_UNUSED(watching);
}

} // namespace

bool ReopenLostConnection()
{
    if (!gConn || g_openedWith.isEmpty())
        return false;
    if (gConn->State() == ado::adStateOpen && !g_lost)
        return true;
    if (gConn->State() != ado::adStateOpen && !gConn->IsLost() && !g_lost)
        return false;
    // What the loss took is told, and seen, before anything runs again:
    // a statement meant for the lost transaction would otherwise run, and
    // commit, on its own.
    if (g_lossUntold || transactionLost())
        tellLossNow();
    ShellEvents::ShowStatus(QStringLiteral("Opening Connection ..."));
    setBusy(true);
    QString failure;
    try {
        // In place: every window holding the connection, and the rows an
        // editor has not saved yet, work on with it.
        if (gConn->State() != ado::adStateOpen) {
            gConn->setConnectionTimeout(LoginTimeoutSeconds());
            gConn->Reopen();
        }
        gConn->setCursorLocation(ado::adUseClient);
        g_lost = false;
        setSchemaMenus(true);
        ShellEvents::ShowStatus(QStringLiteral("Connection Opened."));
        setBusy(false);
        emit ShellEvents::instance().ConnectionReopened();
        return true;
    } catch (const rt::Error &error) {
        failure = error.Description();
    }
    // Still lost: the next command tries again.
    g_lost = true;
    setSchemaMenus(false);
    ShellEvents::ShowStatus(QStringLiteral("Cannot open connection!"));
    setBusy(false);
    rt::MsgBox(QStringLiteral("Faild to connect.") + QLatin1Char('\n') + failure, rt::vbExclamation | rt::vbOKOnly,
               QStringLiteral("Connection"));
    return false;
}

bool IsLoginError(const rt::Error &error)
{
    return error.Number() == ado::ErrorNumber::LoginFailed ||
           error.Description().contains(QLatin1String("password"), Qt::CaseInsensitive);
}

void HaltInTestMode(const rt::Error &error)
{
    if (!gTestMode)
        return;
    std::fprintf(stderr, "Quarrywell stopped at error %ld: %s\n", error.Number(), qPrintable(error.Description()));
    std::exit(EXIT_FAILURE);
}

bool OpenConnection(const QString &strConn)
{
    ShellEvents::ShowStatus(QStringLiteral("Opening Connection ..."));
    setBusy(true);
    watchServer();
    g_openedWith.clear();
    g_lost = false;
    g_lossUntold = false;
    g_openFailure.clear();
    gConn.reset();
    gConn = std::make_shared<ado::Connection>();
    try {
        openClientSide(*gConn, strConn);
    } catch (const rt::Error &error) {
        const bool askedLogin = IsLoginError(error);
        const Login login = askedLogin ? askLogin() : Login{};
        if (login.canceled) {
            if (!askedLogin)
                g_openFailure = error.Description();
            ShellEvents::ShowStatus(QStringLiteral("Cannot open connection!"));
            setSchemaMenus(false);
            return false;
        }
        // A failure of this second try is the caller's to report.
        openClientSide(*gConn, strConn, login.user, login.password);
    }
    g_openedWith = strConn;
    setSchemaMenus(true);
    ShellEvents::ShowStatus(QStringLiteral("Connection Opened."));
    setBusy(false);
    return true;
}

std::shared_ptr<ado::Connection> OpenAdoConnection(const QString &strConn)
{
    auto conn = std::make_shared<ado::Connection>();
    Login login;
    try {
        openClientSide(*conn, strConn);
        return conn;
    } catch (const rt::Error &error) {
        if (IsLoginError(error))
            login = askLogin();
        if (login.canceled) {
            rt::MsgBox(error.Description(), rt::vbExclamation | rt::vbOKOnly, rt::AppTitle());
            return nullptr;
        }
    }
    // A failure of this second try is the caller's to report.
    openClientSide(*conn, strConn, login.user, login.password);
    return conn;
}

bool IsConnected(bool ShowMessage)
{
    if (!gConn || gConn->ConnectionString().isEmpty()) {
        if (ShowMessage)
            rt::MsgBox(QStringLiteral("No current database connection is active."), rt::vbExclamation | rt::vbOKOnly,
                       QStringLiteral("Conection"));
        setSchemaMenus(false);
        return false;
    }
    if (gConn->State() == ado::adStateOpen && !g_lost)
        return true;
    if (g_lost || gConn->IsLost())
        return ReopenLostConnection();
    setSchemaMenus(false);
    return false;
}

namespace {

struct HoldEntry {
    const TransactionHold *hold;
    QPointer<const QObject> holder;
    std::weak_ptr<ado::Connection> connection;
};

QList<HoldEntry> &holds()
{
    static QList<HoldEntry> entries;
    return entries;
}

} // namespace

TransactionHold::TransactionHold(const QObject *holder, const std::shared_ptr<ado::Connection> &connection)
{
    holds().append({this, holder, connection});
}

TransactionHold::~TransactionHold()
{
    holds().removeIf([this](const HoldEntry &entry) { return entry.hold == this; });
}

bool HeldByAnotherTransaction(const QObject *asker, bool ShowMessage)
{
    if (!gConn)
        return false;
    bool held = false;
    for (const HoldEntry &entry : std::as_const(holds())) {
        // A window closed with its run under way no longer holds anything.
        if (entry.holder && entry.holder != asker && entry.connection.lock() == gConn)
            held = true;
    }
    if (held && ShowMessage)
        TellTransactionHeld();
    return held;
}

void TellTransactionHeld()
{
    rt::MsgBox(QStringLiteral("An SQL window is still running a transaction on this connection, and this "
                              "command would run inside it. Run this again when that run has finished."),
               rt::vbOKOnly | rt::vbExclamation, QStringLiteral("Conection"));
}

QString LastOpenFailure()
{
    return g_openFailure;
}

bool IsOracle()
{
    // As the driver names its database: "ORA" in a file or host name is not Oracle.
    return gConn && ado::DbmsKindOf(*gConn) == ado::DbmsKind::Oracle;
}

QString GetConnString()
{
    ShellEvents::ShowStatus(QStringLiteral("Get Connection String"));
    frmDataLink dialog(mainWindow());
    if (rt::ShowModal(dialog) != QDialog::Accepted)
        return {};
    return dialog.ConnectionString();
}

QString SelectConnection(bool ShowOther)
{
    ShellEvents::ShowStatus(QStringLiteral("Get Connection"));
    frmGetSelection pick(mainWindow());
    for (const auto &entry : gConns())
        pick.AddItem(entry->Name);
    if (ShowOther)
        pick.AddItem(QStringLiteral("< other >"));
    pick.SetTitle(QStringLiteral("Select Connection"));
    rt::ShowModal(pick);
    return pick.Canceled ? QString() : pick.SelectedItem;
}

} // namespace modMain
