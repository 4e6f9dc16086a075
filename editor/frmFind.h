#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

// The program's find and replace dialog. It only collects the request and
// remembers the recent search and replacement texts (eleven of each), its
// options and its position in the settings store; the window that opens it
// does the searching and reads the public fields after Show returns.
class frmFind : public QDialog {
    Q_OBJECT
public:
    explicit frmFind(QWidget *parent = nullptr);

    bool Canceled = true;
    bool ExactMatch = false;
    bool CaseSensitive = false;
    QString Criteria;
    QString strOption;
    QString strReplace;
    bool blnReplace = false;
    bool blnReplaceAll = false;

    // Loads the dialog (Canceled set, lists and options restored, replacing
    // switched off, position restored). Show loads and shows it modally.
    void Form_Load();
    void Show();
    void EnableReplace(bool Value);

    QComboBox *cmbCri;
    QComboBox *cmbReplace;
    QComboBox *cmbOpt;
    QCheckBox *chkExact;
    QCheckBox *chkCase;
    QPushButton *cmdFind;
    QPushButton *cmdReplace;
    QPushButton *cmdReplaceAll;
    QPushButton *cmdCancel;
    QLabel *lblRemark[3];

    // How many recent texts each list keeps in the settings store.
    static constexpr int kRememberedEntries = 11;

protected:
    void done(int result) override;

private:
    // Places the controls so that every caption shows whole in the current font.
    void FitCaptions();
    // The steps of FitCaptions.
    struct Columns {
        int buttonLeft = 0;
        int buttonWidth = 0;
    };
    Columns fitColumns();
    int placeLeftRows();
    int placeButtons(const Columns &columns);
    void LoadFindSettings();
    void SaveFindSettings();
    void choose(bool replace, bool replaceAll);
    static void moveToTop(QComboBox *list, const QString &text);
};
