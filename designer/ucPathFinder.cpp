#include "designer/ucPathFinder.h"

#include "designer/Graph.h"
#include "platform/runtime/Error.h"

// The router: a grid of (MapWidth + 1) x (MapHeight + 1) points, numbered
// row by row, each linked to its orthogonal neighbours with weight 1 and its
// diagonal neighbours with the square root of 2.

namespace {
constexpr double kDiagonal = 1.4142135623731;
constexpr long kObjectNotSet = 91;
// The most grid points a map may have. Each point keeps up to eight edges,
// about 170 bytes: a million points come to some 170 MB, far more than a
// surface of any screen's size needs, while a larger grid runs the program
// out of memory (and past about 46000 x 46000 the node numbers past the
// range of a 32-bit integer).
constexpr qint64 kMaxMapPoints = 1'000'000;
} // namespace

ucPathFinder::~ucPathFinder() = default;

int ucPathFinder::NodeAt(int x, int y) const
{
    return y * (MapWidth + 1) + x;
}

void ucPathFinder::checkGrid(int x, int y) const
{
    if (!G)
        throw rt::Error(kObjectNotSet, QStringLiteral("The path finder has no grid"), QStringLiteral("ucPathFinder"));
    // Checked here: outside the grid a node number would wrap into the next
    // row instead of failing.
    if (x < 0 || y < 0 || x > MapWidth || y > MapHeight)
        throw rt::Error(rt::ErrorNumber::SubscriptOutOfRange,
                        QStringLiteral("Subscript out of range (grid point %1, %2)").arg(x).arg(y),
                        QStringLiteral("ucPathFinder"));
}

void ucPathFinder::InitializeMap(int MapWidth, int MapHeight)
{
    // Any failure ends the set-up silently with what was done so far.
    try {
        delete G;
        G = new Graph(this);
        connect(G, &Graph::PathCalculated, this, &ucPathFinder::G_PathCalculated);
        if (MapWidth < 0 || MapHeight < 0)
            return;
        const qint64 points = (qint64(MapWidth) + 1) * (qint64(MapHeight) + 1);
        if (points > kMaxMapPoints)
            return;
        G->Resize_Graph(int(points));
        this->MapWidth = MapWidth;
        this->MapHeight = MapHeight;
        setScaleWidth(MapWidth);
        setScaleHeight(MapHeight);
        SetAllPaths();
    } catch (const rt::Error &) {
    }
}

void ucPathFinder::SetAllPaths()
{
    if (!G)
        return;
    const int w = MapWidth, h = MapHeight;
    for (int y = 0; y <= h; ++y) {
        for (int x = 0; x <= w; ++x) {
            const bool right = x + 1 <= w, down = y + 1 <= h;
            if (down)
                G->Set_Edge_Weigth(NodeAt(x, y), NodeAt(x, y + 1), 1);
            if (right && down)
                G->Set_Edge_Weigth(NodeAt(x, y), NodeAt(x + 1, y + 1), kDiagonal);
            if (right)
                G->Set_Edge_Weigth(NodeAt(x, y), NodeAt(x + 1, y), 1);
            if (right && down)
                G->Set_Edge_Weigth(NodeAt(x + 1, y), NodeAt(x, y + 1), kDiagonal);
            if (down)
                G->Set_Edge_Weigth(NodeAt(x, y + 1), NodeAt(x, y), 1);
            if (right && down)
                G->Set_Edge_Weigth(NodeAt(x + 1, y + 1), NodeAt(x, y), kDiagonal);
            if (right)
                G->Set_Edge_Weigth(NodeAt(x + 1, y), NodeAt(x, y), 1);
            if (right && down)
                G->Set_Edge_Weigth(NodeAt(x, y + 1), NodeAt(x + 1, y), kDiagonal);
        }
    }
}

int ucPathFinder::GetNodeLeft(int N) const
{
    return N % (MapWidth + 1);
}

int ucPathFinder::GetNodeTop(int N) const
{
    return N / (MapWidth + 1);
}

void ucPathFinder::GetPath(int X1, int Y1, int X2, int Y2)
{
    checkGrid(X1, Y1);
    checkGrid(X2, Y2);
    G->Find_Shortest_Path(NodeAt(X1, Y1), NodeAt(X2, Y2));
}

void ucPathFinder::GetPathUsingNodes(int N1, int N2)
{
    if (!G)
        checkGrid(0, 0);
    G->Find_Shortest_Path(N1, N2);
}

void ucPathFinder::DeletePoint(int x, int y)
{
    checkGrid(x, y);
    G->DeleteNode(NodeAt(x, y));
}

void ucPathFinder::DeleteNode(int Node)
{
    if (!G)
        checkGrid(0, 0);
    G->DeleteNode(Node);
}

void ucPathFinder::DisplayGrid(bool ShowNodeNumbers)
{
    for (int x = 0; x <= MapWidth; ++x) {
        for (int y = 0; y <= MapHeight; ++y) {
            PathFinderImage::Step point;
            point.kind = PathFinderImage::Step::Point;
            point.a = toPixels(x, y);
            point.color = m_foreColor;
            point.width = m_drawWidth;
            addStep(point);
            if (!ShowNodeNumbers)
                continue;
            PathFinderImage::Step text;
            text.kind = PathFinderImage::Step::Text;
            text.a = toPixels(x == MapWidth ? x - 0.2 : x, y == MapHeight ? y - 0.2 : y);
            auto extra = std::make_shared<PathFinderImage::Step::Extra>();
            extra->text = QString::number(NodeAt(x, y));
            extra->font = font();
            text.extra = extra;
            text.color = m_foreColor;
            addStep(text);
        }
    }
}

void ucPathFinder::G_PathCalculated(const QString &Path_String, double Path_Weight)
{
    const QStringList parts = Path_String.isEmpty() ? QStringList() : Path_String.split(QLatin1Char('\\'));
    for (int i = 0; i + 1 < parts.size(); ++i) {
        const int a = parts[i].toInt(), b = parts[i + 1].toInt();
        if (UseOffset && i == 0)
            Line(0, StartOffsetX, StartOffsetY, GetNodeLeft(a), GetNodeTop(a), 0);
        Line(0, GetNodeLeft(a), GetNodeTop(a), GetNodeLeft(b), GetNodeTop(b), 0);
    }
    if (UseOffset && parts.size() >= 2) {
        const int last = parts.last().toInt();
        Line(0, EndOffsetX, EndOffsetY, GetNodeLeft(last), GetNodeTop(last), 0);
    }
    if (MaskFollowsRoute) {
        setMaskColor(BackColor());
        setMaskPicture(Image());
        setBorderStyle(0);
    }
    emit PathCalculated(Path_String, Path_Weight);
}

void ucPathFinder::DrawStep(long Color)
{
    const double d = EndOffsetX - StartOffsetX;
    const double leg = d < 500 ? StartOffsetX : StartOffsetX + d / 2;
    Line(0, StartOffsetX, StartOffsetY, leg, StartOffsetY, Color);
    Line(0, leg, StartOffsetY, leg, EndOffsetY, Color);
    Line(0, leg, EndOffsetY, EndOffsetX, EndOffsetY, Color);
}

void ucPathFinder::DrawOneLargeStep(long Color)
{
    double w = ScaleWidth() / 2;
    if (w < 500)
        w = 1;
    Line(0, 0, 0, w, 0, Color);
    Line(0, w, 0, w, ScaleHeight(), Color);
    Line(0, w, ScaleHeight(), ScaleWidth(), ScaleHeight(), Color);
}
