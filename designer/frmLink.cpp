#include "designer/frmLink.h"

#include "sql_text/modSQLMaipulation.h"
#include "frame/MdiHost.h"
#include "frame/modSkin.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/Session.h"
#include "platform/controls/HFlexGrid.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Twips.h"
#include "session_state/frmGetSelection.h"
#include "session_state/modMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>

// The window's rows, the connectors between them and the walk from table to
// table; how the foreign keys are read is in the data layer's restricted
// rowsets (one table's keys, not the whole database's).

namespace {

constexpr int kLinkDesignWidthTwips = 9510;
constexpr int kLinkDesignHeightTwips = 5220;
constexpr int kLegendWidthTwips = 1575;
constexpr int kLegendHeightTwips = 975;
constexpr int kLineWidthPixels = 2;

// A legend picture: a 1 x 1 scale holding one symbol.
class LegendSymbol : public QWidget {
public:
    LegendSymbol(bool circle, QWidget *parent) : QWidget(parent), m_circle(circle) {}
    QColor draw, fill, back;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), back);
        p.setPen(QPen(draw, kLineWidthPixels));
        p.setBrush(fill);
        const double w = width(), h = height();
        if (m_circle)
            p.drawEllipse(QPointF(0.5 * w, 0.5 * h), 0.4 * w, 0.4 * h);
        else
            p.drawRect(QRectF(0.1 * w, 0.1 * h, 0.8 * w, 0.8 * h));
    }

private:
    bool m_circle;
};

// Cuts a grid back to its header row.
void cutBack(ctl::HFlexGrid *grid)
{
    grid->SetRows(1);
}

// With rows below the header the first row stays fixed.
void fixHeader(ctl::HFlexGrid *grid)
{
    if (grid->Rows() > 1)
        grid->SetFixedRows(1);
}

// A filter value: the quote inside a name is doubled, so the name is one
// value whatever it holds.
QString filterOn(const char *column, const QString &table)
{
    QString value = table;
    value.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QString::fromLatin1(column) + QStringLiteral(" = '") + value + QLatin1Char('\'');
}

int px(double twips) { return rt::TwipsToPixelsX(twips); }
int py(double twips) { return rt::TwipsToPixelsY(twips); }
double tx(int pixels) { return rt::PixelsToTwipsX(pixels); }
double ty(int pixels) { return rt::PixelsToTwipsY(pixels); }

// The first data row of the middle grid holding this text exactly, or -1.
int middleRow(const ctl::HFlexGrid *mfg, const QString &text)
{
    for (int j = 1; j < mfg->Rows(); ++j)
        if (mfg->TextMatrix(j, 0) == text)
            return j;
    return -1;
}

} // namespace

frmLink::frmLink(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmLink"));
    setWindowTitle(QStringLiteral("Table Relationships"));
    // Windows tagged "1" take part in the refresh after a reconnection.
    setProperty("Tag", QStringLiteral("1"));
    // No document command of the main window applies here.
    m_menuSettings = std::make_shared<clsMenuSettings>();

    auto makeGrid = [this](const char *name, int cols) {
        auto *grid = new ctl::HFlexGrid(this);
        grid->setObjectName(QString::fromLatin1(name));
        grid->SetCols(cols);
        grid->SetRows(1);
        grid->SetFixedRows(1);
        grid->SetFixedCols(0);
        // Table and column names are shown on one line each.
        grid->setItemDelegate(new OneLineNames(grid));
        return grid;
    };
    mfgPK = makeGrid("mfgPK", 3);
    mfg = makeGrid("mfg", 1);
    mfgFK = makeGrid("mfgFK", 3);

    fraLedgend = new QGroupBox(QStringLiteral("Ledgend"), this);
    fraLedgend->setObjectName(QStringLiteral("fraLedgend"));
    QFont bold(QStringLiteral("MS Sans Serif"));
    bold.setPointSizeF(8.25);
    bold.setBold(true);
    fraLedgend->setFont(bold);
    fraLedgend->resize(px(kLegendWidthTwips), py(kLegendHeightTwips));
    picRect = new LegendSymbol(false, fraLedgend);
    picRect->setObjectName(QStringLiteral("picRect"));
    picCircle = new LegendSymbol(true, fraLedgend);
    picCircle->setObjectName(QStringLiteral("picCircle"));
    const char *const labels[] = {"Primary Key", "Foreign Key"};
    QWidget *pictures[] = {picRect, picCircle};
    for (int i = 0; i < 2; ++i) {
        pictures[i]->setGeometry(px(90), py(280 + i * 330), px(255), py(255));
        auto *label = new QLabel(QString::fromLatin1(labels[i]), fraLedgend);
        label->setObjectName(QStringLiteral("lblLedgend%1").arg(i));
        label->setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
        label->setGeometry(px(400), py(280 + i * 330), px(kLegendWidthTwips - 430), py(255));
    }
    resize(sizeHint());

    modSkin::ApplySkin(this);
    SetLinkColors();
    mfgPK->SetTextMatrix(0, 0, QStringLiteral("Primary Table"));
    mfgPK->SetTextMatrix(0, 1, QStringLiteral("Primary Column"));
    mfgFK->SetTextMatrix(0, 0, QStringLiteral("Foreign Table"));
    mfgFK->SetTextMatrix(0, 1, QStringLiteral("Foreign Column"));
    cutBack(mfgPK);
    cutBack(mfg);
    cutBack(mfgFK);

    connect(mfgPK, &ctl::HFlexGrid::Click, this, &frmLink::mfgPK_Click);
    connect(mfgFK, &ctl::HFlexGrid::Click, this, &frmLink::mfgFK_Click);
    // What a grid shows settles after the window's resize (a scroll bar
    // comes or goes, the header takes its height): the side grids' columns
    // follow their viewports, and the connectors are drawn again whenever a
    // grid's rows move.
    for (ctl::HFlexGrid *grid : {mfgPK, mfg, mfgFK}) {
        grid->viewport()->installEventFilter(this);
        grid->horizontalHeader()->installEventFilter(this);
        connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
    }
    layOut();
}

frmLink::~frmLink() = default;

QSize frmLink::sizeHint() const
{
    return {px(kLinkDesignWidthTwips), py(kLinkDesignHeightTwips)};
}

void frmLink::SetLinkColors()
{
    const QColor back = modSkin::SkinColor(0);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, back);
    setPalette(pal);
    QPalette framePal = fraLedgend->palette();
    framePal.setColor(QPalette::Window, back);
    fraLedgend->setPalette(framePal);
    fraLedgend->setAutoFillBackground(true);
    // The middle grid's text colour stands out against its background and,
    // being the skin's, against the window's.
    m_drawColor = mfg->ForeColor();
    m_fillColor = mfg->ForeColor();
    auto *rectSymbol = static_cast<LegendSymbol *>(picRect);
    auto *circleSymbol = static_cast<LegendSymbol *>(picCircle);
    for (LegendSymbol *s : {rectSymbol, circleSymbol}) {
        s->draw = m_drawColor;
        s->fill = m_fillColor;
    }
    circleSymbol->back = back;
    rectSymbol->back = QApplication::palette().color(QPalette::Base);
}

QWidget *frmLink::outerWindow() const
{
    return frame::OuterWindow(const_cast<frmLink *>(this));
}

void frmLink::LoadTable(const QString &strTableName)
{
    const QString t = strTableName;
    ado::Connection &conn = *modMain::gConn;
    // One table's keys each way, read with the table as restriction; the
    // filter keeps only rows naming it exactly.
    // A table of another schema is asked for in that schema.
    const QString defaultSchema = modSQLMaipulation::DefaultSchema(conn);
    modSQLMaipulation::ObjectName named = modSQLMaipulation::SplitObject(t, conn);
    if (named.schema.isEmpty())
        named.schema = defaultSchema;
    const QVariant none;
    const QVariant schema = named.schema.isEmpty() ? none : QVariant(named.schema);
    const ado::RecordsetPtr refers =
        conn.OpenSchema(int(ado::SchemaKind::ForeignKeys), {none, none, none, none, schema, named.name});
    refers->setFilter(filterOn("FK_Table_Name", named.name));
    cutBack(mfgPK);
    auto text = [](const ado::RecordsetPtr &rs, const char *name) {
        return rs->Fields().Item(QLatin1String(name)).Value().toString();
    };
    // A related table as the program names it, so that the walk reaches
    // that table and no namesake of another schema.
    auto related = [&](const ado::RecordsetPtr &rs, const char *schemaColumn, const char *nameColumn) {
        return modSQLMaipulation::ObjectText(text(rs, schemaColumn), text(rs, nameColumn), defaultSchema, conn);
    };
    for (; !refers->Eof(); refers->MoveNext())
        mfgPK->AddItem(related(refers, "PK_Table_Schema", "PK_Table_Name") + QLatin1Char('\t') +
                       text(refers, "PK_Column_Name") + QLatin1Char('\t') + text(refers, "FK_Column_Name"));
    fixHeader(mfgPK);

    const ado::RecordsetPtr referred =
        conn.OpenSchema(int(ado::SchemaKind::ForeignKeys), {none, schema, named.name});
    referred->setFilter(filterOn("PK_Table_Name", named.name));
    cutBack(mfgFK);
    if (!referred->Bof())
        referred->MoveFirst();
    for (; !referred->Eof(); referred->MoveNext())
        mfgFK->AddItem(related(referred, "FK_Table_Schema", "FK_Table_Name") + QLatin1Char('\t') +
                       text(referred, "FK_Column_Name") + QLatin1Char('\t') + text(referred, "PK_Column_Name"));
    fixHeader(mfgFK);

    cutBack(mfg);
    mfg->SetTextMatrix(0, 0, OneLineName(t));
    const ado::RecordsetPtr columns =
        conn.Execute(QStringLiteral("SELECT * FROM ") + modSQLMaipulation::QuoteObject(t, conn) + QStringLiteral(" WHERE 1=0"),
                     nullptr, ado::adExecuteNoScan);
    for (int i = 0; i < columns->Fields().Count(); ++i)
        mfg->AddItem(columns->Fields().Item(i).Name());
    fixHeader(mfg);

    QWidget *outer = outerWindow();
    if (!(outer->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) {
        const int m = std::max({15, mfgPK->Rows(), mfg->Rows(), mfgFK->Rows()});
        outer->resize(outer->width(), py(double(mfg->RowHeight(0)) * (m + 5)));
    }
}

void frmLink::RefreshForm(const QString &)
{
    frame::UnloadWindow(this);
}

void frmLink::Form_Activate()
{
    DrawLinks();
}

void frmLink::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void frmLink::layOut()
{
    const double W = tx(width());
    const int H = height();
    const double gridWidth = 0.26667 * W;
    mfgPK->setGeometry(0, 0, px(gridWidth), H);
    mfg->setGeometry(px(0.36667 * W), 0, px(gridWidth), H);
    mfgFK->setGeometry(px(0.73334 * W), 0, px(gridWidth), H);
    for (ctl::HFlexGrid *side : {mfgPK, mfgFK})
        fitSideColumns(side);
    mfg->SetColWidth(0, int(tx(mfgPK->width())));
    const QWidget *outer = outerWindow();
    const int left = int(tx(outer->width())) - kLegendWidthTwips - 200;
    const int top = int(ty(outer->height())) - kLegendHeightTwips - 500;
    fraLedgend->move(px(left), py(top));
    DrawLinks();
}

// Half of what the grid shows each, so that no scroll bar comes for its
// frame; set again whenever what it shows changes.
void frmLink::fitSideColumns(ctl::HFlexGrid *side)
{
    // In whole pixels, beside what the hidden column still takes: a pixel
    // too many together brings the horizontal scroll bar.
    side->SetColWidth(2, 0);
    const int half = int(tx((side->viewport()->width() - side->columnWidth(2)) / 2));
    side->SetColWidth(0, half);
    side->SetColWidth(1, half);
}

bool frmLink::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        for (ctl::HFlexGrid *side : {mfgPK, mfgFK})
            if (watched == side->viewport())
                fitSideColumns(side);
        update();
    }
    return QWidget::eventFilter(watched, event);
}

void frmLink::DrawLinks()
{
    m_shapes.clear();
    m_walk.clear();
    DrawPKLinks();
    DrawFKLinks();
    update();
    picRect->update();
    picCircle->update();
}

void frmLink::DrawPKLinks()
{
    const double pkRight = tx(mfgPK->width());
    const double mfgLeft = tx(mfg->x());
    for (int i = 1; i < mfgPK->Rows(); ++i) {
        const int j = middleRow(mfg, mfgPK->TextMatrix(i, 2));
        if (j < 0)
            continue;
        const double r = mfgPK->RowPos(i), h = mfgPK->RowHeight(i);
        const double R = mfg->RowPos(j), Hj = mfg->RowHeight(j);
        m_shapes.append({Shape::Line, QLineF(pkRight, r + h / 2, mfgLeft, R + Hj / 2), {}});
        m_shapes.append({Shape::Box, {}, QRectF(pkRight, r, h, h)});
        m_shapes.append({Shape::Circle, {}, QRectF(mfgLeft - Hj, R, Hj, Hj)});
    }
}

void frmLink::DrawFKLinks()
{
    const double E = tx(mfg->x()) + tx(mfg->width());
    const double fkLeft = tx(mfgFK->x());
    for (int i = 1; i < mfgFK->Rows(); ++i) {
        const int j = middleRow(mfg, mfgFK->TextMatrix(i, 2));
        if (j < 0)
            continue;
        const double r = mfgFK->RowPos(i), h = mfgFK->RowHeight(i);
        const double R = mfg->RowPos(j), Hj = mfg->RowHeight(j);
        m_shapes.append({Shape::Line, QLineF(E, R + Hj / 2, fkLeft, r + h / 2), {}});
        m_shapes.append({Shape::Box, {}, QRectF(E, R, Hj, Hj)});
        // Centred half a row left of the referring grid, sized by the middle row.
        m_shapes.append({Shape::Circle, {}, QRectF(fkLeft - h / 2 - Hj / 2, r + h / 2 - Hj / 2, Hj, Hj)});
    }
}

// The connectors are found from where the rows are now, on every paint;
// the boxes of a walk stay where they were drawn until the links are drawn again.
void frmLink::paintEvent(QPaintEvent *)
{
    m_shapes.clear();
    DrawPKLinks();
    DrawFKLinks();
    for (const QRectF &box : std::as_const(m_walk))
        m_shapes.append({Shape::Box, {}, box});
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_drawColor, kLineWidthPixels));
    p.setBrush(m_fillColor);
    const auto toPixels = [](const QPointF &t) { return QPointF(t.x() / rt::TwipsPerPixelX(), t.y() / rt::TwipsPerPixelY()); };
    for (const Shape &s : m_shapes) {
        switch (s.kind) {
        case Shape::Line: p.drawLine(toPixels(s.line.p1()), toPixels(s.line.p2())); break;
        case Shape::Box: p.drawRect(QRectF(toPixels(s.rect.topLeft()), toPixels(s.rect.bottomRight()))); break;
        case Shape::Circle: p.drawEllipse(QRectF(toPixels(s.rect.topLeft()), toPixels(s.rect.bottomRight()))); break;
        }
    }
}

void frmLink::mfgPK_Click() { navigate(mfgPK); }
void frmLink::mfgFK_Click() { navigate(mfgFK); }

void frmLink::navigate(ctl::HFlexGrid *grid)
{
    // A click while the box moves would start a second walk inside the first.
    if (m_animating || grid->Row() < 1 || grid->Row() >= grid->Rows())
        return;
    const QString table = grid->TextMatrix(grid->Row(), 0);
    // The walk lets events run: the window may be closed and gone after it.
    if (!AnimateSelection(tx(grid->x()), grid->RowPos(grid->Row()), tx(grid->width()), grid->RowHeight(0), 20,
                          0.001))
        return;
    try {
        LoadTable(table);
    } catch (const rt::Error &) {
        // The window shows what was read before the failure.
    }
    DrawLinks();
}

bool frmLink::AnimateSelection(double X, double Y, double W, double Ht, int Steps, double Delay)
{
    const QPointer<frmLink> alive(this);
    m_animating = true;
    const double targetX = tx(mfg->x()), targetY = tx(mfg->y());
    const double targetW = tx(mfg->width()), targetH = double(mfg->RowHeight(0)) * mfg->Rows();
    const double dx = (targetX - X) / Steps, dy = (targetY - Y) / Steps;
    const double dw = (targetW - W) / Steps, dh = (targetH - Ht) / Steps;
    for (int step = 1; step <= Steps; ++step) {
        X += dx;
        Y += dy;
        W += dw;
        Ht += dh;
        m_walk.append(QRectF(X, Y, W, Ht));
        update();
        // A monotonic clock: the wait ends whatever the time of day does.
        QElapsedTimer waited;
        waited.start();
        do {
            QApplication::processEvents(QEventLoop::AllEvents, 1);
            // Closed and deleted during the wait: nothing of it is touched again.
            if (!alive)
                return false;
        } while (waited.nsecsElapsed() <= qint64(Delay * 1e9));
    }
    m_animating = false;
    return true;
}
