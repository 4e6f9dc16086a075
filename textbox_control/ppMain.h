#pragma once

#include "textbox_control/PropertyPage.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace kestrelpad {

// The "Main" property page: seven properties of the text box control, read
// from and written to the first selected control by member name.
class ppMain : public PropertyPage {
    Q_OBJECT
public:
    explicit ppMain(QWidget *parent = nullptr);

    void SelectionChanged() override;
    // Writes the fields in a fixed order; a MaxLength that is not a number
    // raises a run-time error after the fields before it were written.
    void ApplyChanges() override;

    QCheckBox *chkEnabled;
    QCheckBox *chkNumericOnly;
    QCheckBox *chkLocked;
    QCheckBox *chkAllowUserSearch;
    QLabel *lblText;
    QLineEdit *txtText;
    QLabel *lblMaxLength;
    QLineEdit *txtMaxLength;
    QLabel *lblToolTipText;
    QLineEdit *txtToolTipText;
    QLabel *Image1;

private:
    QCheckBox *addCheckBox(const QString &caption, int left, int top);
    QLineEdit *addTextBox(QLabel *&label, const QString &caption, int labelTop, int boxTop);
};

} // namespace kestrelpad
