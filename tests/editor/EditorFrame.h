#pragma once

// A main window as the SQL editor expects one, for tests that drive editors.

#include "editor/frmSQL.h"
#include "frame/ChildActivation.h"
#include "platform/controls/ImageList.h"
#include "platform/controls/CommandBar.h"
#include "platform/controls/ExplorerBar.h"
#include "platform/controls/RichTextBox.h"
#include "viewers/frmHirarchy.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>

namespace {

// Runs the editor's text (RunSQL, or RunSQL_Trans) and waits for the end of
// a run that goes on from the event loop; gives the run's result.
inline bool runToEnd(frmSQL *editor, bool transaction = false)
{
    QSignalSpy finished(editor, &frmSQL::RunFinished);
    const bool started = transaction ? editor->RunSQL_Trans() : editor->RunSQL();
    if (!editor->Running())
        return started;
    // A run that has not ended is not a failed run: the test stops here.
    if (!finished.wait(120000)) {
        QTest::qFail("waited 120 s for the run to end", __FILE__, __LINE__);
        return false;
    }
    return finished.first().first().toBool();
}

// A main window as the editor expects one: an MDI area, the command bar "cb"
// with the editor's buttons and the explorer bar "eb".
struct Frame {
    QMainWindow main;
    QMdiArea *area;
    ctl::ExplorerBar *eb;
    ctl::CommandBar *cb;

    Frame()
    {
        area = new QMdiArea;
        main.setCentralWidget(area);
        // Children learn of their activation from the frame's dispatcher.
        new ChildActivation(area);
        eb = new ctl::ExplorerBar(&main);
        eb->setObjectName(QStringLiteral("eb"));
        cb = new ctl::CommandBar(&main);
        cb->setObjectName(QStringLiteral("cb"));
        for (const char *key : {"SQLRun", "SQLTrans", "SQLMulti", "SQLSplit"}) {
            const bool check = QByteArray(key) == "SQLMulti" || QByteArray(key) == "SQLSplit";
            ctl::CommandBarButton *b = cb->AddButton(QString::fromLatin1(key), -1, QString::fromLatin1(key),
                                                check ? ctl::CommandBarButton::Check : ctl::CommandBarButton::Plain, {});
            b->SetItemData(1);
            b->SetLocked(true);
        }
        main.resize(1200, 900);
        main.show();
    }

    frmSQL *openEditor(const QString &connName, const QString &text)
    {
        auto *editor = new frmSQL;
        editor->ConnName = connName;
        editor->setWindowTitle(QStringLiteral("SQL Analyzer: [%1]").arg(connName));
        QMdiSubWindow *sub = area->addSubWindow(editor);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        editor->Form_Load();
        sub->show();
        area->setActiveSubWindow(sub);
        editor->txtSQL->SetText(text);
        return editor;
    }

    QList<frmHirarchy *> resultWindows() const
    {
        QList<frmHirarchy *> out;
        for (QMdiSubWindow *sub : area->subWindowList())
            if (auto *w = qobject_cast<frmHirarchy *>(sub->widget()))
                out << w;
        return out;
    }

    QStringList logLines() const
    {
        QStringList out;
        if (ctl::ExplorerBarGroup *g = eb->Group(QStringLiteral("LOG")))
            for (int i = 0; i < g->LineCount(); ++i)
                out << g->Line(i);
        return out;
    }
};

} // namespace
