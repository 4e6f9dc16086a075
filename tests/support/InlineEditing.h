#pragma once

// Typing into the inline table editor's grid as a user does, for the tests
// of every folder that edit a table through it.

#include "viewers/DataGrid.h"
#include "viewers/frmInline.h"

#include <QLineEdit>
#include <QTest>

namespace qwtest {

// Types a text into a cell as the user would: the grid's editor, then Enter.
inline void typeInto(frmInline &w, int row, int column, const QString &text)
{
    const QModelIndex index = w.dg->tableModel()->index(row, column);
    w.dg->setCurrentIndex(index);
    w.dg->edit(index);
    auto *editor = qobject_cast<QLineEdit *>(w.dg->indexWidget(index));
    QVERIFY(editor);
    editor->setText(text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The grid takes the value when the event loop next runs.
    QTRY_VERIFY(!w.dg->indexWidget(index));
}

} // namespace qwtest
