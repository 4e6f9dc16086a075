#include "shell/modMain.h"

#include "platform/ado/AdoErrors.h"
#include "platform/ado/Connection.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Settings.h"
#include "shell/frmDataLink.h"
#include "shell/frmGetSelection.h"
#include "shell/frmLogin.h"
#include "shell/mdiMother.h"

#include <cstdio>
#include <cstdlib>

namespace modMain {

std::shared_ptr<ado::Connection> gConn;

namespace {

void setSchemaMenus(bool enabled)
{
    if (mdiMother *main = mdiMother::Instance())
        main->SetSchemaMenuEnabled(enabled);
}

void setStatus(const QString &text)
{
    if (mdiMother *main = mdiMother::Instance())
        main->SetStatusText(text);
}

void setBusy(bool busy)
{
    if (mdiMother *main = mdiMother::Instance()) {
        if (busy)
            main->setCursor(Qt::WaitCursor);
        else
            main->unsetCursor();
    }
}

// Opens conn with the cursor location set client-side before and after.
void openClientSide(ado::Connection &conn, const QString &strConn, const QString &user = {},
                    const QString &password = {})
{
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
    frmLogin dialog(mdiMother::Instance());
    rt::ShowModal(dialog);
    return {dialog.Canceled, dialog.UN, dialog.PW};
}

} // namespace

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
    setStatus(QStringLiteral("Opening Connection ..."));
    setBusy(true);
    gConn.reset();
    gConn = std::make_shared<ado::Connection>();
    try {
        openClientSide(*gConn, strConn);
    } catch (const rt::Error &error) {
        const Login login = IsLoginError(error) ? askLogin() : Login{};
        if (login.canceled) {
            setStatus(QStringLiteral("Cannot open connection!"));
            setSchemaMenus(false);
            return false;
        }
        // A failure of this second try is the caller's to report.
        openClientSide(*gConn, strConn, login.user, login.password);
    }
    setSchemaMenus(true);
    setStatus(QStringLiteral("Connection Opened."));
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
    if (gConn->State() == ado::adStateOpen)
        return true;
    setSchemaMenus(false);
    return false;
}

QString GetConnString()
{
    setStatus(QStringLiteral("Get Connection String"));
    frmDataLink dialog(mdiMother::Instance());
    if (rt::ShowModal(dialog) != QDialog::Accepted)
        return {};
    return dialog.ConnectionString();
}

QString SelectConnection(bool ShowOther)
{
    setStatus(QStringLiteral("Get Connection"));
    frmGetSelection pick(mdiMother::Instance());
    for (const auto &entry : gConns())
        pick.AddItem(entry->Name);
    if (ShowOther)
        pick.AddItem(QStringLiteral("< other >"));
    pick.SetTitle(QStringLiteral("Select Connection"));
    rt::ShowModal(pick);
    return pick.Canceled ? QString() : pick.SelectedItem;
}

} // namespace modMain
