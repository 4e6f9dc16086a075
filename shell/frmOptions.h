#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
namespace ctl {
class ExplorerBar;
class HFlexGrid;
class ImageList;
class RichTextBox;
} // namespace ctl

// A preview of the current skin: one sample of each kind of control the
// program styles, skinned and filled with sample content. It changes and
// stores nothing.
class frmOptions : public QDialog {
    Q_OBJECT
public:
    // The preview's side bar takes its item and title icons from these
    // lists (the main window's); without them it draws its own.
    frmOptions(ctl::ImageList *itemIcons, ctl::ImageList *titleIcons, QWidget *parent = nullptr);

    QGroupBox *fraPreview;
    ctl::ExplorerBar *eb;
    ctl::RichTextBox *rtf;
    QPushButton *Command1;
    QLineEdit *Text1;
    QLabel *Label1;
    ctl::HFlexGrid *MSHFlexGrid1;
    QTreeWidget *tv;

private:
    void buildPreviewBar(ctl::ImageList *itemIcons, ctl::ImageList *titleIcons);
    void rtf_Change();

    // Colouring writes the box's text, which raises Change again.
    bool m_colouring = false;
};
