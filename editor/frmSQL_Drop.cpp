// What the editor does with a drop: files are appended, a table or view
// from the object tree becomes a statement skeleton, any other tree node
// its name.
#include "editor/frmSQL.h"

#include "editor/frmGetSQLStructure.h"
#include "sql_text/modSQLMaipulation.h"
#include "platform/controls/RichTextBox.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/TextFile.h"
#include "schema/modSchemaStructure.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTreeWidget>
#include <QUrl>

void frmSQL::txtSQL_OLEDragDrop(const QMimeData *Data, int &Effect)
{
    bool inserted = false;
    try {
        if (Data && Data->hasUrls()) {
            KillFix = true;
            for (const QUrl &url : Data->urls()) {
                const QString text = rt::ReadTextFile(url.toLocalFile());
                txtSQL->SetText(txtSQL->TextLength() > 0 ? txtSQL->Text() + rt::vbCrLf + rt::vbCrLf + text : text);
            }
            KillFix = false;
        } else if (Data && Data->hasText()) {
            if (!TreeHasFocus) {
                Effect = ctl::RichTextBox::EffectNone;
                return;
            }
            inserted = insertDroppedNode();
        }
    } catch (const rt::Error &e) {
        KillFix = false;
        rt::ErrorBox(e);
        return;
    }
    FixText(inserted, true, 2);
}

bool frmSQL::insertDroppedNode()
{
    QTreeWidgetItem *node = tv->currentItem();
    if (!node || node->data(0, modMain::kNodeKeyRole).toString().isEmpty())
        return false;
    txtSQL->setFocus(Qt::OtherFocusReason);
    QString text;
    if (QTreeWidgetItem *parent = node->parent()) {
        const QString kind = parent->text(0);
        if (kind != QLatin1String("Tables") && kind != QLatin1String("Views")) {
            text = QLatin1Char(' ') + node->text(0) + QLatin1Char(' ');
        } else {
            frmGetSQLStructure dialog(this);
            dialog.setWindowTitle(dialog.windowTitle() + QStringLiteral(" [") + node->text(0) + QLatin1Char(']'));
            rt::ShowModal(dialog);
            txtSQL->setFocus(Qt::OtherFocusReason);
            if (dialog.Canceled)
                return false;
            // The field names are read for every type, as the skeleton may name them.
            QStringList fields;
            for (const QString &name : modMain::GetFieldNames(node->text(0)))
                fields << modSQLMaipulation::QuoteName(name);
            text = modSQLMaipulation::BreakSQLText(
                dialog.Skeleton(modSQLMaipulation::QuoteObject(node->text(0)), fields));
            AddHistoryItem(node->text(0), node->data(0, modMain::kNodeKeyRole).toString());
            if (!text.isEmpty())
                text += rt::vbCrLf;
        }
    }
    if (text.isEmpty())
        return false;
    const long long at = txtSQL->SelStart();
    KillFix = true;
    txtSQL->SetSelText(text);
    KillFix = false;
    txtSQL->SetSelStart(at);
    txtSQL->SetSelLength(text.size());
    return true;
}

bool frmSQL::treeDragEvent(QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        auto *press = static_cast<QMouseEvent *>(event);
        m_treePressed = press->button() == Qt::LeftButton;
        m_treePressAt = press->position().toPoint();
        return false;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        m_treePressed = false;
        return false;
    }
    if (event->type() != QEvent::MouseMove || !m_treePressed)
        return false;
    auto *move = static_cast<QMouseEvent *>(event);
    if (!(move->buttons() & Qt::LeftButton) ||
        (move->position().toPoint() - m_treePressAt).manhattanLength() < QApplication::startDragDistance())
        return false;
    m_treePressed = false;
    QTreeWidgetItem *node = tv->itemAt(m_treePressAt);
    if (!node || node->data(0, modMain::kNodeKeyRole).toString().isEmpty())
        return false;
    tv->setCurrentItem(node);
    auto *drag = new QDrag(tv);
    auto *mime = new QMimeData;
    mime->setText(node->text(0));
    drag->setMimeData(mime);
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    return true;
}
