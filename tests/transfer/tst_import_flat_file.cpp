// The flat-file import dialog driven as a user drives it, on SQLite files and
// the test PostgreSQL server, every statement going through the real
// recordset server.

#include "TransferFixture.h"

#include "platform/controls/HFlexGrid.h"
#include "platform/controls/RichTextBox.h"
#include "platform/runtime/Dialogs.h"
#include "shell/frmAni.h"
#include "transfer/MappingMenu.h"
#include "transfer/TransferWindows.h"
#include "transfer/frmImportFlatFile.h"
#include "transfer/RowWriter.h"
#include "viewers/GridExport.h"
#include "viewers/RecordsetGridSource.h"
#include "viewers/frmTextOutput.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QBuffer>
#include <QLabel>
#include <QMenu>
#include <csignal>
#include <memory>

using transfertest::messages;
using transfertest::rowsOf;

namespace {

const QString kSchema = QStringLiteral("qw_import_test");

// A file as common CSV writers make it: a field holding the delimiter, a
// quote, a line end or outer blanks goes in double quotes, its quotes
// doubled; rows end in CR LF.
QByteArray csvOf(const QList<QStringList> &rows, const QString &delimiter)
{
    QByteArray out;
    for (const QStringList &row : rows) {
        QStringList fields;
        for (const QString &field : row) {
            const bool quoted = field.contains(delimiter) || field.contains(QLatin1Char('"'))
                || field.contains(QLatin1Char('\n')) || field.contains(QLatin1Char('\r')) || field != field.trimmed();
            fields << (quoted ? QLatin1Char('"') + QString(field).replace(QStringLiteral("\""), QStringLiteral("\"\""))
                                    + QLatin1Char('"')
                              : field);
        }
        out += fields.join(delimiter).toUtf8() + "\r\n";
    }
    return out;
}

} // namespace

class TestImportFlatFile : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    QString db(const QString &name) { return m_dir.filePath(name); }

    // The focus leaves a box, as when the user tabs out of it.
    static void leave(QWidget *box)
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(box, &out);
    }

    // The dialog with a file, a delimiter and a table chosen as a user does.
    void prepare(frmImportFlatFile &dlg, const QString &file, const QString &table, const QString &delimiter = ",",
                 bool namesFirst = true, bool previewWarns = false)
    {
        dlg.show();
        dlg.chkFirstIsData->setChecked(namesFirst);
        dlg.cmbDilimiter->setEditText(delimiter);
        rt::DialogScript script;
        transfertest::pickTable(script, table);
        dlg.cmdGetTables->click();
        // The file last, and one preview of it as the focus leaves the box.
        dlg.txtFileName->setText(file);
        if (previewWarns)
            script.answerMsgBox(rt::vbOK);
        leave(dlg.txtFileName);
        QCOMPARE(dlg.txtTable->text(), table);
        QVERIFY(dlg.cmdNext->isEnabled());
    }

private slots:
    void cleanup() { modMain::gConn.reset(); }

    // The dialog as it opens.
    void opensEmpty()
    {
        frmImportFlatFile dlg;
        dlg.show();
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Import Flat File"));
        QVERIFY(dlg.chkFirstIsData->isChecked());
        QCOMPARE(dlg.txtErrorCount->text(), QStringLiteral("-1"));
        QCOMPARE(dlg.txtErrorCount->maxLength(), 6);
        QVERIFY(!dlg.cmdNext->isEnabled());
        QCOMPARE(dlg.focusWidget(), dlg.txtFileName);
        QCOMPARE(dlg.cmbDilimiter->count(), 5);
        // "Space" puts one blank into the box.
        dlg.cmbDilimiter->setCurrentIndex(1);
        emit dlg.cmbDilimiter->activated(1);
        QCOMPARE(dlg.cmbDilimiter->currentText(), QStringLiteral(" "));
        QVERIFY(dlg.size().width() > 400 && dlg.size().height() > 300);
    }

    // Files of every shape into a keyless table: what is stored, and what the
    // closing message counts.
    void files_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("closing");
        const struct {
            const char *name;
            QByteArray bytes;
            QStringList stored;
            const char *closing;
        } cases[] = {
            {"header only", "id,name\r\n", {}, "Import complete. 0 records written, 0 rejected, 0 values left out."},
            {"blank lines, CR and LF", "\r\nid,name\r\n\r\n1,a\r   \r2,b\n\n", {"1|a", "2|b"},
             "Import complete. 2 records written, 0 rejected, 0 values left out."},
            {"quotes and blanks", "id,name\n1,\"x y\"\n2,'z'\n3,''\n4,   \n", {"1|x y", "2|z", "3|", "4|<null>"},
             "Import complete. 4 records written, 0 rejected, 0 values left out."},
            {"byte-order mark", "\xEF\xBB\xBFid,name\n7,bom\n", {"7|bom"},
             "Import complete. 1 record written, 0 rejected, 0 values left out."},
            {"fewer fields", "id,name\n5\n", {"5|<null>"}, "Import complete. 1 record written, 0 rejected, 0 values left out."},
            {"Windows-1252", "id,name\n6,K\xF6ln\n", {QStringLiteral("6|K\u00F6ln")},
             "Import complete. 1 record written, 0 rejected, 0 values left out."},
        };
        for (const char *backend : {"sqlite", "postgres"}) {
            for (const auto &c : cases)
                QTest::addRow("%s: %s", backend, c.name)
                    << QString::fromLatin1(backend) << c.bytes << c.stored << QString::fromLatin1(c.closing);
        }
    }
    void files()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, stored);
        QFETCH(QString, closing);
        QW_BACKEND_CONNECTION(cs, db(QStringLiteral("files.db")))
        transfertest::openGlobal(cs, kSchema);
        transfertest::exec(*modMain::gConn, {QStringLiteral("DROP TABLE IF EXISTS qw_imp"),
                                             QStringLiteral("CREATE TABLE qw_imp (id INTEGER, name VARCHAR(40))")});
        frmImportFlatFile dlg;
        prepare(dlg, transfertest::writeFile(db(QStringLiteral("in.csv")), bytes), QStringLiteral("qw_imp"));
        rt::DialogScript script;
        script.answerMsgBox(rt::vbOK);
        dlg.cmdNext->click();
        QCOMPARE(messages(script), QStringList{closing});
        QCOMPARE(script.prompts(rt::PromptKind::MessageBox).first().title, QStringLiteral("Import"));
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(rowsOf(*modMain::gConn, QStringLiteral("SELECT id, name FROM qw_imp ORDER BY id")), stored);
    }

    // A table whose name has a blank and whose columns mix case: quoted with
    // the connection's own quote, so PostgreSQL finds them as written.
    void quotedNames_data() { qwtest::addBackendRows(); }
    void quotedNames()
    {
        QW_BACKEND_CONNECTION(cs, db(QStringLiteral("quoted.db")))
        transfertest::openGlobal(cs, kSchema);
        transfertest::exec(*modMain::gConn,
                           {QStringLiteral("DROP TABLE IF EXISTS \"Order Lines\""),
                            QStringLiteral("CREATE TABLE \"Order Lines\" (\"LineNo\" INTEGER, \"Item Name\" VARCHAR(20))")});
        frmImportFlatFile dlg;
        prepare(dlg, transfertest::writeFile(db(QStringLiteral("lines.csv")), "LineNo;Item Name\n1;Bolt\n2;Nut\n"),
                QStringLiteral("Order Lines"), ";");
        rt::DialogScript script;
        script.answerMsgBox(rt::vbOK);
        dlg.cmdNext->click();
        QCOMPARE(messages(script), QStringList{"Import complete. 2 records written, 0 rejected, 0 values left out."});
        QCOMPARE(rowsOf(*modMain::gConn, QStringLiteral("SELECT \"LineNo\", \"Item Name\" FROM \"Order Lines\" ORDER BY 1")),
                 (QStringList{"1|Bolt", "2|Nut"}));
    }

    // Names with dots are names, not schema and table: every row goes into
    // the table named, and a table named like a qualified plain one leaves
    // that one alone.
    void dottedNames_data() { qwtest::addBackendRows(); }
    void dottedNames()
    {
        QW_BACKEND_CONNECTION(cs, db(QStringLiteral("dotted.db")))
        transfertest::openGlobal(cs, kSchema);
        const QString qualified = (backend == QLatin1String("postgres") ? QStringLiteral("public") : QStringLiteral("main")) +
                                  QStringLiteral(".victim");
        transfertest::exec(*modMain::gConn,
                           {QStringLiteral("DROP TABLE IF EXISTS \"my.table\""), QStringLiteral("DROP TABLE IF EXISTS victim"),
                            QStringLiteral("DROP TABLE IF EXISTS \"%1\"").arg(qualified),
                            QStringLiteral("CREATE TABLE \"my.table\" (\"a.b\" INTEGER, c VARCHAR(20))"),
                            QStringLiteral("CREATE TABLE victim (id INTEGER)"), QStringLiteral("INSERT INTO victim VALUES (1)"),
                            QStringLiteral("CREATE TABLE \"%1\" (id INTEGER)").arg(qualified)});
        const struct {
            QString table;
            QByteArray file;
        } runs[] = {{QStringLiteral("my.table"), "a.b;c\n1;x\n2;y\n"}, {qualified, "id\n5\n6\n"}};
        for (const auto &run : runs) {
            frmImportFlatFile dlg;
            prepare(dlg, transfertest::writeFile(db(QStringLiteral("dotted.csv")), run.file), run.table, ";");
            rt::DialogScript script;
            script.answerMsgBox(rt::vbOK);
            dlg.cmdNext->click();
            QCOMPARE(messages(script), QStringList{"Import complete. 2 records written, 0 rejected, 0 values left out."});
        }
        QCOMPARE(rowsOf(*modMain::gConn, QStringLiteral("SELECT \"a.b\", c FROM \"my.table\" ORDER BY 1")),
                 (QStringList{"1|x", "2|y"}));
        QCOMPARE(rowsOf(*modMain::gConn, QStringLiteral("SELECT id FROM \"%1\" ORDER BY 1").arg(qualified)),
                 (QStringList{"5", "6"}));
        QCOMPARE(rowsOf(*modMain::gConn, QStringLiteral("SELECT id FROM victim")), QStringList{"1"});
    }

    // The preview shows what the import will write, header and mapping by name.
    void preview()
    {
        transfertest::openGlobal(qwtest::sqliteConnectionString(db(QStringLiteral("preview.db"))), kSchema);
        transfertest::exec(*modMain::gConn, {QStringLiteral("CREATE TABLE qw_prev (ID INTEGER, name VARCHAR(9))")});
        frmImportFlatFile dlg;
        prepare(dlg,
                transfertest::writeFile(db(QStringLiteral("prev.csv")),
                                        "id,name,extra\n1,'a',x\n\n2,b\n"),
                QStringLiteral("qw_prev"));
        ctl::HFlexGrid *g = dlg.mfg;
        QCOMPARE(g->Rows(), 4);
        QCOMPARE(g->Cols(), 4);
        QCOMPARE((QStringList{g->TextMatrix(0, 0), g->TextMatrix(1, 0), g->TextMatrix(2, 0), g->TextMatrix(3, 0)}),
                 (QStringList{"Table", "File", "1", "2"}));
        // Mapping by name is case-sensitive: "id" does not find "ID".
        QCOMPARE((QStringList{g->TextMatrix(0, 1), g->TextMatrix(0, 2), g->TextMatrix(0, 3)}),
                 (QStringList{"", "name", ""}));
        QCOMPARE(g->TextMatrix(2, 2), QStringLiteral("a"));
        QCOMPARE(g->TextMatrix(3, 3), QString());

        // A line longer than the first ends the preview with its message.
        rt::DialogScript script;
        script.answerMsgBox(rt::vbOK);
        transfertest::writeFile(db(QStringLiteral("long.csv")), "a,b\n1,2\n1,2,3\n4,5\n");
        dlg.txtFileName->setText(db(QStringLiteral("long.csv")));
        leave(dlg.txtFileName);
        QCOMPARE(messages(script), QStringList{"File Inconsistent in data format. Cannot import this file,"});
        QCOMPARE(script.prompts(rt::PromptKind::MessageBox).first().title, QStringLiteral("Error"));
        QCOMPARE(g->Rows(), 4);
        QCOMPARE(g->TextMatrix(2, 1), QStringLiteral("1"));

        // A quote that never closes is named by its line; the rest of the
        // file is not shown as one cell.
        script.answerMsgBox(rt::vbOK);
        transfertest::writeFile(db(QStringLiteral("open.csv")), "a,b\n1,2\n\n3,\"x\n4,5\n6,7\n");
        dlg.txtFileName->setText(db(QStringLiteral("open.csv")));
        leave(dlg.txtFileName);
        QCOMPARE(messages(script).last(), QStringLiteral("The quote opened on line 4 of the file is never closed, so "
                                                         "lines 4 to 6, the end of the file, were not imported."));
        QCOMPARE(g->Rows(), 3);
        QCOMPARE(g->TextMatrix(2, 2), QStringLiteral("2"));
    }

    // Mapping by hand through the right-button menu, kept when the tolerance
    // box loses the focus, and the first line imported as data when it does
    // not name the columns.
    void mappingByHand()
    {
        transfertest::openGlobal(qwtest::sqliteConnectionString(db(QStringLiteral("hand.db"))), kSchema);
        transfertest::exec(*modMain::gConn, {QStringLiteral("CREATE TABLE qw_hand (id INTEGER, name VARCHAR(9))")});
        frmImportFlatFile dlg;
        prepare(dlg, transfertest::writeFile(db(QStringLiteral("hand.csv")), "1,one\n2,two\n"),
                QStringLiteral("qw_hand"), ",", false);
        ctl::HFlexGrid *g = dlg.mfg;
        QCOMPARE(g->TextMatrix(1, 1), QStringLiteral("Col0"));
        QCOMPARE(g->TextMatrix(2, 2), QStringLiteral("one"));
        QCOMPARE(g->TextMatrix(3, 2), QStringLiteral("two"));
        QCOMPARE(g->TextMatrix(0, 1), QString());
        {
            rt::DialogScript script;
            script.answerPopupMenu(QStringLiteral("mnuField_0"));
            transfertest::rightPress(dlg.mfg, 1);
            script.answerPopupMenu(QStringLiteral("mnuField_1"));
            transfertest::rightPress(dlg.mfg, 2);
            QCOMPARE(script.prompts(rt::PromptKind::PopupMenu).first().text, QStringLiteral("Map File Column Col0 to:"));
            // A left press never opens the menu; the script would end the test.
            const QModelIndex index = g->model()->index(0, 0);
            QTest::mousePress(g->viewport(), Qt::LeftButton, {}, g->visualRect(index).center());
            // A right press on the label column opens it for the column that was current.
            script.answerPopupMenu(QStringLiteral("mnuField_2"));
            QTest::mousePress(g->verticalHeader()->viewport(), Qt::RightButton, {}, QPoint(3, 3));
            QCOMPARE(script.prompts(rt::PromptKind::PopupMenu).last().text, QStringLiteral("Map File Column Col0 to:"));
        }
        QCOMPARE(g->TextMatrix(0, 1), QString()); // "[Unmap Column]"
        rt::DialogScript remap;
        remap.answerPopupMenu(QStringLiteral("mnuField_0"));
        transfertest::rightPress(dlg.mfg, 1);
        leave(dlg.txtErrorCount);
        QCOMPARE(g->TextMatrix(0, 1), QStringLiteral("id"));
        QCOMPARE(g->TextMatrix(0, 2), QStringLiteral("name"));
        remap.answerMsgBox(rt::vbOK);
        dlg.cmdNext->click();
        QCOMPARE(rowsOf(*modMain::gConn, QStringLiteral("SELECT id, name FROM qw_hand ORDER BY id")),
                 (QStringList{"1|one", "2|two"}));
    }

    // One file with a line too long (line 3), a value the column cannot take
    // on PostgreSQL (line 4; SQLite's affinity keeps it as text) and a
    // duplicate key (line 5), under three tolerances.
    void tolerance_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("tolerance");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("asked");
        QTest::addRow("sqlite: -1 goes on")
            << QStringLiteral("sqlite") << "-1" << QStringList{"1|a|1.5", "2|b|lots", "3|c|3.0"}
            << QStringList{"Import complete. 3 records written, 2 rejected, 0 values left out. Would you like to view "
                           "the log?"};
        QTest::addRow("postgres: -1 goes on")
            << QStringLiteral("postgres") << "-1" << QStringList{"1|a|1.5", "2|b|<null>", "3|c|3"}
            << QStringList{"Import complete. 3 records written, 2 rejected, 1 value left out. Would you like to view "
                           "the log?"};
        for (const char *backend : {"sqlite", "postgres"}) {
            QTest::addRow("%s: 0 stops at the first", backend)
                << QString::fromLatin1(backend) << "0" << QStringList{}
                << QStringList{"Errors have exceeded tolerance level."};
            QTest::addRow("%s: 1 stops at the second", backend)
                << QString::fromLatin1(backend) << "1" << QStringList{}
                << QStringList{"Errors have exceeded tolerance level."};
        }
    }
    void tolerance()
    {
        QFETCH(QString, tolerance);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, asked);
        QW_BACKEND_CONNECTION(cs, db(QStringLiteral("tolerance.db")))
        transfertest::openGlobal(cs, kSchema);
        transfertest::exec(*modMain::gConn,
                           {QStringLiteral("DROP TABLE IF EXISTS qw_tol"),
                            QStringLiteral("CREATE TABLE qw_tol (id INTEGER PRIMARY KEY, name VARCHAR(9), "
                                           "amount DOUBLE PRECISION)")});
        frmImportFlatFile dlg;
        prepare(dlg,
                transfertest::writeFile(db(QStringLiteral("tol.csv")),
                                        "id,name,amount\n1,a,1.5\n9,x,1,extra\n2,b,lots\n1,dup,4\n3,c,3\n"),
                QStringLiteral("qw_tol"), ",", true, true);
        // The preview stopped at the long line before mapping by name.
        QCOMPARE(dlg.mfg->TextMatrix(0, 1), QString());
        {
            rt::DialogScript mapping;
            for (int c = 1; c <= 3; ++c) {
                mapping.answerPopupMenu(QStringLiteral("mnuField_%1").arg(c - 1));
                transfertest::rightPress(dlg.mfg, c);
            }
        }
        dlg.txtErrorCount->setText(tolerance);
        rt::DialogScript script;
        for (int i = 0; i < asked.size(); ++i)
            script.answerMsgBox(rt::vbOK);
        dlg.cmdNext->click();
        QCOMPARE(messages(script), asked);
        // The amounts as the database writes them: SQLite's affinity keeps a text.
        QCOMPARE(rowsOf(*modMain::gConn,
                        QStringLiteral("SELECT id, name, CAST(amount AS VARCHAR(30)) FROM qw_tol ORDER BY id")),
                 stored);
        if (stored.isEmpty()) {
            // Stopped: rolled back, the dialog still open with its settings.
            QCOMPARE(dlg.result(), int(QDialog::Rejected));
            QVERIFY(dlg.isVisible());
            QCOMPARE(dlg.txtErrorCount->text(), tolerance);
            modMain::gConn->BeginTrans();
            modMain::gConn->RollbackTrans();
            return;
        }
        // A finished import keeps its log of tolerated errors to itself.
        QVERIFY(transfertest::logWindows().isEmpty());
    }

    // A German desktop writes "1,5"; the file's "1.5" is still one and a half.
    void decimalPointUnderGermanLocale()
    {
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const auto restore = qScopeGuard([&] { QLocale::setDefault(saved); });
        transfertest::openGlobal(qwtest::sqliteConnectionString(db(QStringLiteral("de.db"))), kSchema);
        transfertest::exec(*modMain::gConn, {QStringLiteral("CREATE TABLE qw_de (amount DOUBLE PRECISION)")});
        frmImportFlatFile dlg;
        prepare(dlg, transfertest::writeFile(db(QStringLiteral("de.csv")), "amount\n1.5\n"), QStringLiteral("qw_de"));
        rt::DialogScript script;
        script.answerMsgBox(rt::vbOK);
        dlg.cmdNext->click();
        ado::RecordsetPtr rs = modMain::gConn->Execute(QStringLiteral("SELECT amount FROM qw_de"));
        QCOMPARE(rs->Fields()[0].Value().toDouble(), 1.5);
    }

    // Failures before the first row: each told as what it is, the transaction
    // rolled back, nothing left holding the table.
    void failuresBeforeWriting()
    {
        const QString file = db(QStringLiteral("fail.db"));
        transfertest::openGlobal(qwtest::sqliteConnectionString(file), kSchema);
        transfertest::exec(*modMain::gConn, {QStringLiteral("CREATE TABLE qw_fail (id INTEGER)")});
        const QString csv = transfertest::writeFile(db(QStringLiteral("fail.csv")), "id\n1\n");
        {
            // The table went away after it was chosen.
            frmImportFlatFile dlg;
            prepare(dlg, csv, QStringLiteral("qw_fail"));
            transfertest::exec(*modMain::gConn, {QStringLiteral("DROP TABLE qw_fail")});
            rt::DialogScript script;
            script.answerMsgBox(rt::vbOK);
            dlg.cmdNext->click();
            QVERIFY2(messages(script).value(0).contains(QStringLiteral("qw_fail")), qPrintable(messages(script).value(0)));
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        }
        modMain::gConn->BeginTrans(); // none was left open
        modMain::gConn->RollbackTrans();
        transfertest::exec(*modMain::gConn, {QStringLiteral("CREATE TABLE qw_fail (id INTEGER)")});
        {
            // The file went away.
            frmImportFlatFile dlg;
            prepare(dlg, csv, QStringLiteral("qw_fail"));
            QFile::remove(csv);
            rt::DialogScript script;
            script.answerMsgBox(rt::vbOK);
            dlg.cmdNext->click();
            QCOMPARE(messages(script), QStringList{"File does not exist."});
            QCOMPARE(script.prompts(rt::PromptKind::MessageBox).first().title, QStringLiteral("File Error"));
        }
        {
            // The file changed since its preview.
            transfertest::writeFile(csv, "id\n1\n");
            frmImportFlatFile dlg;
            prepare(dlg, csv, QStringLiteral("qw_fail"));
            transfertest::writeFile(csv, "other\n1\n");
            rt::DialogScript script;
            script.answerMsgBox(rt::vbOK);
            dlg.cmdNext->click();
            QVERIFY(messages(script).value(0).contains(QStringLiteral("first line has changed")));
            QVERIFY(dlg.isVisible());
        }
        // A transaction the connection refuses: No ends the import, Yes goes on without one.
        modMain::gConn->BeginTrans();
        for (const int answer : {rt::vbNo, rt::vbYes}) {
            transfertest::writeFile(csv, "id\n1\n");
            frmImportFlatFile dlg;
            prepare(dlg, csv, QStringLiteral("qw_fail"));
            rt::DialogScript script;
            script.answerMsgBox(answer);
            if (answer == rt::vbYes)
                script.answerMsgBox(rt::vbOK);
            dlg.cmdNext->click();
            QCOMPARE(script.prompts(rt::PromptKind::MessageBox).first().title, QStringLiteral("Transaction session faild"));
            QCOMPARE(rowsOf(*modMain::gConn, QStringLiteral("SELECT id FROM qw_fail")),
                     answer == rt::vbYes ? QStringList{"1"} : QStringList{});
        }
        modMain::gConn->RollbackTrans();
        // Another connection can write the table: nothing holds it.
        ado::Connection other;
        other.Open(qwtest::sqliteConnectionString(file));
        other.Execute(QStringLiteral("INSERT INTO qw_fail (id) VALUES (2)"));
    }

    // Quoted fields as CSV writers and the program's own result export
    // write them come back byte for byte: the delimiter, doubled quotes,
    // line ends and outer blanks inside quotes.
    void quotedFieldsRoundTrip_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<bool>("exported");
        for (const char *backend : {"sqlite", "postgres"}) {
            for (const char *delimiter : {",", "|"})
                QTest::addRow("%s: %s", backend, delimiter)
                    << QString::fromLatin1(backend) << QString::fromLatin1(delimiter) << false;
            QTest::addRow("%s: result export", backend) << QString::fromLatin1(backend) << QStringLiteral(",") << true;
        }
    }
    void quotedFieldsRoundTrip()
    {
        QFETCH(QString, delimiter);
        QFETCH(bool, exported);
        QW_BACKEND_CONNECTION(cs, db(QStringLiteral("quoted-fields.db")))
        transfertest::openGlobal(cs, kSchema);
        transfertest::exec(*modMain::gConn, {QStringLiteral("DROP TABLE IF EXISTS qw_titles"),
                                             QStringLiteral("CREATE TABLE qw_titles (id INTEGER, title TEXT)")});
        const QStringList titles{QStringLiteral("Crime, and Punishment"), QStringLiteral("Say \"hi\""),
                                 QStringLiteral("two\r\nlines"), QStringLiteral("line\nfeed"),
                                 QStringLiteral("a|b"), QStringLiteral("  padded  "), QStringLiteral("\"\""),
                                 QStringLiteral("plain"), QStringLiteral("K\u00F6ln, \"Dom\"")};
        QList<QStringList> rows{{QStringLiteral("id"), QStringLiteral("title")}};
        for (int i = 0; i < titles.size(); ++i)
            rows << QStringList{QString::number(i + 1), titles[i]};
        QByteArray bytes = csvOf(rows, delimiter);
        if (exported) {
            ctl::HFlexGrid grid;
            grid.SetRows(int(rows.size()));
            grid.SetCols(3);
            for (int r = 0; r < rows.size(); ++r) {
                grid.SetTextMatrix(r, 1, rows[r][0]);
                grid.SetTextMatrix(r, 2, rows[r][1]);
            }
            QBuffer out(&bytes);
            out.open(QIODevice::WriteOnly | QIODevice::Truncate);
            GridExport::WriteCsv(grid, out);
        }
        frmImportFlatFile dlg;
        prepare(dlg, transfertest::writeFile(db(QStringLiteral("titles.csv")), bytes), QStringLiteral("qw_titles"),
                delimiter);
        QCOMPARE(dlg.mfg->TextMatrix(2, 2), titles[0]);
        rt::DialogScript script;
        script.answerMsgBox(rt::vbOK);
        dlg.cmdNext->click();
        QCOMPARE(messages(script), QStringList{"Import complete. 9 records written, 0 rejected, 0 values left out."});
        QStringList stored;
        ado::RecordsetPtr rs = modMain::gConn->Execute(QStringLiteral("SELECT title FROM qw_titles ORDER BY id"));
        for (; !rs->Eof(); rs->MoveNext())
            stored << rs->Fields()[0].Value().toString();
        QCOMPARE(stored, titles);
    }

    // A result exported and imported again is the table it came from: a
    // Null stays apart from an empty text, a text that reads as a number
    // with commas stays one field, and dates keep their time at midnight
    // and their fractions of a second.
    void exportedResultRoundTrip_data() { qwtest::addBackendRows(); }
    void exportedResultRoundTrip()
    {
        QW_BACKEND_CONNECTION(cs, db(QStringLiteral("round-trip.db")))
        transfertest::openGlobal(cs, kSchema);
        const QString columns = QStringLiteral("(id INTEGER, t VARCHAR(20), ts TIMESTAMP, d DATE)");
        transfertest::exec(*modMain::gConn,
                           {QStringLiteral("DROP TABLE IF EXISTS qw_src"), QStringLiteral("DROP TABLE IF EXISTS qw_back"),
                            QStringLiteral("CREATE TABLE qw_src ") + columns,
                            QStringLiteral("CREATE TABLE qw_back ") + columns});
        const QDateTime fraction(QDate(2024, 3, 5), QTime(13, 14, 15, 250));
        const QDateTime midnight(QDate(2024, 3, 6), QTime(0, 0));
        const QDateTime lastMilli(QDate(1999, 12, 31), QTime(23, 59, 59, 999));
        const QList<QVector<QVariant>> rows{{1, QVariant(), fraction, QDate(2024, 3, 5)},
                                       {2, QString(QLatin1String("")), midnight, QVariant()},
                                       {3, QStringLiteral("say \"hi\", ok"), QVariant(), QDate(2000, 2, 29)},
                                       {4, QStringLiteral("12"), lastMilli, QDate(1999, 12, 31)},
                                       {5, QStringLiteral("10,20,30"), QVariant(), QVariant()},
                                       {6, QStringLiteral("1,5"), QVariant(), QVariant()}};
        for (const QVector<QVariant> &row : rows)
            modMain::gConn->Execute(QStringLiteral("INSERT INTO qw_src VALUES (?, ?, ?, ?)"), row);

        ctl::HFlexGrid grid;
        grid.SetDataSource(std::make_shared<RecordsetGridSource>(
            modMain::gConn->Execute(QStringLiteral("SELECT id, t, ts, d FROM qw_src ORDER BY id"))));
        QByteArray bytes;
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        GridExport::WriteCsv(grid, out);

        frmImportFlatFile dlg;
        prepare(dlg, transfertest::writeFile(db(QStringLiteral("round-trip.csv")), bytes), QStringLiteral("qw_back"));
        rt::DialogScript script;
        script.answerMsgBox(rt::vbOK);
        dlg.cmdNext->click();
        QCOMPARE(messages(script), QStringList{"Import complete. 6 records written, 0 rejected, 0 values left out."});
        for (const char *query : {"SELECT * FROM qw_src EXCEPT SELECT * FROM qw_back",
                                  "SELECT * FROM qw_back EXCEPT SELECT * FROM qw_src"})
            QVERIFY2(rowsOf(*modMain::gConn, QString::fromLatin1(query)).isEmpty(), qPrintable(bytes));
        QCOMPARE(rowsOf(*modMain::gConn, QStringLiteral("SELECT id FROM qw_back WHERE t IS NULL")), QStringList{"1"});
        QCOMPARE(rowsOf(*modMain::gConn, QStringLiteral("SELECT id FROM qw_back WHERE t = ''")), QStringList{"2"});
    }

    // Enter in the delimiter box, or OK after the delimiter changed, shows
    // the preview of the new settings and imports nothing.
    void stalePreviewIsNeverImported()
    {
        transfertest::openGlobal(qwtest::sqliteConnectionString(db(QStringLiteral("stale.db"))), kSchema);
        transfertest::exec(*modMain::gConn, {QStringLiteral("CREATE TABLE qw_stale (a TEXT, b TEXT)")});
        frmImportFlatFile dlg;
        prepare(dlg, transfertest::writeFile(db(QStringLiteral("stale.csv")), "a;b\n1;x\n2;y\n"),
                QStringLiteral("qw_stale"), ";");
        QCOMPARE(dlg.mfg->TextMatrix(0, 2), QStringLiteral("b"));
        dlg.cmbDilimiter->setFocus();
        dlg.cmbDilimiter->setEditText(QStringLiteral(","));
        QTest::keyClick(dlg.cmbDilimiter, Qt::Key_Return);
        QCOMPARE(dlg.mfg->Cols(), 2);
        QCOMPARE(dlg.mfg->TextMatrix(1, 1), QStringLiteral("a;b"));
        QCOMPARE(dlg.mfg->TextMatrix(0, 1), QString());
        dlg.cmbDilimiter->setEditText(QStringLiteral(";"));
        dlg.cmdNext->click();
        QCOMPARE(dlg.mfg->TextMatrix(0, 2), QStringLiteral("b"));
        QVERIFY(dlg.isVisible());
        QCOMPARE(rowsOf(*modMain::gConn, QStringLiteral("SELECT a, b FROM qw_stale")), QStringList{});
    }

    // Fields a line does not have, and fields that fail, are left out of
    // the row, so that their columns get their defaults.
    void missingFieldsTakeDefaults_data() { qwtest::addBackendRows(); }
    void missingFieldsTakeDefaults()
    {
        QW_BACKEND_CONNECTION(cs, db(QStringLiteral("defaults.db")))
        transfertest::openGlobal(cs, kSchema);
        transfertest::exec(*modMain::gConn,
                           {QStringLiteral("DROP TABLE IF EXISTS qw_def"),
                            QStringLiteral("CREATE TABLE qw_def (id INTEGER, note TEXT NOT NULL DEFAULT 'dflt', "
                                           "n INTEGER DEFAULT 7)")});
        frmImportFlatFile dlg;
        prepare(dlg, transfertest::writeFile(db(QStringLiteral("def.csv")), "id,note,n\n1,a,1\n2\nx\n3,b,x\n4,c\n5,d,5\n"),
                QStringLiteral("qw_def"));
        rt::DialogScript script;
        script.answerMsgBox(rt::vbOK);
        dlg.cmdNext->click();
        // SQLite's affinity keeps the texts x; PostgreSQL refuses them, so
        // that their columns get their defaults.
        const bool postgres = QTest::currentDataTag() == QLatin1String("postgres");
        QCOMPARE(messages(script),
                 QStringList{postgres ? QStringLiteral("Import complete. 6 records written, 0 rejected, 2 values left "
                                                       "out. Would you like to view the log?")
                                      : QStringLiteral("Import complete. 6 records written, 0 rejected, 0 values left "
                                                       "out.")});
        QCOMPARE(rowsOf(*modMain::gConn, QStringLiteral("SELECT CAST(id AS VARCHAR(30)), note, CAST(n AS VARCHAR(30)) "
                                                        "FROM qw_def ORDER BY COALESCE(id, 0)")),
                 (postgres ? QStringList{"<null>|dflt|7", "1|a|1", "2|dflt|7", "3|b|7", "4|c|7", "5|d|5"}
                           : QStringList{"1|a|1", "2|dflt|7", "3|b|x", "4|c|7", "5|d|5", "x|dflt|7"}));
    }

    // Numbers and texts as the file writes them, each stored as its
    // column's type reads it: signs, leading zeros, exponents, blanks
    // around a number, the largest whole numbers, quotes inside a text.
    // PostgreSQL refuses a number too large for its column and an exponent
    // in a whole number, which are left out of their rows; SQLite's affinity
    // makes the one a real and the other 1000.
    void numbersAndTextsAsWritten_data() { qwtest::addBackendRows(); }
    void numbersAndTextsAsWritten()
    {
        const bool postgres = QTest::currentDataTag() == QLatin1String("postgres");
        QW_BACKEND_CONNECTION(cs, db(QStringLiteral("numbers.db")))
        transfertest::openGlobal(cs, kSchema);
        transfertest::exec(*modMain::gConn,
                           {QStringLiteral("DROP TABLE IF EXISTS qw_num"),
                            QStringLiteral("CREATE TABLE qw_num (id INTEGER, i INTEGER, b BIGINT, d DOUBLE PRECISION, "
                                           "t VARCHAR(20))")});
        const QByteArray bytes = "id,i,b,d,t\n"
                                 "1,007,+5,-.5,\" 42 \"\n"
                                 "2, 42 ,9223372036854775807,1e3,\"say \"\"hi\"\"\"\n"
                                 "3,1e3,-9223372036854775808,+1.5E-3,K\xC3\xB6ln\n"
                                 "4,9223372036854775808,-0,5.,''\n"
                                 "5,,,,\n";
        frmImportFlatFile dlg;
        prepare(dlg, transfertest::writeFile(db(QStringLiteral("num.csv")), bytes), QStringLiteral("qw_num"));
        rt::DialogScript script;
        script.answerMsgBox(rt::vbOK);
        dlg.cmdNext->click();
        QCOMPARE(messages(script),
                 QStringList{postgres ? QStringLiteral("Import complete. 5 records written, 0 rejected, 2 values left "
                                                       "out. Would you like to view the log?")
                                      : QStringLiteral("Import complete. 5 records written, 0 rejected, 0 values left "
                                                       "out.")});
        QCOMPARE(rowsOf(*modMain::gConn,
                        QStringLiteral("SELECT id, CAST(i AS VARCHAR(30)), b, d, t FROM qw_num ORDER BY id")),
                 (QStringList{"1|7|5|-0.5| 42 ", "2|42|9223372036854775807|1000|say \"hi\"",
                              postgres ? QStringLiteral("3|<null>|-9223372036854775808|0.0015|K\u00F6ln")
                                       : QStringLiteral("3|1000|-9223372036854775808|0.0015|K\u00F6ln"),
                              postgres ? QStringLiteral("4|<null>|0|5|") : QStringLiteral("4|9.22337203685478e+18|0|5|"),
                              "5|<null>|<null>|<null>|<null>"}));
    }

    // Two columns whose names differ only in case each get their own field.
    void columnsDifferingInCase()
    {
        QW_REQUIRE_POSTGRES();
        transfertest::openGlobal(qwtest::postgresConnectionString(), kSchema);
        transfertest::exec(*modMain::gConn, {QStringLiteral("CREATE TABLE qw_case (id INTEGER, \"ID\" INTEGER)")});
        frmImportFlatFile dlg;
        prepare(dlg, transfertest::writeFile(db(QStringLiteral("case.csv")), "id,ID\n1,2\n"), QStringLiteral("qw_case"));
        rt::DialogScript script;
        script.answerMsgBox(rt::vbOK);
        dlg.cmdNext->click();
        QCOMPARE(messages(script), QStringList{"Import complete. 1 record written, 0 rejected, 0 values left out."});
        QCOMPARE(rowsOf(*modMain::gConn, QStringLiteral("SELECT id, \"ID\" FROM qw_case")), QStringList{"1|2"});
    }

    // Lines refused whole, with the reason in the log: a NUL character,
    // which no text column keeps (never stored cut short), and a quoted
    // field that never closes.
    void refusedLines_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("previewWarns");
        for (const char *backend : {"sqlite", "postgres"}) {
            QTest::addRow("%s: NUL", backend) << QString::fromLatin1(backend)
                                              << QByteArray("id,name\n1,a\0b\n2,ok\n", 19)
                                              << "Record 2)Field 2 of the line holds a NUL character" << false;
            // Records are counted among non-blank lines; the quote is named
            // by its line in the file.
            QTest::addRow("%s: open quote", backend)
                << QString::fromLatin1(backend) << QByteArray("id,name\n\n2,ok\n1,\"open\n3,c\n4,d\n")
                << "Record 3)The quote opened on line 4 of the file is never closed, so lines 4 to 6, the end of "
                   "the file, were not imported." << true;
        }
    }
    void refusedLines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        QW_BACKEND_CONNECTION(cs, db(QStringLiteral("refused-lines.db")))
        transfertest::openGlobal(cs, kSchema);
        transfertest::exec(*modMain::gConn, {QStringLiteral("DROP TABLE IF EXISTS qw_nul"),
                                             QStringLiteral("CREATE TABLE qw_nul (id INTEGER, name TEXT)")});
        frmImportFlatFile dlg;
        QFETCH(bool, previewWarns);
        const QString file = transfertest::writeFile(db(QStringLiteral("refused.csv")), bytes);
        prepare(dlg, file, QStringLiteral("qw_nul"), ",", true, previewWarns);
        rt::DialogScript script;
        script.answerMsgBox(rt::vbOK);
        dlg.cmdNext->click();
        QCOMPARE(messages(script), QStringList{"Import complete. 1 record written, 1 rejected, 0 values left out. Would you like to view the log?"});
        QCOMPARE(rowsOf(*modMain::gConn, QStringLiteral("SELECT id, name FROM qw_nul")), QStringList{"2|ok"});
        // A finished import keeps its log to itself; the log shows where
        // the errors end an import that cannot roll back, here one inside
        // the user's own transaction.
        QVERIFY(transfertest::logWindows().isEmpty());
        modMain::gConn->BeginTrans();
        frmImportFlatFile stopped;
        prepare(stopped, file, QStringLiteral("qw_nul"), ",", true, previewWarns);
        stopped.txtErrorCount->setText(QStringLiteral("0"));
        rt::DialogScript withoutTransaction;
        withoutTransaction.answerMsgBox(rt::vbYes);
        withoutTransaction.answerMsgBox(rt::vbOK);
        withoutTransaction.answerMsgBox(rt::vbOK);
        stopped.cmdNext->click();
        modMain::gConn->RollbackTrans();
        QCOMPARE(messages(withoutTransaction).mid(1),
                 (QStringList{"Errors have exceeded tolerance level.", "Changes have not been rolled back."}));
        const QStringList logs = transfertest::logWindows();
        QCOMPARE(logs.size(), 1);
        QVERIFY2(logs[0].contains(reason), qPrintable(logs[0]));
    }

    // An import whose every line is refused is told as the failure it is,
    // and the dialog stays open with its settings.
    void nothingWrittenIsAFailure()
    {
        transfertest::openGlobal(qwtest::sqliteConnectionString(db(QStringLiteral("refused.db"))), kSchema);
        transfertest::exec(*modMain::gConn, {QStringLiteral("CREATE TABLE qw_ref (id INTEGER PRIMARY KEY)"),
                                             QStringLiteral("INSERT INTO qw_ref VALUES (1)"),
                                             QStringLiteral("INSERT INTO qw_ref VALUES (2)")});
        frmImportFlatFile dlg;
        prepare(dlg, transfertest::writeFile(db(QStringLiteral("ref.csv")), "id\n1\n2\n"), QStringLiteral("qw_ref"));
        rt::DialogScript script;
        script.answerMsgBox(rt::vbNo);
        script.answerMsgBox(rt::vbNo);
        dlg.cmdNext->click();
        const QList<rt::Prompt> asked = script.prompts(rt::PromptKind::MessageBox);
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked[0].text.startsWith(QStringLiteral("Import failed: none of the 2 records")), qPrintable(asked[0].text));
        QCOMPARE(asked[0].icon(), int(rt::vbExclamation));
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(rowsOf(*modMain::gConn, QStringLiteral("SELECT id FROM qw_ref ORDER BY id")), (QStringList{"1", "2"}));
    }

    // Lines of megabytes: the preview shows them cut, the import stores
    // them whole.
    void longLines_data() { qwtest::addBackendRows(); }
    void longLines()
    {
        QW_BACKEND_CONNECTION(cs, db(QStringLiteral("long-lines.db")))
        transfertest::openGlobal(cs, kSchema);
        transfertest::exec(*modMain::gConn, {QStringLiteral("DROP TABLE IF EXISTS qw_long"),
                                             QStringLiteral("CREATE TABLE qw_long (id INTEGER, body TEXT)")});
        QByteArray bytes("id,body\n");
        QStringList bodies;
        for (int i = 1; i <= 3; ++i) {
            bodies << QString(3 * 1024 * 1024, QLatin1Char('a' + i));
            bytes += QByteArray::number(i) + ',' + bodies.last().toLatin1() + '\n';
        }
        frmImportFlatFile dlg;
        prepare(dlg, transfertest::writeFile(db(QStringLiteral("long.csv")), bytes), QStringLiteral("qw_long"));
        QCOMPARE(dlg.mfg->Rows(), 5);
        for (int row = 2; row <= 4; ++row) {
            QCOMPARE(dlg.mfg->TextMatrix(row, 1), QString::number(row - 1));
            QCOMPARE(dlg.mfg->TextMatrix(row, 2), bodies[row - 2].left(1000));
        }
        rt::DialogScript script;
        script.answerMsgBox(rt::vbOK);
        dlg.cmdNext->click();
        QCOMPARE(messages(script), QStringList{"Import complete. 3 records written, 0 rejected, 0 values left out."});
        QStringList stored;
        ado::RecordsetPtr rs = modMain::gConn->Execute(QStringLiteral("SELECT body FROM qw_long ORDER BY id"));
        for (; !rs->Eof(); rs->MoveNext())
            stored << rs->Fields()[0].Value().toString();
        QVERIFY(stored == bodies);
    }

    // Wide rows go in blocks bounded by bytes (narrowed here to show it on
    // small data): each row arrives whole, and a row wider than one message
    // may carry is refused by its line while the others are stored.
    void wideRowsInBytePieces_data() { qwtest::addBackendRows(); }
    void wideRowsInBytePieces()
    {
        QW_BACKEND_CONNECTION(cs, db(QStringLiteral("wide-rows.db")))
        transfertest::openGlobal(cs, kSchema);
        transfertest::exec(*modMain::gConn, {QStringLiteral("DROP TABLE IF EXISTS qw_wide"),
                                             QStringLiteral("CREATE TABLE qw_wide (id INTEGER, body TEXT)")});
        struct Narrowed {
            transfer::BlockLimits kept = transfer::blockLimits();
            Narrowed() { transfer::blockLimits() = {transfer::kRowsPerBlock, 256 * 1024, 1024 * 1024}; }
            ~Narrowed() { transfer::blockLimits() = kept; }
        } narrowed;
        QByteArray bytes("id,body\n");
        QStringList bodies;
        for (int i = 1; i <= 9; ++i) {
            const QString body = QStringLiteral("%1 tab\tback\\slash ").arg(i).repeated(i == 5 ? 80000 : 9000);
            bytes += QByteArray::number(i) + ",\"" + body.toUtf8() + "\"\n";
            if (i != 5)
                bodies << body;
        }
        frmImportFlatFile dlg;
        prepare(dlg, transfertest::writeFile(db(QStringLiteral("wide.csv")), bytes), QStringLiteral("qw_wide"));
        rt::DialogScript script;
        script.answerMsgBox(rt::vbOK);
        dlg.cmdNext->click();
        QCOMPARE(messages(script), QStringList{"Import complete. 8 records written, 1 rejected, 0 values left out. Would you like to view the log?"});
        QVERIFY(transfertest::logWindows().isEmpty());
        QStringList stored;
        ado::RecordsetPtr rs = modMain::gConn->Execute(QStringLiteral("SELECT body FROM qw_wide ORDER BY id"));
        for (; !rs->Eof(); rs->MoveNext())
            stored << rs->Fields()[0].Value().toString();
        QCOMPARE(stored.size(), bodies.size());
        QVERIFY(stored == bodies);
    }

    // Picking the table after the file maps the rows already read; the file
    // is not read again.
    void pickingTheTableKeepsTheRowsRead()
    {
        transfertest::openGlobal(qwtest::sqliteConnectionString(db(QStringLiteral("pick.db"))), kSchema);
        transfertest::exec(*modMain::gConn, {QStringLiteral("CREATE TABLE qw_pick (id INTEGER, name TEXT)")});
        frmImportFlatFile dlg;
        dlg.show();
        const QString file = transfertest::writeFile(db(QStringLiteral("pick.csv")), "id,name\n1,first\n");
        dlg.cmbDilimiter->setEditText(QStringLiteral(","));
        dlg.txtFileName->setText(file);
        leave(dlg.txtFileName);
        QCOMPARE(dlg.mfg->TextMatrix(2, 2), QStringLiteral("first"));
        transfertest::writeFile(file, "id,name\n1,second\n");
        rt::DialogScript script;
        transfertest::pickTable(script, QStringLiteral("qw_pick"));
        dlg.cmdGetTables->click();
        QCOMPARE(dlg.mfg->TextMatrix(2, 2), QStringLiteral("first"));
        QCOMPARE((QStringList{dlg.mfg->TextMatrix(0, 1), dlg.mfg->TextMatrix(0, 2)}), (QStringList{"id", "name"}));
    }

    // A UTF-16 file without a byte-order mark is refused once, when its name
    // is given: picking the table afterwards says nothing more, and OK stays
    // off rather than refuse it again. Chosen again once saved as UTF-8, it
    // is read.
    void aUtf16FileIsRefusedOnce()
    {
        transfertest::openGlobal(qwtest::sqliteConnectionString(db(QStringLiteral("wide.db"))), kSchema);
        transfertest::exec(*modMain::gConn, {QStringLiteral("CREATE TABLE qw_wide (a TEXT, b TEXT)")});
        frmImportFlatFile dlg;
        dlg.show();
        const QString file =
            transfertest::writeFile(db(QStringLiteral("wide.csv")), QByteArray("a\0,\0b\0\n\0" "1\0,\0" "2\0\n\0", 16));
        dlg.cmbDilimiter->setEditText(QStringLiteral(","));
        rt::DialogScript script;
        script.answerMsgBox(rt::vbOK);
        dlg.txtFileName->setText(file);
        leave(dlg.txtFileName);
        QCOMPARE(transfertest::messages(script).size(), 1);
        QVERIFY2(transfertest::messages(script).first().contains(QLatin1String("UTF-16")),
                 qPrintable(transfertest::messages(script).first()));
        transfertest::pickTable(script, QStringLiteral("qw_wide"));
        // Room for a second refusal, so that it is counted.
        script.answerMsgBox(rt::vbOK);
        dlg.cmdGetTables->click();
        QCOMPARE(dlg.txtTable->text(), QStringLiteral("qw_wide"));
        leave(dlg.txtFileName);
        QVERIFY(!dlg.cmdNext->isEnabled());
        dlg.cmdNext->click();
        QVERIFY(dlg.isVisible());
        QCOMPARE(transfertest::messages(script), QStringList(transfertest::messages(script).first()));

        transfertest::writeFile(file, "a,b\n1,2\n");
        rt::DialogScript again;
        again.answerOpen(file);
        dlg.cmdGetFile->click();
        QCOMPARE(transfertest::messages(again), QStringList());
        QCOMPARE(dlg.mfg->TextMatrix(2, 2), QStringLiteral("2"));
        QVERIFY(dlg.cmdNext->isEnabled());
    }

    // The status window's own label carries the import's texts, not the
    // label of its clip.
    void statusWindowText()
    {
        transfer::RegisterWindows([](QWidget *parent) { return new frmAni(parent); });
        std::unique_ptr<QWidget> status(
            transfer::MakeStatusWindow(nullptr, QStringLiteral("Import Flat File"), QStringLiteral("Importing Data...")));
        auto *label = status->findChild<QLabel *>(QStringLiteral("lblText"));
        QVERIFY(label);
        QCOMPARE(status->windowTitle(), QStringLiteral("Import Flat File"));
        QCOMPARE(label->text(), QStringLiteral("Importing Data..."));
        transfer::SetStatusText(status.get(), QStringLiteral("Canceling..."));
        QCOMPARE(label->text(), QStringLiteral("Canceling..."));
        transfer::RegisterWindows({});
    }

    // After the recordset server died, the dialog's next command opens the
    // connection again, as the notice of the loss promised: the table pick,
    // and OK.
    void nextCommandReopensALostConnection_data() { qwtest::addSwitchRows("pickFirst", "OK", "table pick"); }
    void nextCommandReopensALostConnection()
    {
        QFETCH(bool, pickFirst);
        const QString cs = qwtest::sqliteConnectionString(db(QStringLiteral("lost.db")));
        QFile::remove(db(QStringLiteral("lost.db")));
        QVERIFY(modMain::OpenConnection(cs));
        transfertest::exec(*modMain::gConn, {QStringLiteral("CREATE TABLE qw_lost (id INTEGER)"),
                                             QStringLiteral("CREATE TABLE qw_found (id INTEGER)")});
        frmImportFlatFile dlg;
        prepare(dlg, transfertest::writeFile(db(QStringLiteral("lost.csv")), "id\n1\n2\n"), QStringLiteral("qw_lost"));
        rt::DialogScript script;
        script.answerMsgBox(rt::vbOK);
        const qint64 server = ipc::ServerLink::instance().serverProcessId();
        QVERIFY(server > 0);
        QCOMPARE(::kill(pid_t(server), SIGKILL), 0);
        QVERIFY(QTest::qWaitFor([&] { return script.prompts().size() == 1; }, 10000));
        QVERIFY(messages(script).value(0).contains(QStringLiteral("connection to the database was lost")));
        const QString table = pickFirst ? QStringLiteral("qw_found") : QStringLiteral("qw_lost");
        if (pickFirst) {
            transfertest::pickTable(script, table);
            dlg.cmdGetTables->click();
            QCOMPARE(dlg.txtTable->text(), table);
        }
        script.answerMsgBox(rt::vbOK);
        dlg.cmdNext->click();
        QCOMPARE(messages(script).value(1), QStringLiteral("Import complete. 2 records written, 0 rejected, 0 values left out."));
        QCOMPARE(rowsOf(*modMain::gConn, QStringLiteral("SELECT id FROM %1 ORDER BY id").arg(table)),
                 (QStringList{"1", "2"}));
    }

    // A commit the server refuses (a deferred constraint) is a failure, not a completion.
    void refusedCommit()
    {
        QW_REQUIRE_POSTGRES();
        transfertest::openGlobal(qwtest::postgresConnectionString(), kSchema);
        transfertest::exec(*modMain::gConn,
                           {QStringLiteral("CREATE TABLE qw_parent (id INTEGER PRIMARY KEY)"),
                            QStringLiteral("CREATE TABLE qw_child (id INTEGER, parent INTEGER REFERENCES qw_parent(id) "
                                           "DEFERRABLE INITIALLY DEFERRED)")});
        frmImportFlatFile dlg;
        prepare(dlg, transfertest::writeFile(db(QStringLiteral("child.csv")), "id,parent\n1,99\n"),
                QStringLiteral("qw_child"));
        rt::DialogScript script;
        script.answerMsgBox(rt::vbOK);
        dlg.cmdNext->click();
        QVERIFY2(messages(script).value(0).startsWith(QStringLiteral("The changes could not be committed")),
                 qPrintable(messages(script).value(0)));
        QCOMPARE(rowsOf(*modMain::gConn, QStringLiteral("SELECT id FROM qw_child")), QStringList{});
        QVERIFY(dlg.isVisible());
    }
};

QW_SERVER_TEST_MAIN(TestImportFlatFile)
#include "tst_import_flat_file.moc"
