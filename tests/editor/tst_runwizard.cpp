// The editor hands the table selected in its object tree to the query
// designer and takes back the statement it builds: two line breaks, the
// statement selected, two more line breaks (those also after Cancel).

#include "designer/frmSQLWizzard.h"
#include "designer/ucTableMap.h"
#include "editor/frmSQL.h"
#include "platform/ado/Connection.h"
#include "platform/controls/HFlexGrid.h"
#include "platform/controls/ListView.h"
#include "platform/controls/RichTextBox.h"
#include "platform/runtime/DialogScript.h"
#include "platform/runtime/Dialogs.h"
#include "session_state/modMain.h"
#include "tests/support/QwTest.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

class TestRunWizard : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(modMain::OpenConnection(qwtest::sqliteConnectionString(m_dir.filePath(QStringLiteral("r.db")))));
        modMain::gConn->Execute(QStringLiteral("CREATE TABLE items (id INTEGER, label VARCHAR(10))"));
        frmSQLWizzard::RegisterMaker();
    }

    void statement_comes_back_selected()
    {
        frmSQL editor;
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        editor.txtSQL->SetText(QStringLiteral("SELECT 1"));
        editor.tv->clear();
        auto *folder = new QTreeWidgetItem(editor.tv, QStringList{QStringLiteral("Tables")});
        auto *items = new QTreeWidgetItem(folder, QStringList{QStringLiteral("items")});
        editor.tv->setCurrentItem(items);

        rt::DialogScript script;
        script.answerModal([](QDialog &d) {
            auto &w = static_cast<frmSQLWizzard &>(d);
            ctl::ListView *box = w.TableMap->FindTable(QStringLiteral("items"));
            QVERIFY(box);
            box->SetItemChecked(3, true); // "*", id, label
            emit w.TableMap->TableClicked(box);
            QTest::keyClick(w.mfgFields, Qt::Key_F5);
        });
        editor.RunWizard();
        const QString statement = QStringLiteral("Select items.label\r\n From items");
        QCOMPARE(editor.txtSQL->Text(), "SELECT 1\r\n\r\n" + statement + "\r\n\r\n");
        QCOMPARE(editor.txtSQL->SelText(), statement);
        QCOMPARE(editor.focusWidget(), editor.txtSQL);

        // Cancel: no statement, the line breaks all the same; a folder
        // selected hands no table over.
        editor.tv->setCurrentItem(folder);
        script.answerModal([](QDialog &d) {
            auto &w = static_cast<frmSQLWizzard &>(d);
            QCOMPARE(w.TableMap->GetTableList(), QString());
            w.cmdCancel->click();
        });
        const QString before = editor.txtSQL->Text();
        editor.RunWizard();
        QCOMPARE(editor.txtSQL->Text(), before + "\r\n\r\n");
    }
};

QW_TEST_MAIN(TestRunWizard)
#include "tst_runwizard.moc"
