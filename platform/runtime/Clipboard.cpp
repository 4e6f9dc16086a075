#include "platform/runtime/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace rt {

void ClipboardClear() { QGuiApplication::clipboard()->clear(); }
void ClipboardSetText(const QString &text) { QGuiApplication::clipboard()->setText(text); }
QString ClipboardGetText() { return QGuiApplication::clipboard()->text(); }
void ClipboardSetImage(const QImage &image) { QGuiApplication::clipboard()->setImage(image); }
QImage ClipboardGetImage() { return QGuiApplication::clipboard()->image(); }

} // namespace rt
