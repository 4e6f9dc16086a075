#include "session_state/frmDataLink.h"

#include "platform/ado/Connection.h"
#include "platform/ado/OdbcSources.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Twips.h"
#include "session_state/ConnectionString.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Item data of the source list: what kind of source, and its name.
constexpr int kKindRole = Qt::UserRole;
constexpr int kNameRole = Qt::UserRole + 1;
// Twips; wide enough for a database file's path to show at its full length.
constexpr int kSmallestWidth = 6000;
} // namespace

frmDataLink::frmDataLink(QWidget *parent)
    : QDialog(parent), cboSource(new QComboBox(this)), txtFile(new QLineEdit(this)),
      cmdBrowse(new QPushButton(QStringLiteral("..."), this)), txtServer(new QLineEdit(this)),
      txtPort(new QLineEdit(this)), txtDatabase(new QLineEdit(this)), txtUser(new QLineEdit(this)),
      txtPassword(new QLineEdit(this)), txtExtra(new QLineEdit(this)),
      cmdTest(new QPushButton(QStringLiteral("&Test Connection"), this)),
      cmdOK(new QPushButton(QStringLiteral("OK"), this)), cmdCancel(new QPushButton(QStringLiteral("Cancel"), this)),
      m_filePage(new QWidget(this))
{
    setObjectName(QStringLiteral("frmDataLink"));
    setWindowTitle(QStringLiteral("Connection Properties"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    cboSource->setObjectName(QStringLiteral("cboSource"));
    txtPassword->setEchoMode(QLineEdit::Password);
    txtExtra->setPlaceholderText(QStringLiteral("key=value;key=value"));
    cmdOK->setDefault(true);

    for (const QString &driver : ado::InstalledDrivers()) {
        const bool file = driver.contains(QLatin1String("SQLite"), Qt::CaseInsensitive);
        cboSource->addItem(QStringLiteral("Driver: %1").arg(driver));
        cboSource->setItemData(cboSource->count() - 1,
                               int(file ? SourceKind::FileDriver : SourceKind::ServerDriver), kKindRole);
        cboSource->setItemData(cboSource->count() - 1, driver, kNameRole);
    }
    for (const ado::DataSource &source : ado::DataSources()) {
        cboSource->addItem(QStringLiteral("Data source: %1 (%2)").arg(source.name, source.description));
        cboSource->setItemData(cboSource->count() - 1, int(SourceKind::DataSourceName), kKindRole);
        cboSource->setItemData(cboSource->count() - 1, source.name, kNameRole);
    }

    // One form holds every field, so that labels and fields line up in two
    // columns; the rows a source does not use are hidden.
    auto *fileRow = new QHBoxLayout(m_filePage);
    fileRow->setContentsMargins(0, 0, 0, 0);
    fileRow->addWidget(txtFile, 1);
    cmdBrowse->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    fileRow->addWidget(cmdBrowse);

    m_form = new QFormLayout;
    m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_form->addRow(QStringLiteral("Database file:"), m_filePage);
    m_form->addRow(QStringLiteral("Server:"), txtServer);
    m_form->addRow(QStringLiteral("Port:"), txtPort);
    m_form->addRow(QStringLiteral("Database:"), txtDatabase);
    m_form->addRow(QStringLiteral("User name:"), txtUser);
    m_form->addRow(QStringLiteral("Password:"), txtPassword);
    m_form->addRow(QStringLiteral("Other settings:"), txtExtra);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdTest);
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Driver or data source:"), this));
    layout->addWidget(cboSource);
    layout->addLayout(m_form);
    layout->addLayout(buttons);
    setMinimumWidth(rt::TwipsToPixelsX(kSmallestWidth));

    connect(cboSource, &QComboBox::currentIndexChanged, this, &frmDataLink::sourceChanged);
    connect(cmdBrowse, &QPushButton::clicked, this, &frmDataLink::cmdBrowse_Click);
    connect(cmdTest, &QPushButton::clicked, this, &frmDataLink::cmdTest_Click);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    sourceChanged();
}

frmDataLink::SourceKind frmDataLink::kind() const
{
    return SourceKind(cboSource->currentData(kKindRole).toInt());
}

void frmDataLink::sourceChanged()
{
    const bool server = kind() == SourceKind::ServerDriver;
    m_form->setRowVisible(m_filePage, kind() == SourceKind::FileDriver);
    m_form->setRowVisible(txtServer, server);
    m_form->setRowVisible(txtPort, server);
    m_form->setRowVisible(txtDatabase, server);
    // The dialog takes the height of the rows shown, without a gap where
    // hidden rows were.
    layout()->activate();
    resize(width(), sizeHint().height());
}

QString frmDataLink::ConnectionString() const
{
    if (cboSource->currentIndex() < 0)
        return {};
    const QString name = cboSource->currentData(kNameRole).toString();
    const connectionstring::Pair driver{QStringLiteral("Driver"), name};
    QList<connectionstring::Pair> pairs;
    switch (kind()) {
    case SourceKind::FileDriver:
        pairs = {driver, {QStringLiteral("Database"), txtFile->text().trimmed()}};
        break;
    case SourceKind::ServerDriver:
        pairs = {driver,
                 {QStringLiteral("Server"), txtServer->text().trimmed()},
                 {QStringLiteral("Port"), txtPort->text().trimmed()},
                 {QStringLiteral("Database"), txtDatabase->text().trimmed()}};
        break;
    case SourceKind::DataSourceName:
        pairs = {{QStringLiteral("DSN"), name}};
        break;
    }
    pairs.append({QStringLiteral("Uid"), txtUser->text()});
    pairs.append({QStringLiteral("Pwd"), txtPassword->text()});
    pairs.append(connectionstring::Parse(txtExtra->text()));
    return connectionstring::Compose(pairs);
}

void frmDataLink::cmdBrowse_Click()
{
    rt::FileDialogOptions options;
    options.title = QStringLiteral("Database File");
    options.filter = QStringLiteral("SQLite Databases [*.db;*.sqlite;*.sqlite3]|*.db;*.sqlite;*.sqlite3|All Files [*.*]|*");
    options.fileName = txtFile->text();
    const QString chosen = rt::ShowOpen(options);
    if (!chosen.isEmpty())
        txtFile->setText(chosen);
}

void frmDataLink::cmdTest_Click()
{
    ado::Connection probe;
    try {
        probe.Open(ConnectionString());
        probe.Close();
        rt::MsgBox(QStringLiteral("Test connection succeeded."), rt::vbInformation | rt::vbOKOnly, windowTitle());
    } catch (const rt::Error &error) {
        rt::MsgBox(QStringLiteral("Test connection failed.\n%1").arg(error.Description()),
                   rt::vbExclamation | rt::vbOKOnly, windowTitle());
    }
}
