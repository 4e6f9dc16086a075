#include "designer/ucJoin.h"

#include "designer/ColumnProbe.h"

#include "sql_text/modSQLMaipulation.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Field.h"
#include "platform/ado/Recordset.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Twips.h"
#include "session_state/modMain.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>

namespace {

constexpr int kAdSchemaTables = 20;

bool holdsSelect(const QString &text)
{
    return text.contains(QLatin1String("select"), Qt::CaseInsensitive);
}

// A statement typed by the user keeps the driver's reading of its text; a
// probe built from a name is read as written.
ado::EscapeScan scanOf(const QString &source)
{
    return holdsSelect(source) ? ado::EscapeScan::Driver : ado::EscapeScan::Off;
}

// A table name goes into the text quoted (a name with a blank would break
// it); a statement goes in parentheses; both carry the step's alias.
QString sourceReference(const QString &source, long aliasNumber)
{
    const QString alias = QStringLiteral("T%1").arg(aliasNumber);
    if (holdsSelect(source))
        return QLatin1Char('(') + source + QStringLiteral(") ") + alias;
    return modSQLMaipulation::QuoteObject(source) + QLatin1Char(' ') + alias;
}

void placeAt(QWidget *w, int left, int top, int width = -1)
{
    w->move(rt::TwipsToPixelsX(left), rt::TwipsToPixelsY(top));
    if (width > 0)
        w->setFixedWidth(rt::TwipsToPixelsX(width));
}

} // namespace

ucJoin::ucJoin(QWidget *parent)
    : QWidget(parent)
{
    resize(rt::TwipsToPixelsX(6150), rt::TwipsToPixelsY(1830));
    auto *shape = new QLabel(this);
    shape->setFrameShape(QFrame::Box);
    shape->setGeometry(rt::TwipsToPixelsX(120), rt::TwipsToPixelsY(120), rt::TwipsToPixelsX(5895),
                       rt::TwipsToPixelsY(1575));
    shape->setStyleSheet(QStringLiteral("QLabel { border: 1px solid palette(highlight); }"));

    const struct {
        const char *caption;
        int left, top;
    } labels[] = {{"Table", 480, 240},  {"Table", 3840, 240},    {"On", 240, 1200},     {"Field", 3840, 960},
                  {"Field", 480, 960}, {"Operator", 2640, 960}, {"Join Type", 2640, 240}};
    for (int i = 0; i < 7; ++i) {
        lblRemark[i] = new QLabel(QString::fromLatin1(labels[i].caption), this);
        placeAt(lblRemark[i], labels[i].left, labels[i].top);
    }

    cmbJoin = new QComboBox(this);
    cmbJoin->addItems({QStringLiteral("Cross Join"), QStringLiteral("Inner Join"), QStringLiteral("Left Join"),
                       QStringLiteral("Outter Join"), QStringLiteral("Right Join")});
    cmbJoin->setCurrentText(QStringLiteral("Inner Join"));
    placeAt(cmbJoin, 2640, 480, 1095);
    cmbField[1] = new QComboBox(this);
    cmbField[1]->setEditable(true);
    placeAt(cmbField[1], 3840, 1200, 2055);
    cmbField[0] = new QComboBox(this);
    cmbField[0]->setEditable(true);
    placeAt(cmbField[0], 480, 1200, 2055);
    txtPrevious = new QLineEdit(QStringLiteral("Previous"), this);
    txtPrevious->setReadOnly(true);
    placeAt(txtPrevious, 480, 480, 2055);
    cmbTable = new QComboBox(this);
    cmbTable->setEditable(true);
    cmbTable->setInsertPolicy(QComboBox::NoInsert);
    placeAt(cmbTable, 3840, 480, 2055);
    cmbOperator = new QComboBox(this);
    cmbOperator->setEditable(true);
    cmbOperator->addItems({QStringLiteral("<"), QStringLiteral("<="), QStringLiteral("<>"), QStringLiteral("="),
                           QStringLiteral(">"), QStringLiteral(">=")});
    cmbOperator->setCurrentText(QStringLiteral("="));
    placeAt(cmbOperator, 2640, 1200, 1095);
    setTabOrder(cmbJoin, cmbField[1]);
    setTabOrder(cmbField[1], cmbField[0]);
    setTabOrder(cmbField[0], txtPrevious);
    setTabOrder(txtPrevious, cmbTable);
    setTabOrder(cmbTable, cmbOperator);

    connect(cmbTable, &QComboBox::editTextChanged, this, [this] { m_tableStale = true; });
    connect(cmbTable, &QComboBox::activated, this, [this] {
        m_tableStale = true;
        LoadTableFields();
    });
    cmbTable->installEventFilter(this);
}

bool ucJoin::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cmbTable && event->type() == QEvent::FocusOut)
        LoadTableFields();
    return QWidget::eventFilter(watched, event);
}

QString ucJoin::PreviousProbe(const QString &source)
{
    // The derived table is named: PostgreSQL, MySQL and SQL Server refuse
    // one without a name, and the others take it.
    if (source.contains(QLatin1Char(' ')) && holdsSelect(source))
        return QStringLiteral("SELECT * FROM (") + source + QStringLiteral(") TempTableX WHERE 1=0");
    return QStringLiteral("SELECT * FROM ") + modSQLMaipulation::QuoteObject(source) + QStringLiteral("  WHERE 1=0");
}

QString ucJoin::TableProbe(const QString &text)
{
    if (holdsSelect(text))
        return QStringLiteral("SELECT * FROM (") + text + QStringLiteral(")TempTableX WHERE 1=0");
    return QStringLiteral("SELECT * FROM ") + modSQLMaipulation::QuoteObject(text) +
           QStringLiteral(" TempTableX WHERE 1=0");
}

void ucJoin::SetPreviousTag(const QString &strTag)
{
    txtPrevious->setProperty("Tag", strTag);
    txtPrevious->setToolTip(strTag);
    txtPrevious->setText(QStringLiteral("Previous (") + strTag + QLatin1Char(')'));
    LoadPreviousFields();
}

void ucJoin::LoadPreviousFields()
{
    cmbField[0]->clear();
    if (!modMain::IsConnected(false))
        return;
    try {
        const QString previous = txtPrevious->property("Tag").toString();
        cmbField[0]->addItems(designer::SortedFieldNames(designer::RunColumnProbe(PreviousProbe(previous), scanOf(previous))));
        if (cmbField[0]->count() > 0)
            cmbField[0]->setCurrentIndex(0);
    } catch (const rt::Error &e) {
        // An empty list with no word would look like a source without
        // fields: say why the database refused it.
        rt::MsgBox(e.Description(), rt::vbOKOnly | rt::vbExclamation);
    }
}

void ucJoin::Populate()
{
    if (!modMain::IsConnected(false))
        return;
    const ado::RecordsetPtr rs = modMain::gConn->OpenSchema(kAdSchemaTables);
    rs->setFilter(QStringLiteral("TABLE_TYPE = 'TABLE'"));
    cmbTable->clear();
    QStringList names;
    const QString defaultSchema = modSQLMaipulation::DefaultSchema(*modMain::gConn);
    while (!rs->Eof()) {
        names << modSQLMaipulation::ObjectText(rs->Fields().Item(QStringLiteral("Table_Schema")).Value().toString(),
                                               rs->Fields().Item(QStringLiteral("Table_Name")).Value().toString(),
                                               defaultSchema, *modMain::gConn);
        rs->MoveNext();
    }
    std::stable_sort(names.begin(), names.end(),
                     [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    cmbTable->addItems(names);
    if (cmbTable->count() > 0) {
        cmbTable->setCurrentIndex(0);
        m_tableStale = true;
        LoadTableFields();
    }
}

void ucJoin::LoadTableFields()
{
    if (!m_tableStale)
        return;
    cmbField[1]->clear();
    if (!modMain::IsConnected(false))
        return;
    try {
        const QString table = cmbTable->currentText();
        cmbField[1]->addItems(designer::SortedFieldNames(designer::RunColumnProbe(TableProbe(table), scanOf(table))));
    } catch (const rt::Error &) {
        return;
    }
    m_tableStale = false;
    if (cmbField[1]->count() > 0)
        cmbField[1]->setCurrentIndex(0);
    MatchFields();
}

void ucJoin::MatchFields()
{
    for (int i = 0; i < cmbField[0]->count(); ++i)
        for (int j = 0; j < cmbField[1]->count(); ++j)
            if (cmbField[0]->itemText(i) == cmbField[1]->itemText(j)) {
                cmbField[0]->setCurrentIndex(i);
                cmbField[1]->setCurrentIndex(j);
                return;
            }
}

// A field as the ON condition names it: a column from the list quoted
// whole, text the user typed as it stands.
QString ucJoin::FieldReference(int side) const
{
    const QString text = cmbField[side]->currentText();
    return cmbField[side]->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0
               ? modSQLMaipulation::QuoteName(text)
               : text;
}

QString ucJoin::GetSQL() const
{
    const long n = TableIndex;
    QString sql = sourceReference(txtPrevious->property("Tag").toString(), n + 1) + QLatin1Char(' ') +
                  cmbJoin->currentText() + QLatin1Char(' ') + sourceReference(cmbTable->currentText(), n + 2);
    if (!cmbField[0]->currentText().isEmpty() && !cmbField[1]->currentText().isEmpty() &&
        cmbJoin->currentText() != QLatin1String("Cross Join"))
        sql += QStringLiteral(" ON ( T%1.").arg(n + 1) + FieldReference(0) + cmbOperator->currentText() +
               QStringLiteral(" T%1.").arg(n + 2) + FieldReference(1) + QLatin1Char(')');
    return sql;
}
