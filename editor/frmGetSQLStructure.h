#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

// "SQL Structure": asks which statement to write for a table dropped on the
// editor, and whether to name its fields and add GROUP BY, HAVING and ORDER
// BY clauses (those three for a Select only). The ticks are kept as
// settings whichever way the dialog closes; only OK clears Canceled.
class frmGetSQLStructure : public QDialog {
    Q_OBJECT
public:
    explicit frmGetSQLStructure(QWidget *parent = nullptr);

    enum StatementType { Select, Insert, Update, Delete, Drop, Alter };

    // The results, read after the dialog has closed.
    bool Canceled = true;
    int intType = Select;
    bool FieldNames = false;
    bool GroupBy = false;
    bool Having = false;
    bool OrderBy = false;

    QLabel *Label1 = nullptr;
    QComboBox *cmbType = nullptr;
    QCheckBox *chkFields = nullptr;
    QCheckBox *chkGroupBy = nullptr;
    QCheckBox *chkHaving = nullptr;
    QCheckBox *chkOrderBy = nullptr;
    QPushButton *cmdOK = nullptr;

    // The statement skeleton of the chosen type for table T with the field
    // fields F (names as they go into SQL), before its clauses are laid out; ""
    // for an unknown type.
    QString Skeleton(const QString &T, const QStringList &F) const;

    void done(int result) override;

protected:
    // The dialog is as wide as its caption (which names the table).
    void changeEvent(QEvent *event) override;

private:
    void cmbType_Click();
    void cmdOK_Click();
};
