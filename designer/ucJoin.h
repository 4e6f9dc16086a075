#pragma once

#include <QString>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;

// One step of a chain of joins: a previous source (a table or the statement
// the steps before built) joined to one table or typed sub-select through a
// join type and a field comparison. Names and fields come from the global
// connection; the step's aliases are numbered from TableIndex.
class ucJoin : public QWidget {
    Q_OBJECT
public:
    explicit ucJoin(QWidget *parent = nullptr);

    // The step's number n: the previous source is "T" & n + 1, the table
    // "T" & n + 2.
    long TableIndex = 0;

    void SetPreviousTag(const QString &strTag);
    // Fills the table list from the connection; errors go to the caller.
    void Populate();
    QString GetSQL() const;

    // The zero-row queries that read the two sides' fields.
    static QString PreviousProbe(const QString &source);
    static QString TableProbe(const QString &text);

    QLineEdit *txtPrevious = nullptr;
    QComboBox *cmbJoin = nullptr;
    QComboBox *cmbTable = nullptr;
    QComboBox *cmbField[2] = {nullptr, nullptr};
    QComboBox *cmbOperator = nullptr;
    QLabel *lblRemark[7] = {};

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void LoadPreviousFields();
    void LoadTableFields();
    void MatchFields();
    QString FieldReference(int side) const;
    // The table's field list is stale until it is read again.
    bool m_tableStale = false;
};
