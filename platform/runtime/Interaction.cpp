#include "platform/runtime/Interaction.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

namespace rt {

namespace {
int g_beeps = 0;
bool g_pumping = false;
MousePointer g_pointer = MousePointer::Default;
} // namespace

void Beep()
{
    ++g_beeps;
    QApplication::beep();
}

void Beep(int times)
{
    if (times <= 0)
        return;
    g_beeps += times;
    QApplication::beep();
}

int BeepCount()
{
    return g_beeps;
}

void DoEvents()
{
    if (g_pumping)
        return;
    g_pumping = true;
    const auto reset = qScopeGuard([] { g_pumping = false; });
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool PumpingEvents()
{
    return g_pumping;
}

void Pause(double seconds)
{
    const int ms = int(seconds * 1000);
    if (ms <= 0)
        return;
    if (g_pumping) {
        QThread::msleep(ms);
        return;
    }
    g_pumping = true;
    const auto reset = qScopeGuard([] { g_pumping = false; });
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void SetMousePointer(MousePointer pointer)
{
    if (pointer == g_pointer)
        return;
    if (pointer == MousePointer::Hourglass)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QGuiApplication::restoreOverrideCursor();
    g_pointer = pointer;
}

MousePointer GetMousePointer()
{
    return g_pointer;
}

HourglassGuard::HourglassGuard() : m_previous(g_pointer)
{
    SetMousePointer(MousePointer::Hourglass);
}

HourglassGuard::~HourglassGuard()
{
    SetMousePointer(m_previous);
}

} // namespace rt
