#pragma once

#include <QFont>
#include <QPixmap>
#include <QPointF>
#include <QRegion>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class Graph;
class QPainter;
namespace ctl { class PropertyBag; }

// What a path-finder surface has drawn, kept as a list of drawing steps in
// the surface's pixels. The surface's Image hands out a shared copy; as a
// mask picture it gives the clickable area: the strokes and pictures, not
// the empty space between them.
class PathFinderImage {
public:
    // One drawing step, kept small: a join overlay holds four of them.
    struct Step {
        enum Kind : quint8 { Line, Point, Ellipse, Text, Picture } kind = Line;
        quint8 style = 0;  // 0 solid
        quint16 width = 1; // pen width in pixels
        long color = 0;    // &HBBGGRR
        // Line ends; the place of a point or a text; the top-left and
        // bottom-right corners of an ellipse's box or a picture's target.
        QPointF a, b;
        struct Extra {
            double startAngle = 0, spanAngle = 360; // arcs, in degrees
            QString text;
            QFont font;
            QPixmap picture;
            // Pictures: the part of the picture drawn (in its pixels), and
            // how it meets what lies below (a QPainter composition mode).
            QRectF source;
            int compositionMode = 0;
        };
        // What only texts, pictures and arcs need.
        std::shared_ptr<const Extra> extra;

        QRectF rect() const { return QRectF(a, b); }
    };

    bool IsEmpty() const { return !m_steps || m_steps->empty(); }
    const std::vector<Step> &Steps() const;
    // The area the steps cover, in the surface's pixels.
    QRegion Region() const;

private:
    friend class ucPathFinder;
    std::shared_ptr<const std::vector<Step>> m_steps;
};

// A drawing surface with a small grid router. The table map lays one over
// its canvas per join and draws the join's elbow line on it (DrawStep); the
// router builds a grid of nodes over the control, links each node to its
// eight neighbours in a weighted graph, finds the shortest route between two
// grid points and draws it.
class ucPathFinder : public QWidget {
    Q_OBJECT
public:
    explicit ucPathFinder(QWidget *parent = nullptr);
    ~ucPathFinder() override;

    double StartOffsetX = 0;
    double StartOffsetY = 0;
    double EndOffsetX = 0;
    double EndOffsetY = 0;
    // Whether a drawn route is extended from the start point to its first
    // node and from its last node to the end point.
    bool UseOffset = false;

    // The router. InitializeMap gives the control one scale unit per grid
    // cell and links every point to its neighbours.
    void InitializeMap(int MapWidth, int MapHeight);
    void SetAllPaths();
    int GetNodeLeft(int N) const;
    int GetNodeTop(int N) const;
    // The node number of grid point x, y (row by row from the top left).
    int NodeAt(int x, int y) const;
    void GetPath(int X1, int Y1, int X2, int Y2);
    void GetPathUsingNodes(int N1, int N2);
    void DeletePoint(int x, int y);
    void DeleteNode(int Node);
    void DisplayGrid(bool ShowNodeNumbers = false);
    Graph *graph() const { return G; }

    // The three-segment line (horizontal, vertical, horizontal) between the
    // offset points; the vertical leg sits midway, or at the start when the
    // end lies less than 500 units to the right.
    void DrawStep(long Color = 0);
    // The same figure across the whole surface.
    void DrawOneLargeStep(long Color = 0);

    // The drawing surface, in scale units and &HBBGGRR colours.
    long BackColor() const { return m_backColor; }
    void setBackColor(long value);
    long ForeColor() const { return m_foreColor; }
    void setForeColor(long value);
    bool Enabled() const { return isEnabled(); }
    void setEnabledState(bool value);
    QFont Font() const { return font(); }
    void setFontObject(const QFont &value);
    int BackStyle() const { return m_backStyle; }
    void setBackStyle(int value);
    int BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(int value);
    void Refresh();
    double ScaleHeight() const { return m_scaleHeight; }
    void setScaleHeight(double value);
    double ScaleWidth() const { return m_scaleWidth; }
    void setScaleWidth(double value);
    double TextWidth(const QString &str) const;
    double TextHeight(const QString &str) const;
    // A circle, arc or ellipse; angles in radians as the runtime takes them,
    // aspect the height over the width.
    void Circle_(double x, double y, double Radius, long Color = -1, double StartPos = 0, double EndPos = 0,
                 double Aspect = 1);
    void Cls();
    long FillColor() const { return m_fillColor; }
    void setFillColor(long value);
    int FillStyle() const { return m_fillStyle; }
    void setFillStyle(int value);
    long MaskColor() const { return m_maskColor; }
    void setMaskColor(long value);
    PathFinderImage MaskPicture() const { return m_maskPicture; }
    void setMaskPicture(const PathFinderImage &value);
    // The pointer over the surface, by the usual pointer numbers (0 the
    // default, 1 arrow, 2 cross, 3 I-beam, 5 and 15 size all, 6 to 9 the
    // sizing arrows, 10 up arrow, 11 hourglass, 12 no drop, 13 arrow and
    // hourglass, 14 arrow and question mark); 99 (own icon) shows the
    // default, as the kept mouse icon is never applied.
    int MousePointer() const { return m_mousePointer; }
    void setMousePointer(int value);
    // Raster operations of PaintPicture's Opcode.
    static constexpr long vbSrcCopy = 0xCC0020;
    static constexpr long vbSrcPaint = 0xEE0086;
    static constexpr long vbSrcAnd = 0x8800C6;
    static constexpr long vbSrcInvert = 0x660046;
    static constexpr long vbSrcErase = 0x440328;
    static constexpr long vbNotSrcCopy = 0x330008;
    static constexpr long vbNotSrcErase = 0x1100A6;
    static constexpr long vbMergePaint = 0xBB0226;
    static constexpr long vbDstInvert = 0x550009;
    // Paints the part X2, Y2, Width2 x Height2 of a picture (all of it by
    // default) at X1, Y1, stretched to Width1 x Height1 (its own size by
    // default), combined with what lies below by Opcode. All in the
    // surface's scale units; a negative value stands for one not given.
    void PaintPicture(const QPixmap &Picture, double X1, double Y1, double Width1 = -1, double Height1 = -1,
                      double X2 = -1, double Y2 = -1, double Width2 = -1, double Height2 = -1,
                      long Opcode = vbSrcCopy);
    // Draws a picture step on a painter, as the surface and its mask do.
    static void DrawPictureStep(QPainter &p, const PathFinderImage::Step &step);
    QPixmap Picture() const { return m_picture; }
    void setPicture(const QPixmap &value);
    int DrawStyle() const { return m_drawStyle; }
    void setDrawStyle(int value);
    int DrawWidth() const { return m_drawWidth; }
    void setDrawWidth(int value);
    // A straight line; flags has no effect.
    void Line(int flags, double X1, double Y1, double X2, double Y2, long Color);
    // What has been drawn since the last Cls.
    PathFinderImage Image() const;
    QPixmap MouseIcon() const { return m_mouseIcon; }
    void setMouseIcon(const QPixmap &value) { m_mouseIcon = value; }

    // For an owner that keeps many surfaces, one call per released button
    // (with the button) and per double-click (button 0, after the
    // DblClick event), without a connection per surface.
    std::function<void(int Button, bool DoubleClick)> OwnerHook;
    // When set, a route drawn on the surface becomes its mask picture, so
    // that a transparent surface takes clicks on the route.
    bool MaskFollowsRoute = false;

    // Paints the surface as its own repaint does, in its pixels, on another
    // widget's painter. An owner of many surfaces switches their updates off
    // and paints them all on one widget of its own: a widget repainted per
    // surface costs a thousand repaints where one would do, while the
    // surfaces still take the mouse where their masks allow.
    void PaintOn(QPainter &p) const;

    // A scale point in the surface's pixels, and back.
    QPointF toPixels(double x, double y) const;
    QPointF toScale(const QPointF &pixels) const;

    // Design-time state in the host's property bag; a value equal to its
    // default is not stored.
    void InitProperties();
    void ReadProperties(const ctl::PropertyBag &bag);
    void WriteProperties(ctl::PropertyBag &bag) const;

signals:
    void Click();
    void DblClick();
    void KeyDown(int KeyCode, int Shift);
    void KeyPress(int KeyAscii);
    void KeyUp(int KeyCode, int Shift);
    void MouseDown(int Button, int Shift, double x, double y);
    void MouseMove(int Button, int Shift, double x, double y);
    void MouseUp(int Button, int Shift, double x, double y);
    void Paint();
    void PathCalculated(const QString &Path, double Weight);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void G_PathCalculated(const QString &Path_String, double Path_Weight);
    void addStep(PathFinderImage::Step step);
    std::vector<PathFinderImage::Step> &steps();
    void updateMask();
    void checkGrid(int x, int y) const;

    int MapWidth = 0;
    int MapHeight = 0;
    Graph *G = nullptr;

    long m_backColor;
    long m_foreColor;
    int m_backStyle = 1;
    int m_borderStyle = 0;
    double m_scaleWidth;
    double m_scaleHeight;
    long m_fillColor = 0;
    int m_fillStyle = 1;
    long m_maskColor;
    PathFinderImage m_maskPicture;
    int m_mousePointer = 0;
    QPixmap m_picture;
    int m_drawStyle = 0;
    int m_drawWidth = 1;
    QPixmap m_mouseIcon;
    bool m_pressed = false;

    // Copy on write: an Image handed out keeps what was drawn then.
    std::shared_ptr<std::vector<PathFinderImage::Step>> m_steps;
};
