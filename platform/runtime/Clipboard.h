#pragma once

#include <QImage>
#include <QString>

// The system clipboard.

namespace rt {

void ClipboardClear();
void ClipboardSetText(const QString &text);
QString ClipboardGetText();
void ClipboardSetImage(const QImage &image);
QImage ClipboardGetImage();

} // namespace rt
