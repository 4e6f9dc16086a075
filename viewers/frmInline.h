#pragma once

#include "frame/FilledWindow.h"
#include "frame/IChildWindow.h"
#include "platform/ado/Recordset.h"

#include <QWidget>
#include <memory>
#include <optional>

class DataGrid;
namespace ado { class Connection; }

// The inline table editor: an MDI child showing the rows of a table, or of
// the result of a statement, in an editable grid. Edits stay pending in the
// window's own recordset until Save writes them all in one batch; closing
// with unsaved edits asks whether to save, discard or stay. The window keeps
// the connection it opened on until it closes, so its edits can still be
// saved after the program has opened another connection.
class frmInline : public FilledWindow, public IChildWindow {
    Q_OBJECT
    Q_INTERFACES(IChildWindow)
public:
    explicit frmInline(QWidget *parent = nullptr);
    ~frmInline() override;

    DataGrid *dg = nullptr;

    // Opens the table (or, when SQLSource is given, the statement) on the
    // global connection and shows its rows for editing.
    void SetSource(const QString &strTableName, const QString &SQLSource = {});

    // The window's recordset (with its pending edits) and whether anything
    // was edited since the last save.
    const ado::RecordsetPtr &Recordset() const { return m_rs; }
    bool HasChanges() const { return m_changed; }

    MenuSettingsPtr MenuSettings() override { return m_menuSettings; }

public slots:
    void Form_Deactivate() override;
    void RefreshForm(const QString &NewConnName) override;
    void mnuCopy() override;
    void mnuCut() override;
    void mnuPaste() override;
    void mnuSave() override;
    void mnuFind() override;
    void mnuReplace() { mnuFind(); }
    void mnuChart() override;
    // The rows as a columnar report in the report preview.
    void mnuPrint() override;
    bool QueryClose() override;
    void CloseCancelled() override { m_closeAnswer.reset(); }

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    bool SaveChanges();
    // The close question and what it settled: stay, close (nothing left
    // unsaved) or close and discard the pending edits.
    enum class CloseAnswer { Stay, Close, Discard };
    CloseAnswer askClose();
    void discardEdits();
    // The close question of a close on its own; true when the window may close.
    bool Form_QueryUnload();
    void openSource(const QString &source, long options);
    void markChanged() { m_changed = true; }
    void dg_Error(const QString &description);
    // Makes the grid's current cell the given field of the recordset's
    // current record.
    void showCurrentRecord(int field);

    MenuSettingsPtr m_menuSettings;
    std::shared_ptr<ado::Connection> m_conn;
    ado::RecordsetPtr m_rs;
    bool m_changed = false;
    bool m_stop = false;
    // The answer given when the program asked every window before quitting.
    std::optional<CloseAnswer> m_closeAnswer;
};
