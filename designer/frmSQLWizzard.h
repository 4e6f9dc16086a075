#pragma once

#include "session_state/cSplitDDC.h"

#include <QDialog>
#include <QString>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class ucTableMap;
namespace ctl {
class HFlexGrid;
class ListView;
}

// The modal query designer: tables on a table map above, their columns as
// rows of a design grid below (alias, shown or not, grouping, sort order and
// up to four columns of criteria), turned into one SELECT statement by
// Apply. Each opening starts empty; the caller reads Canceled first, then
// SQLStatement, after the window has closed.
class frmSQLWizzard : public QDialog {
    Q_OBJECT
public:
    explicit frmSQLWizzard(QWidget *parent = nullptr);
    ~frmSQLWizzard() override;

    // The statement of the last successful Apply.
    QString SQLStatement;
    // True until a successful Apply.
    bool Canceled = true;

    // Opens the designer modally on a table (empty: none) for the windows
    // that cannot link this room; fills the program's maker.
    static void RegisterMaker();

    ucTableMap *TableMap = nullptr;
    QWidget *picSplit = nullptr;
    ctl::HFlexGrid *mfgFields = nullptr;
    QPushButton *cmdApply = nullptr;
    QPushButton *cmdCancel = nullptr;
    QComboBox *cmbTables = nullptr;
    QComboBox *cmbFields = nullptr;
    QLineEdit *txtAlias = nullptr;
    QCheckBox *chkShow = nullptr;
    QComboBox *cmbGroupBy = nullptr;
    QComboBox *cmbOrderBy = nullptr;
    QLineEdit *txtCriteria = nullptr;
    QMenu *mnuTableView = nullptr;
    QAction *mnuAddTable = nullptr;
    QAction *mnuRemoveTable = nullptr;
    QAction *mnuGroup = nullptr;
    QAction *mnuDelete = nullptr;
    QAction *mnuInsert = nullptr;
    QAction *mnuApply = nullptr;

    // What the user does, reachable by tests as by the controls.
    void mfgFields_MouseDown(int Button, int row, int col);
    void mnuApply_Click();
    void mnuGroup_Click();
    void mnuDelete_Click();
    void mfgFields_OLEDragDrop();
    bool groupMode() const { return blnGroupMode; }
    int deleteRow() const { return lngDeleteRow; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    // Esc has no role here: it neither cancels the design nor closes it.
    void keyPressEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Layout, splitter, menu, Apply (frmSQLWizzard.cpp).
    void buildControls();
    void buildMenu();
    void Form_Resize();
    void cmdCancel_Click();

    // The design grid and its editors (frmSQLWizzard_Grid.cpp).
    void InitGrid();
    void HideEditors();
    void setColumnWidth(int col, int twips);
    void NavigateGrid(int KeyCode);
    void MarkOrDeleteRow(int Row);
    int GetEmptyRow();
    bool IsUniqueField(int Row, bool blnShownOnly) const;
    QString NextExpAlias() const;
    // False when the row was the only one and was emptied instead.
    bool removeRow(int row);
    void openEditor(QWidget *editor);
    void connectEditors();
    void listFields();
    void fieldRule(const QString &text);
    void showRule();
    void gridKeyPress(QKeyEvent *event);

    // The table map's events (frmSQLWizzard_Grid.cpp).
    void TableMap_TableClicked(ctl::ListView *LV);
    void TableMap_TableAdded(ctl::ListView *LV);
    void TableMap_TableRemoved(const QString &TableName, const QString &TableAlias);
    void TableMap_MouseUp(int Button, bool blnTable);

    bool blnGroupMode = false;
    cSplitDDC Splitter;
    bool blnSplitting = false;
    int lngDeleteRow = 0;
    // Set while the window itself fills an editor, so that the editor's
    // change rules run for the user's edits only.
    bool m_filling = false;
    // Whether the Show editor was opened by a mouse press: only then does
    // its taking the focus flip it.
    bool m_showByMouse = false;
};
