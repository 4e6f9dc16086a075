#pragma once

#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>

class QRubberBand;

// Turns a thin widget (the split object) into a splitter bar: while the
// button is down a thin band follows the cursor inside the container window,
// less its margins; on release the band goes and the split object moves to
// the drop position, from which the owner lays out its panes.
//
// Owner protocol: set SplitObject (and Orientation, Border); on the split
// object's mouse press call SplitterMouseDown; while dragging forward the
// container's mouse moves to SplitterFormMouseMove; on the container's mouse
// release call SplitterFormMouseUp and re-arrange when it returns true.
class cSplitDDC {
public:
    // A rectangle as left, top, right, bottom in screen pixels.
    struct Rect {
        long Left = 0, Top = 0, Right = 0, Bottom = 0;
        bool operator==(const Rect &) const = default;
    };
    enum BorderIndex : long { BorderLeft = 1, BorderTop = 2, BorderRight = 3, BorderBottom = 4 };
    enum OrientationKind : long { Vertical = 1, Horizontal = 2 };
    using Margins = std::array<long, 4>;

    cSplitDDC();
    ~cSplitDDC();

    QWidget *SplitObject() const { return m_splitObject; }
    // Stores the object, takes away its frame and gives it the sizing pointer.
    void SetSplitObject(QWidget *oThis);

    // Margins 1 left, 2 top, 3 right, 4 bottom, in pixels; another index
    // raises rt::Error 9.
    void SetBorder(long eBorderType, long lSize);
    long Border(long eBorderType) const;

    long Orientation() const { return m_orientation; }
    // With a split object set, also sets its pointer and resets the margins
    // (vertical 64, 0, 64, 0; horizontal 0, 64, 0, 64).
    void SetOrientation(long eOrientation);

    // x and y: the mouse position over the split object, in twips.
    void SplitterMouseDown(QWidget *container, long x, long y);
    // x and y are not used: the cursor position is read from the system.
    void SplitterFormMouseMove(long x, long y);
    // True when a drag ended and the split object moved.
    bool SplitterFormMouseUp(long x, long y);

    // Where the last drag ended, in screen pixels, clamped into the drag
    // area less its margins.
    QPoint DropPoint() const { return m_dropPoint; }

    bool Dragging() const { return m_dragging; }
    Rect DragArea() const { return m_dragArea; }
    Rect LastDrawn() const { return m_lastDrawn; }

    // The band for a cursor position inside a drag area.
    static Rect BandFor(long orientation, const Rect &dragArea, const Margins &margins, QPoint cursor);
    // The drag area of a container: its client area on the screen, below
    // the menu bar when the container is a main window.
    static Rect DragAreaOf(const QWidget *container);

    // Where the cursor is read from; the system cursor unless replaced.
    void setCursorSource(std::function<QPoint()> source) { m_cursorPos = std::move(source); }

private:
    bool vertical() const { return m_orientation != Horizontal; }
    void draw(const Rect &rect);
    void erase();

    QPointer<QWidget> m_splitObject;
    Margins m_margins{64, 0, 64, 0};
    long m_orientation = Vertical;
    QPointer<QWidget> m_container;
    bool m_dragging = false;
    Rect m_dragArea;
    Rect m_lastDrawn;
    QPoint m_dropPoint;
    QPointer<QRubberBand> m_band;
    std::function<QPoint()> m_cursorPos;
};
