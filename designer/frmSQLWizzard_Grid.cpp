#include "designer/ColumnProbe.h"
#include "designer/DesignGridCells.h"
#include "designer/QueryDesign.h"
#include "designer/frmSQLWizzard.h"
#include "designer/ucTableMap.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Field.h"
#include "platform/ado/Recordset.h"
#include "platform/controls/HFlexGrid.h"
#include "platform/controls/ListView.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Twips.h"
#include "session_state/modMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

using namespace querydesign;

namespace {

constexpr int kLastCriteria = 9;

// Fills an editor without running its change rule.
class Filling {
public:
    explicit Filling(bool &flag) : m_flag(flag), m_was(flag) { m_flag = true; }
    ~Filling() { m_flag = m_was; }

private:
    bool &m_flag;
    bool m_was;
};

} // namespace

void frmSQLWizzard::InitGrid()
{
    mfgFields->SetFormatString(QStringLiteral("Table|Field|Alias|Show|Group By|Order By|Criteria|Or...|Or...|Or...|Type"));
    const double w = rt::PixelsToTwipsX(mfgFields->width());
    const auto width = [](double v) { return int(std::lround(v)); };
    mfgFields->SetColWidth(ColTable, width(w / 10));
    mfgFields->SetColWidth(ColField, width(w / 10));
    mfgFields->SetColWidth(ColAlias, width(w / 12));
    mfgFields->SetColAlignment(ColShow, 3);
    setColumnWidth(ColGroupBy, blnGroupMode ? 1500 : 0);
    for (int c = ColOrderBy; c <= kLastCriteria; ++c)
        mfgFields->SetColWidth(c, width(w / 10));
    setColumnWidth(ColType, 0);
}

// A width of 0 hides the column (the grid keeps a visible column a pixel
// wide at least).
void frmSQLWizzard::setColumnWidth(int col, int twips)
{
    mfgFields->setColumnHidden(col, twips == 0);
    if (twips > 0)
        mfgFields->SetColWidth(col, twips);
}

void frmSQLWizzard::HideEditors()
{
    for (QWidget *editor : {static_cast<QWidget *>(cmbTables), static_cast<QWidget *>(cmbFields),
                            static_cast<QWidget *>(txtAlias), static_cast<QWidget *>(chkShow),
                            static_cast<QWidget *>(cmbGroupBy), static_cast<QWidget *>(cmbOrderBy),
                            static_cast<QWidget *>(txtCriteria)})
        editor->hide();
}

// A press on a cell (or a key on it) opens that cell's editor over it; the
// right button first offers the menu.
void frmSQLWizzard::mfgFields_MouseDown(int Button, int row, int col)
{
    if (row > 0)
        MarkOrDeleteRow(row);
    if (row > 0 && row < mfgFields->Rows() && col >= 0 && col < mfgFields->Cols()) {
        mfgFields->SetRow(row);
        mfgFields->SetCol(col);
    }
    if (Button == 2) {
        mnuDelete->setEnabled(true);
        mnuInsert->setEnabled(true);
        rt::PopupMenu(*mnuTableView, QCursor::pos());
        if (!Canceled) // "Apply" closed the window
            return;
    }
    HideEditors();
    mfgFields->SetRowSel(mfgFields->Row());
    mfgFields->SetColSel(mfgFields->Col());
    const int r = mfgFields->Row();
    const int c = mfgFields->Col();
    if (r < 1)
        return;
    const QString cell = mfgFields->TextMatrix(r, c);
    QWidget *editor = nullptr;
    {
        Filling filling(m_filling);
        switch (c) {
        case ColTable: cmbTables->setEditText(cell); editor = cmbTables; break;
        case ColField: cmbFields->setEditText(cell); editor = cmbFields; break;
        case ColAlias: txtAlias->setText(cell); editor = txtAlias; break;
        case ColShow:
            chkShow->setChecked(cell == QLatin1String("Y"));
            m_showByMouse = Button != 0;
            editor = chkShow;
            break;
        case ColGroupBy: editor = cmbGroupBy; break;
        case ColOrderBy: editor = cmbOrderBy; break;
        default:
            if (c >= ColCriteria && c <= kLastCriteria) {
                txtCriteria->setText(cell);
                editor = txtCriteria;
            }
            break;
        }
    }
    if (editor)
        openEditor(editor);
}

void frmSQLWizzard::openEditor(QWidget *editor)
{
    const int left = mfgFields->CellLeft();
    const int top = rt::PixelsToTwipsY(mfgFields->y()) + mfgFields->CellTop() - 10;
    const int width = mfgFields->CellWidth() - 10;
    if (editor == chkShow) {
        const int boxWidth = rt::PixelsToTwipsX(chkShow->width());
        chkShow->move(rt::TwipsToPixelsX(left + (mfgFields->CellWidth() - boxWidth) / 2.0), rt::TwipsToPixelsY(top));
    } else {
        editor->setGeometry(rt::TwipsToPixelsX(left), rt::TwipsToPixelsY(top), rt::TwipsToPixelsX(width),
                            editor->height());
    }
    {
        Filling filling(m_filling);
        // The lists show the cell's entry when it holds one.
        const int r = mfgFields->Row();
        if (editor == cmbGroupBy && !mfgFields->TextMatrix(r, ColGroupBy).isEmpty())
            cmbGroupBy->setCurrentText(mfgFields->TextMatrix(r, ColGroupBy));
        else if (editor == cmbGroupBy)
            cmbGroupBy->setCurrentIndex(-1);
        if (editor == cmbOrderBy)
            cmbOrderBy->setCurrentText(mfgFields->TextMatrix(r, ColOrderBy));
        if (editor == cmbTables)
            cmbTables->setEditText(mfgFields->TextMatrix(r, ColTable));
        if (editor == txtAlias)
            txtAlias->setText(mfgFields->TextMatrix(r, ColAlias));
    }
    editor->raise();
    editor->show();
    editor->setFocus(Qt::MouseFocusReason);
}

// A key on the grid: moving keys move, any other opens the current cell's
// editor and goes on to it, so typing starts in the editor.
void frmSQLWizzard::gridKeyPress(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Tab:
    case Qt::Key_Backtab: case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_Home: case Qt::Key_End:
    case Qt::Key_Shift: case Qt::Key_Control: case Qt::Key_Alt: case Qt::Key_F5: case Qt::Key_Escape:
        event->ignore();
        return;
    default: break;
    }
    event->accept();
    mfgFields_MouseDown(0, mfgFields->Row(), mfgFields->Col());
    QWidget *target = QApplication::focusWidget();
    if (target == chkShow) {
        if (event->key() == Qt::Key_Space)
            chkShow->toggle();
        return;
    }
    if (target && target != mfgFields && event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text());
        QCoreApplication::sendEvent(target, &copy);
    }
}

void frmSQLWizzard::connectEditors()
{
    connect(cmbTables, &QComboBox::editTextChanged, this, [this](const QString &text) {
        if (!m_filling && mfgFields->Row() > 0)
            mfgFields->SetTextMatrix(mfgFields->Row(), ColTable, text);
    });
    connect(cmbFields, &QComboBox::editTextChanged, this, [this](const QString &text) {
        if (!m_filling && mfgFields->Row() > 0)
            fieldRule(text);
    });
    connect(txtAlias, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!m_filling && mfgFields->Row() > 0)
            mfgFields->SetTextMatrix(mfgFields->Row(), ColAlias, text);
    });
    connect(chkShow, &QCheckBox::toggled, this, [this] {
        if (!m_filling && mfgFields->Row() > 0)
            showRule();
    });
    connect(cmbGroupBy, &QComboBox::activated, this, [this] {
        if (mfgFields->Row() > 0)
            mfgFields->SetTextMatrix(mfgFields->Row(), ColGroupBy, cmbGroupBy->currentText());
    });
    connect(cmbOrderBy, &QComboBox::activated, this, [this] {
        if (mfgFields->Row() > 0)
            mfgFields->SetTextMatrix(mfgFields->Row(), ColOrderBy, cmbOrderBy->currentText());
    });
    connect(txtCriteria, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!m_filling && mfgFields->Row() > 0 && mfgFields->Col() >= ColCriteria && mfgFields->Col() <= kLastCriteria)
            mfgFields->SetTextMatrix(mfgFields->Row(), mfgFields->Col(), CriteriaText(text));
    });
}

// The Field editor lists the columns of its row's table.
void frmSQLWizzard::listFields()
{
    Filling filling(m_filling);
    const int r = mfgFields->Row();
    cmbFields->clear();
    const QString probe = ColumnProbe(TableMap->GetRealName(mfgFields->TextMatrix(r, ColTable)));
    if (!probe.isEmpty()) {
        try {
            cmbFields->addItems(designer::SortedFieldNames(designer::RunColumnProbe(probe)));
        } catch (const rt::Error &) {
            // An empty list; a typed name still counts.
        }
    }
    cmbFields->setEditText(mfgFields->TextMatrix(r, ColField));
}

void frmSQLWizzard::fieldRule(const QString &text)
{
    const int r = mfgFields->Row();
    if (text.isEmpty()) {
        for (int c : {int(ColField), int(ColAlias), int(ColShow), int(ColGroupBy), int(ColOrderBy)})
            mfgFields->SetTextMatrix(r, c, QString());
        return;
    }
    mfgFields->SetTextMatrix(r, ColField, text);
    if (!IsUniqueField(r, false))
        mfgFields->SetTextMatrix(r, ColAlias, NextExpAlias());
    if (mfgFields->TextMatrix(r, ColShow).isEmpty())
        mfgFields->SetTextMatrix(r, ColShow, QStringLiteral("Y"));
    if (mfgFields->TextMatrix(r, ColGroupBy).isEmpty())
        mfgFields->SetTextMatrix(r, ColGroupBy, QStringLiteral("Group By"));
    if (r == mfgFields->Rows() - 1)
        mfgFields->SetRows(mfgFields->Rows() + 1);
}

void frmSQLWizzard::showRule()
{
    const int r = mfgFields->Row();
    const bool shown = chkShow->isChecked();
    mfgFields->SetTextMatrix(r, ColShow, shown ? QStringLiteral("Y") : QStringLiteral("N"));
    const QString table = mfgFields->TextMatrix(r, ColTable), field = mfgFields->TextMatrix(r, ColField);
    TableMap->SetItemCheck(table, field, shown || !IsUniqueField(r, true));
}

void frmSQLWizzard::NavigateGrid(int KeyCode)
{
    if (KeyCode == 40) {
        mfgFields->setFocus();
        if (mfgFields->Row() < mfgFields->Rows() - 1)
            mfgFields->SetRow(mfgFields->Row() + 1);
    } else if (KeyCode == 38) {
        mfgFields->setFocus();
        if (mfgFields->Row() != 1)
            mfgFields->SetRow(mfgFields->Row() - 1);
    }
}

bool frmSQLWizzard::IsUniqueField(int Row, bool blnShownOnly) const
{
    const auto cell = [this](int r, int c) { return mfgFields->TextMatrix(r, c); };
    for (int r = 0; r < mfgFields->Rows(); ++r) {
        if (r == Row)
            continue;
        const bool sameTable = cell(r, ColTable) == cell(Row, ColTable);
        const bool same = sameTable && cell(r, ColField) == cell(Row, ColField) && cell(r, ColAlias) == cell(Row, ColAlias);
        if (same || (sameTable && cell(r, ColField) == QLatin1String("*")))
            return blnShownOnly && cell(r, ColShow) != QLatin1String("Y");
    }
    return true;
}

QString frmSQLWizzard::NextExpAlias() const
{
    return querydesign::NextExpAlias(DesignGridCells(*mfgFields, *TableMap));
}

int frmSQLWizzard::GetEmptyRow()
{
    for (int r = 0; r < mfgFields->Rows(); ++r) {
        bool empty = true;
        for (int c = 0; c < mfgFields->Cols() && empty; ++c)
            empty = mfgFields->TextMatrix(r, c).trimmed().isEmpty();
        if (!empty)
            continue;
        if (r == mfgFields->Rows() - 1)
            mfgFields->SetRows(mfgFields->Rows() + 1);
        return r;
    }
    mfgFields->SetRows(mfgFields->Rows() + 1);
    return mfgFields->Rows() - 1;
}

// The grid keeps one data row at least: the last one is emptied instead.
bool frmSQLWizzard::removeRow(int row)
{
    if (mfgFields->Rows() <= 2) {
        for (int c = 0; c < mfgFields->Cols(); ++c)
            mfgFields->SetTextMatrix(row, c, QString());
        return false;
    }
    mfgFields->RemoveItem(row);
    return true;
}

void frmSQLWizzard::MarkOrDeleteRow(int Row)
{
    if (Row >= 1) {
        lngDeleteRow = Row;
        return;
    }
    // Nothing pressed yet, or the row has gone since: nothing to delete.
    if (lngDeleteRow < 1 || lngDeleteRow >= mfgFields->Rows())
        return;
    HideEditors();
    removeRow(lngDeleteRow);
    GetEmptyRow();
}

void frmSQLWizzard::mfgFields_OLEDragDrop()
{
    ctl::ListView *lv = TableMap->CurrentLV;
    if (!lv || lv->SelectedItem() < 1)
        return;
    const int item = lv->SelectedItem();
    const int r = GetEmptyRow();
    mfgFields->SetTextMatrix(r, ColTable, lv->ColumnHeaderText(1));
    mfgFields->SetTextMatrix(r, ColField, lv->ItemText(item));
    if (!IsUniqueField(r, false))
        mfgFields->SetTextMatrix(r, ColAlias, NextExpAlias());
    mfgFields->SetTextMatrix(r, ColShow, QStringLiteral("Y"));
    mfgFields->SetTextMatrix(r, ColGroupBy, QStringLiteral("Group By"));
    lv->SetItemChecked(item, true);
}

void frmSQLWizzard::TableMap_TableClicked(ctl::ListView *LV)
{
    if (!LV)
        return;
    const QString table = LV->ColumnHeaderText(1);
    for (int i = 1; i <= LV->ListItemCount(); ++i) {
        const QString field = LV->ItemText(i);
        const bool checked = LV->ItemChecked(i);
        bool present = false;
        for (int r = 0; r < mfgFields->Rows(); ++r) {
            if (mfgFields->TextMatrix(r, ColField) != field || mfgFields->TextMatrix(r, ColTable) != table ||
                mfgFields->TextMatrix(r, ColShow) != QLatin1String("Y"))
                continue;
            if (checked) {
                present = true;
                continue;
            }
            if (removeRow(r))
                mfgFields->SetRows(mfgFields->Rows() + 1);
            r = -1;
        }
        if (checked && !present) {
            const int r = GetEmptyRow();
            mfgFields->SetTextMatrix(r, ColTable, table);
            mfgFields->SetTextMatrix(r, ColField, field);
            if (!IsUniqueField(r, false))
                mfgFields->SetTextMatrix(r, ColAlias, NextExpAlias());
            mfgFields->SetTextMatrix(r, ColShow, QStringLiteral("Y"));
            mfgFields->SetTextMatrix(r, ColGroupBy, QStringLiteral("Group By"));
        }
    }
}

void frmSQLWizzard::TableMap_TableAdded(ctl::ListView *LV)
{
    Filling filling(m_filling);
    if (LV)
        cmbTables->addItem(LV->ColumnHeaderText(1));
}

void frmSQLWizzard::TableMap_TableRemoved(const QString &TableName, const QString &TableAlias)
{
    Q_UNUSED(TableName);
    HideEditors();
    for (int r = 1; r < mfgFields->Rows(); ++r) {
        if (mfgFields->TextMatrix(r, ColTable) != TableAlias)
            continue;
        removeRow(r);
        r = 0;
    }
    // The name is no longer one to choose.
    Filling filling(m_filling);
    const int at = cmbTables->findText(TableAlias);
    if (at >= 0)
        cmbTables->removeItem(at);
}

void frmSQLWizzard::TableMap_MouseUp(int Button, bool blnTable)
{
    if (Button != 2)
        return;
    mnuDelete->setEnabled(false);
    mnuInsert->setEnabled(false);
    mnuRemoveTable->setEnabled(blnTable);
    rt::PopupMenu(*mnuTableView, QCursor::pos());
}
