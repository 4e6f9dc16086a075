#pragma once

#include "frame/FilledWindow.h"
#include "frame/IChildWindow.h"

#include <QString>
#include <QWidget>

class QTreeWidget;
namespace ctl { class ImageList; }

// The structure of the current database as a tree: every table with its
// columns below it. It loads itself from the global connection when it is
// made, stays as it was loaded, and closes when another connection opens.
// The table and column pairs can be saved as comma-separated text.
class frmTree : public FilledWindow, public IChildWindow {
    Q_OBJECT
    Q_INTERFACES(IChildWindow)
public:
    explicit frmTree(QWidget *parent = nullptr);
    ~frmTree() override;

    QTreeWidget *tvTree = nullptr;
    // Picture 0 stands for a table, picture 1 for a column.
    ctl::ImageList *imlPics = nullptr;

    // One line "Table,Field," and then one "table,column," line for each
    // column in the tree's order. Texts are written as they stand.
    void SaveFile(const QString &FileName);

    MenuSettingsPtr MenuSettings() override { return m_menuSettings; }

public slots:
    void mnuSave() override;
    void RefreshForm(const QString &NewConnName) override;

private:
    MenuSettingsPtr m_menuSettings;
};
