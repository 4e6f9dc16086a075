#include "shell/mdiMother.h"

#include "editor/IntColorAll.h"
#include "sql_text/modSQLMaipulationFieldTypes.h"
#include "frame/modSkin.h"
#include "platform/controls/ExplorerBar.h"
#include "platform/ipc/UseRecordsetServer.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Settings.h"
#include "platform/runtime/TextFile.h"
#include "platform/runtime/Twips.h"
#include "shell/ConnectionFile.h"
#include "shell/SampleConnection.h"
#include "shell/SqlEditorHook.h"
#include "shell/frmRookie.h"
#include "session_state/modMain.h"

#include <QApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>

#include <cstdio>

namespace {

constexpr long kSmallestRestoredSize = 4000; // twips; a stored size this small or smaller is ignored
constexpr int kStateNormal = 0;
constexpr int kStateMinimised = 1;
constexpr int kStateMaximised = 2;
constexpr int kExitLockFailed = 1; // exit status when the single-instance lock cannot be taken
constexpr int kExitAlreadyRunning = 1; // exit status when another instance of the user's runs
const QString kDefaultSplit = QStringLiteral("2500");

// The number a settings text holds, or nothing when it is not a number.
std::optional<double> number(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

} // namespace

bool mdiMother::MDIForm_Load(const QStringList &arguments)
{
    modMain::gTestMode = arguments.size() == 1 && arguments.first() == QLatin1String("TestMode");
    switch (m_instance.Acquire()) {
    case SingleInstance::Outcome::Acquired:
        break;
    case SingleInstance::Outcome::RunningElsewhere: {
        // Said on the terminal too, for a start from a script.
        const QString text = QStringLiteral("Quarrywell is already running.");
        std::fprintf(stderr, "%s\n", qPrintable(text));
        rt::MsgBox(text, rt::vbExclamation | rt::vbOKOnly);
        m_startExitCode = kExitAlreadyRunning;
        return false;
    }
    case SingleInstance::Outcome::Failed:
        rt::MsgBox(QStringLiteral("Quarrywell cannot start.\n%1").arg(m_instance.ErrorText()), rt::vbCritical);
        m_startExitCode = kExitLockFailed;
        return false;
    }
    // Only the one instance writes the connection file: a second start
    // that wrote it here would have its list overwritten by the first.
    samplecon::SaveSampleConnectionIfNone(SampleDatabase);
    // The skin's palettes on a style that honours them whatever the desktop's theme.
    QApplication::setStyle(QStringLiteral("Fusion"));
    modSkin::SetSkin(0);
    SetSchemaMenuEnabled(false);
    LoadSettings();
    // Every connection is a session in the recordset server, so statements
    // run directly and through result windows share one session; filling the
    // field-type catalogue is the server's first use and starts it.
    ipc::UseRecordsetServer();
    modSQLMaipulation::LoadFieldTypes();
    registerRoomHooks();
    SetStatusText(QStringLiteral("Initializing Keywords ..."));
    IntColorAll::InitKeywords();
    IntColorAll::LoadKeywords(QStringLiteral("VB"), IntColorAll::gKeywords());
    m_split.SetBorder(cSplitDDC::BorderLeft, 10);
    m_split.SetBorder(cSplitDDC::BorderRight, kClientRoomPixels);
    m_split.SetOrientation(cSplitDDC::Vertical);
    m_split.SetSplitObject(picSplit);
    BuildExplorerBar();
    BuildCommandBar();
    modSkin::ApplySkin(this);
    SetStatusText(QString());
    HandleCommandLine(arguments);
    return true;
}

void mdiMother::LoadSettings()
{
    SetStatusText(QStringLiteral("Load Settings..."));
    const QString currentPos =
        QStringLiteral("%1,%2").arg(rt::PixelsToTwipsX(x())).arg(rt::PixelsToTwipsY(y()));
    const QString currentSize =
        QStringLiteral("%1,%2").arg(rt::PixelsToTwipsX(width())).arg(rt::PixelsToTwipsY(height()));
    const QStringList pos = rt::GetSetting(QStringLiteral("WindowPos"), currentPos).split(QLatin1Char(','));
    const QStringList size = rt::GetSetting(QStringLiteral("WindowSize"), currentSize).split(QLatin1Char(','));
    const auto left = number(pos.value(0)), top = number(pos.value(1));
    const auto w = number(size.value(0)), h = number(size.value(1));
    if (left && top && w && h && *h > kSmallestRestoredSize && *w > kSmallestRestoredSize) {
        move(rt::TwipsToPixelsX(*left), rt::TwipsToPixelsY(*top));
        resize(rt::TwipsToPixelsX(*w), rt::TwipsToPixelsY(*h));
    }

    bool stateOk = false;
    const int state = rt::GetSetting(QStringLiteral("WindowState"), QString::number(kStateMaximised)).trimmed().toInt(&stateOk);
    if (stateOk) {
        Qt::WindowStates flags = windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
        if (state == kStateMinimised)
            flags |= Qt::WindowMinimized;
        else if (state == kStateMaximised)
            flags |= Qt::WindowMaximized;
        setWindowState(flags);
    }

    if (const auto split = number(rt::GetSetting(QStringLiteral("WindowSplit"), kDefaultSplit)))
        setSideBarWidth(long(*split));

    const auto loaded = connectionfile::Load(modMain::gConns(), connectionfile::DefaultPath());
    if (!loaded.error.isEmpty())
        rt::MsgBox(QStringLiteral("The connection file \"%1\" cannot be read: %2\nNo saved connection was loaded, "
                                  "and connections added now cannot be saved until the file can be read.")
                       .arg(connectionfile::DefaultPath(), loaded.error),
                   rt::vbOKOnly | rt::vbExclamation);
    if (loaded.damaged)
        rt::MsgBox(QStringLiteral("The connection file \"%1\" is damaged: the connections that could not be read "
                                  "back exactly as they were saved were not loaded.\nA copy of the file is kept as "
                                  "\"%2\".")
                       .arg(connectionfile::DefaultPath(), loaded.damagedCopy),
                   rt::vbOKOnly | rt::vbExclamation);
    SetStatusText(QStringLiteral("Done"));
}

bool mdiMother::SaveSettings()
{
    SetStatusText(QStringLiteral("Saving Settings ..."));
    const int state = isMinimized() ? kStateMinimised : isMaximized() ? kStateMaximised : kStateNormal;
    rt::SaveSetting(QStringLiteral("WindowState"), QString::number(state));
    if (state != kStateMaximised) {
        rt::SaveSetting(QStringLiteral("WindowPos"),
                        QStringLiteral("%1,%2").arg(rt::PixelsToTwipsX(x())).arg(rt::PixelsToTwipsY(y())));
        rt::SaveSetting(QStringLiteral("WindowSize"),
                        QStringLiteral("%1,%2").arg(rt::PixelsToTwipsX(width())).arg(rt::PixelsToTwipsY(height())));
    }
    // What the user set, not where a narrow window had to put the splitter.
    rt::SaveSetting(QStringLiteral("WindowSplit"), QString::number(SideBarWidth()));
    QStringList refused;
    QString error;
    const bool saved = connectionfile::Save(modMain::gConns(), connectionfile::DefaultPath(), &refused, &error);
    if (!refused.isEmpty())
        rt::MsgBox(connectionfile::UnstorableMessage(refused), rt::vbOKOnly | rt::vbExclamation);
    SetStatusText(QStringLiteral("Done."));
    if (saved)
        return true;
    // The connections, with the text of their editors, live only in memory
    // now: the user may keep the program open and put the file right.
    return rt::MsgBox(QStringLiteral("The connections could not be saved.\n%1\n\nThe connection file and its backup "
                                     "were left as they were: what changed in the connections and their SQL text "
                                     "since they were last saved is not stored.\n\nQuit anyway?")
                          .arg(error),
                      rt::vbYesNo | rt::vbExclamation | rt::vbDefaultButton2, QStringLiteral("Save"))
           == rt::vbYes;
}

// The arguments as the shell split them: a query file first, then switches
// ("R", which the association's Run verb adds, has no effect). A single
// argument in the one-line form (a quoted path followed by " /R", or "LU/date")
// is split the same way.
QWidget *mdiMother::HandleCommandLine(const QStringList &arguments)
{
    if (arguments.join(QLatin1Char(' ')).trimmed().isEmpty())
        return nullptr;
    QStringList switches = arguments.mid(1);
    QString name = arguments.first();
    name.remove(QLatin1Char('"'));
    static const QRegularExpression trailingSwitch(QStringLiteral("^(.*\\S)\\s+/([^/\\s]+)\\s*$"));
    for (auto match = trailingSwitch.match(name); match.hasMatch() && !QFileInfo(name.trimmed()).isFile();
         match = trailingSwitch.match(name)) {
        switches.prepend(match.captured(2));
        name = match.captured(1);
    }
    while (name.endsWith(QLatin1Char(' ')))
        name.chop(1);

    if (!QFileInfo(name).isFile()) {
        const QStringList parts = name.split(QLatin1Char('/'));
        if (parts.first() == QLatin1String("LU")) {
            QString date = parts.size() > 1 ? parts.at(1) : switches.value(0);
            ShowUpdateNotice(date.replace(QLatin1Char('-'), QLatin1Char('/')));
        }
        return nullptr;
    }

    QWidget *editor = nullptr;
    rt::SkipErrors({[&] {
        const QString text = rt::ReadTextFile(name);
        const QString chosen = modMain::SelectConnection(false);
        if (chosen.isEmpty())
            return;
        ctl::ExplorerBarGroup *connections = eb->Group(QStringLiteral("CONN"));
        for (int i = 0; connections && i < connections->ItemCount(); ++i) {
            if (connections->ItemAt(i)->Caption() == chosen) {
                editor = ConnectTo(connections->ItemAt(i), text);
                return;
            }
        }
    }});
    return editor;
}

void mdiMother::MDIForm_OLEDragDrop(const QStringList &files)
{
    setCursor(Qt::WaitCursor);
    QWidget *editor = files.isEmpty() ? nullptr : HandleCommandLine({files.first()});
    if (editor) {
        for (const QString &file : files.mid(1)) {
            rt::SkipErrors({[&] {
                const QString more = rt::ReadTextFile(file);
                sqleditor::SetKillFix(editor, true);
                QString text = sqleditor::Text(editor);
                if (!text.isEmpty())
                    text += QStringLiteral("\r\n\r\n");
                sqleditor::SetText(editor, text + more);
                sqleditor::SetKillFix(editor, false);
            }});
        }
        // Written with the colouring held back: coloured once, whole.
        rt::SkipErrors({[&] { sqleditor::Colour(editor); }});
    }
    unsetCursor();
}

void mdiMother::MDIForm_Activate()
{
    MDIForm_Resize();
    ctl::ExplorerBarGroup *connections = eb->Group(QStringLiteral("CONN"));
    if (connections && connections->ItemCount() == 0 && !m_blnRookieShown) {
        m_blnRookieShown = true;
        // Shown once the activation has been handled, not inside it.
        QTimer::singleShot(0, this, &mdiMother::showRookie);
    }
}

void mdiMother::showRookie()
{
    frmRookie rookie(this);
    rt::ShowModal(rookie);
}
