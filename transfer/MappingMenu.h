#pragma once

// The right-button menu of a preview grid that maps a grid column to a
// table column: the same for the flat-file import and the table transfer.
// Row 0 of the grid holds the mapping, row 1 the column's name; column 0
// holds the labels.

#include <QObject>
#include <QStringList>
#include <QVector>

class QAction;
class QMenu;
class QWidget;
namespace ctl { class HFlexGrid; }

namespace transfer {

class MappingMenu : public QObject {
    Q_OBJECT
public:
    MappingMenu(QWidget *owner, ctl::HFlexGrid *grid);

    QMenu *mnuPopup;
    QAction *mnuTitle;
    QAction *mnuLine;
    // One item per field, in order; items that a dialog adds to the menu
    // itself stay after them.
    QVector<QAction *> mnuField;

    // Replaces the field items; with unmapItem one more item "[Unmap
    // Column]" (its data "C") ends the list and empties the mapping.
    void SetFields(const QStringList &names, bool unmapItem);
    // Drops every field item but the first, which is left without caption.
    void ClearFields();

    // The grid's MouseDown: the column under the pointer becomes current
    // (not the label column); a right press, once fields are loaded and the
    // current column is not the label column, opens the menu titled for the
    // current column.
    void GridMouseDown(Qt::MouseButton button);

signals:
    // A field item was chosen and its mapping written into row 0.
    void mapped();

private:
    void fieldClicked(QAction *item);

    ctl::HFlexGrid *m_grid;
    QWidget *m_owner;
};

} // namespace transfer
