#include "platform/runtime/Desktop.h"

#include "platform/runtime/Error.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>

namespace rt {

namespace {

DesktopRecorder *g_recorder = nullptr;

[[noreturn]] void cannotOpen(const QUrl &url)
{
    throw Error(ErrorNumber::FileNotFound, QStringLiteral("File not found"), url.toString());
}

void open(const QUrl &url)
{
    if (g_recorder) {
        if (!g_recorder->record(url))
            cannotOpen(url);
        return;
    }
    // Nothing could show the page in a headless run; a test that opens one
    // without a recorder is a fault of the test.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        qFatal("Unrecorded opening of %s on the offscreen platform", qPrintable(url.toString()));
    if (!QDesktopServices::openUrl(url))
        cannotOpen(url);
}

} // namespace

void OpenUrl(const QUrl &url)
{
    open(url);
}

void OpenFile(const QString &path)
{
    if (!QFileInfo::exists(path))
        throw Error(ErrorNumber::FileNotFound, QStringLiteral("File not found"), path);
    open(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

DesktopRecorder::DesktopRecorder() : m_previous(g_recorder) { g_recorder = this; }

DesktopRecorder::~DesktopRecorder() { g_recorder = m_previous; }

DesktopRecorder *DesktopRecorder::active() { return g_recorder; }

bool DesktopRecorder::record(const QUrl &url)
{
    if (m_failing)
        return false;
    m_opened.append(url);
    return true;
}

} // namespace rt
