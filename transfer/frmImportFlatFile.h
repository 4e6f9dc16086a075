#pragma once

#include <QDialog>
#include <QString>
#include <QVariant>
#include <optional>

#include "transfer/FlatFile.h"
#include "transfer/RunControl.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
namespace ctl { class HFlexGrid; }

namespace transfer { class MappingMenu; }

// The modal dialog "Import Flat File": appends the lines of a delimited text
// file to a table of the global connection, inside one transaction, as the
// preview grid maps the file's columns to the table's.
class frmImportFlatFile : public QDialog {
    Q_OBJECT
public:
    explicit frmImportFlatFile(QWidget *parent = nullptr);
    ~frmImportFlatFile() override;

    void AutoSize(ctl::HFlexGrid *MSFGrid);
    static long PixelsToTwipsX(long Pixels);

    QLineEdit *txtFileName;
    QPushButton *cmdGetFile;
    QLineEdit *txtTable;
    QPushButton *cmdGetTables;
    QCheckBox *chkFirstIsData;
    QComboBox *cmbDilimiter;
    QLineEdit *txtErrorCount;
    ctl::HFlexGrid *mfg;
    QPushButton *cmdNext;
    QPushButton *cmdCancel;
    transfer::MappingMenu *mnuPopup;

    // The table's column list ("a, b, c"), the Tag of txtTable.
    QString TableTag;

public slots:
    void cmdGetFile_Click();
    void cmdGetTables_Click();
    void cmdNext_Click();
    void cmbDilimiter_Click(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Escape, the window's close and Cancel: while an import runs, they ask
    // whether to cancel it instead of closing over it.
    void reject() override;

private:
    void LoadPreview();
    void EnableNext();
    void MapByName();
    // Opens the chosen file; a file that cannot be read is told in a message.
    bool openFile(std::optional<transfer::FlatFileReader> &reader);
    // The key of the rows a preview shows: a reload with the same key keeps
    // the grid and the mappings made by hand.
    QString previewKey() const;
    // The preview shows the file, delimiter, first-line option and table
    // as they are set now.
    bool previewIsCurrent() const;
    // The file's first record is still the one the preview showed.
    bool firstRecordAsPreviewed() const;

    // The import: everything it needs lives in its own routine.
    void runImport();

    transfer::RunControl m_run;
    QString m_previewKey;
    QString m_previewTag;
    // The first record as the preview read it, none before a preview.
    std::optional<transfer::Record> m_previewFirst;
    bool m_previewInconsistent = false;
    // A file there that the preview could not read (UTF-16 text, say): it
    // was refused once, and is neither read again nor imported until the
    // name is entered or the file chosen anew.
    QString m_refusedFile;
};
