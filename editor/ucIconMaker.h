#pragma once

#include <QIcon>
#include <QWidget>

class QLabel;
namespace ctl { class ImageList; }

// The pictures of the SQL editor's object tree. Seven plain pictures (column,
// open and closed folder, table, view, procedure, function) and, for every
// key state of a column (none "B", foreign "F", primary "P") and every
// category of its data type ("B", "U", "A", "D", "N"), one picture of the two
// drawn over each other, keyed by the two letters ("PN": a numeric
// primary-key column). The list is built once, when the control is made.
class ucIconMaker : public QWidget {
    Q_OBJECT
public:
    explicit ucIconMaker(QWidget *parent = nullptr);

    // The composed list; set by MakeIcons.
    ctl::ImageList *IL = nullptr;

    int GetCount() const;
    // The picture of a key of the composed list; a key that is not there
    // raises the image list's "Element not found".
    QIcon GetImage(const QString &Key) const;
    // Draws every composed picture into P on a square grid of √n + 1 cells a
    // side (rounded half to even); the top row of cells stays empty.
    void PaintIconMap(QLabel &P) const;
    // Builds the composed list again from the design pictures.
    void MakeIcons();

    // The design pictures (32 x 32) and the composed list (16 x 16).
    ctl::ImageList *imlStatic;
    ctl::ImageList *imlKeys;
    ctl::ImageList *imlDT;
    ctl::ImageList *imlResults;
    // The surface the two pictures of a composition are drawn on.
    QLabel *pic;

    // Side of the composed pictures, in pixels.
    static constexpr int kResultSide = 16;
};
