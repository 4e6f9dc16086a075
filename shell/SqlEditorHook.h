#pragma once

#include <QString>

class QWidget;
class mdiMother;

// The shell's one place that knows the SQL editor window: opening a new
// editor and reading and writing its statement text.
namespace sqleditor {

// True when w is an SQL editor window.
bool IsEditor(const QWidget *w);

// Creates a new editor window for the saved connection connName ("" for an
// editor whose text is not stored back), shows it as a child of frame and
// returns it.
QWidget *OpenEditor(mdiMother &frame, const QString &connName);

// The editor's statement text, and replacing it: the new text is coloured
// whole, unless the editor's colouring is suspended (SetKillFix), when the
// caller colours it with Colour once its writing is done.
QString Text(QWidget *editor);
void SetText(QWidget *editor, const QString &text);
void Colour(QWidget *editor);
// Suspends and resumes the editor's colouring while its text is rewritten.
void SetKillFix(QWidget *editor, bool value);

} // namespace sqleditor
