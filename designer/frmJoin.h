#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The join dialog: one field of a left and of a right row source, and the
// join type, settled in a small modal dialog. It reads the field lists from
// the global connection and never writes to the database. The results stay
// readable after the dialog has closed.
class frmJoin : public QDialog {
    Q_OBJECT
public:
    explicit frmJoin(QWidget *parent = nullptr);

    // True unless the user confirmed with both fields chosen.
    bool Canceled = true;
    QString Table1;
    QString Field1;
    QString Table2;
    QString Field2;
    // "Inner Join", "Left Join" or "Right Join".
    QString JoinType;

    QLineEdit *txtTable1;
    QLineEdit *txtTable2;
    QComboBox *cmbField[2];
    QComboBox *cmbJoin;
    QComboBox *cmbOperator;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
    QLabel *lblRemark[7];

    // Fills one side (Field 0 the left, any other the right) with the fields
    // of Table, a table name or a statement, shown under TableAlias. Any
    // failure ends silently with the list as far as it got.
    void LoadFields(const QString &Table, const QString &TableAlias, int Field);
    // Selects the first pair of equal field names (case matters).
    void FindMatch();

    // The statement that reads no rows but the fields of Table.
    static QString FieldProbe(const QString &Table);

    // Asks, in the modal dialog, for the fields that relate a parent and a
    // child statement, offering the first pair of equal names. False when
    // the user cancels.
    static bool AskFields(const QString &Parent, const QString &ParentName, const QString &Child,
                          const QString &ChildName, QString &ParentField, QString &ChildField);

private:
    void fitMiddleColumn();
    void cmdOK_Click();
};
