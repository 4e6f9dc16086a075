#include "designer/ucTableMap.h"

#include "designer/ucPathFinder.h"
#include "frame/modSkin.h"
#include "platform/controls/Colors.h"
#include "platform/controls/KeyCodes.h"
#include "platform/controls/ListView.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/Twips.h"

#include <QCursor>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <cmath>

// The canvas: layout, scroll bars and scrolling, carrying a box with the
// mouse and scrolling by itself near the edges, the two colour looks, the
// pop-up menus and the mouse events the host receives.

namespace {

constexpr double kCanvasWidth = 10335;
constexpr double kCanvasHeight = 3975;
constexpr double kBarThickness = 200;
constexpr int kAutoScrollMs = 100;
// How near an edge of the canvas the pointer scrolls by itself.
constexpr double kAutoScrollMargin = 500;
// Scroll bar values are 16-bit numbers: a larger range cannot be set.
constexpr int kLargestBarValue = 32767;

// One step of scrolling by itself: the bar's small step, shortened so that
// the value lands exactly on the start or the end of the range; the timer
// stops when no step is left. Scrolling towards the start stops at once at
// the start when stopAtStart is set.
void autoScrollStep(QScrollBar *bar, QTimer *timer, bool towardsStart, bool stopAtStart)
{
    int s = bar->singleStep();
    const int value = bar->value();
    if (towardsStart) {
        if (stopAtStart && value == 0) {
            timer->stop();
            return;
        }
        while (value - s < 0 && s != 0)
            --s;
        if (s == 0)
            timer->stop();
        else
            bar->setValue(value - s);
        return;
    }
    if (value == bar->maximum()) {
        timer->stop();
        return;
    }
    while (value + s > bar->maximum() && s != 0)
        --s;
    if (s == 0)
        timer->stop();
    else
        bar->setValue(value + s);
}

// Rounds halves to the even neighbour, as the runtime's whole numbers do.
int roundEven(double value)
{
    return int(std::nearbyint(value));
}

// Near an edge of the canvas (within the margin of 0 or of the extent) the
// timer scrolls towards it, its tag telling which; elsewhere it stops.
void followEdge(double at, double extent, QTimer *timer, QChar &tag, QChar lowTag, QChar highTag)
{
    if (at <= kAutoScrollMargin || at >= extent - kAutoScrollMargin) {
        tag = at <= kAutoScrollMargin ? lowTag : highTag;
        if (!timer->isActive())
            timer->start();
    } else {
        timer->stop();
    }
}

} // namespace

void ucTableMap::buildCanvas()
{
    picTableMap = new QWidget(this);
    picTableMap->setObjectName(QStringLiteral("picTableMap"));
    picTableMap->setAutoFillBackground(true);
    // Moves reach the canvas with no button down: a carried box follows the
    // pointer.
    picTableMap->setMouseTracking(true);
    picTableMap->installEventFilter(this);
    picTableMap->setGeometry(rt::TwipsToPixels(0, 0, kCanvasWidth, kCanvasHeight));
    // First, so that it lies under every box.
    m_joinSurface = createJoinSurface();
    m_joinSurface->setGeometry(picTableMap->rect());

    HScroll1 = new QScrollBar(Qt::Horizontal, this);
    HScroll1->setObjectName(QStringLiteral("HScroll1"));
    VScroll1 = new QScrollBar(Qt::Vertical, this);
    VScroll1->setObjectName(QStringLiteral("VScroll1"));
    for (QScrollBar *bar : {HScroll1, VScroll1}) {
        bar->setRange(0, 0);
        bar->setEnabled(false);
    }
    HScroll1->setGeometry(rt::TwipsToPixels(0, kCanvasHeight - 15, kCanvasWidth, kBarThickness));
    VScroll1->setGeometry(rt::TwipsToPixels(kCanvasWidth - 15, 0, kBarThickness, kCanvasHeight));
    connect(HScroll1, &QScrollBar::valueChanged, this, &ucTableMap::HScroll1_Change);
    connect(VScroll1, &QScrollBar::valueChanged, this, &ucTableMap::VScroll1_Change);

    tmrAutoScrollLR = new QTimer(this);
    tmrAutoScrollTB = new QTimer(this);
    for (QTimer *t : {tmrAutoScrollLR, tmrAutoScrollTB})
        t->setInterval(kAutoScrollMs);
    connect(tmrAutoScrollLR, &QTimer::timeout, this, &ucTableMap::tmrAutoScrollLR_Timer);
    connect(tmrAutoScrollTB, &QTimer::timeout, this, &ucTableMap::tmrAutoScrollTB_Timer);

    ctl::ListView *templ = createBox(0);
    lvTable.at(0).twips = QRectF(kTemplateLeft, kTemplateTop, kBoxWidth, kTemplateHeight);
    applyBoxGeometry(0);
    templ->hide();
    createOverlay(0)->hide();

    resize(rt::TwipsToPixels(QSize(int(kCanvasWidth + kBarThickness), int(kCanvasHeight + kBarThickness))));
}

ctl::ListView *ucTableMap::createBox(int index)
{
    auto *lv = new ctl::ListView(picTableMap);
    lv->setObjectName(QStringLiteral("lvTable%1").arg(index));
    lv->AddColumnHeader(QStringLiteral("Table"), int(kBoxWidth));
    lv->SetOneColumn(true);
    lv->SetCheckboxes(m_checkBoxes);
    lv->SetOLEDragAutomatic(true);
    lv->SetOLEDropManual(true);
    lv->setAttribute(Qt::WA_TransparentForMouseEvents, !m_marksEnabled);
    lvTable[index] = {lv, QRectF(kTemplateLeft, kTemplateTop, kBoxWidth, kTemplateHeight), QString()};
    if (index > 0) {
        // A new box is made from the template, at its place and size.
        lvTable[index].twips = lvTable.count(0) ? lvTable.at(0).twips : lvTable[index].twips;
        lvTable[index].twips.setSize(QSizeF(kBoxWidth, kTemplateHeight));
    }
    applyBoxGeometry(index);
    QPalette p = lv->palette();
    p.setColor(QPalette::Base, ctl::OleColor(m_boxBack));
    p.setColor(QPalette::Text, ctl::OleColor(m_boxFore));
    lv->setPalette(p);
    connectBox(index, lv);
    return lv;
}

void ucTableMap::connectBox(int index, ctl::ListView *lv)
{
    connect(lv, &ctl::ListView::Click, this, [this, lv] {
        CurrentLV = lv;
        emit TableClicked(lv);
    });
    connect(lv, &ctl::ListView::ItemCheck, this, [this, lv](int) {
        CurrentLV = lv;
        emit TableClicked(lv);
    });
    connect(lv, &ctl::ListView::ItemClick, this, [this, lv](int) { CurrentLV = lv; });
    connect(lv, &ctl::ListView::GotFocus, this, [this, lv] {
        CurrentLV = lv;
        lv->raise();
    });
    connect(lv, &ctl::ListView::MouseUp, this,
            [this, index](Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
                lvTable_MouseUp(index, ctl::mouseButtons(button), ctl::shiftMask(shift), x, y);
            });
    connect(lv, &ctl::ListView::MouseMove, this,
            [this, index](Qt::MouseButtons, Qt::KeyboardModifiers, int x, int y) {
                // Only while a box is carried: it follows the pointer.
                if (CarriedTable < 1 || !box(CarriedTable))
                    return;
                const QRectF over = boxRect(index);
                moveBox(CarriedTable, over.left() + x, over.top() + y);
            });
    connect(lv, &ctl::ListView::ColumnClick, this, [this, index](int) { lvTable_ColumnClick(index); });
    connect(lv, &ctl::ListView::OLEStartDrag, this, [this, index] { lvTable_OLEStartDrag(index); });
    connect(lv, &ctl::ListView::OLEDragDrop, this,
            [this, index](const QMimeData *, Qt::DropAction, Qt::MouseButtons, Qt::KeyboardModifiers, int x, int y) {
                lvTable_OLEDragDrop(index, x, y);
            });
}

ucPathFinder *ucTableMap::createOverlay(int index)
{
    auto *pf = new ucPathFinder(picTableMap);
    pf->setBackColor(m_overlayBack);
    pf->setForeColor(m_overlayFore);
    pf->setFillColor(m_overlayFore);
    pf->setBackStyle(0);
    pf->setGeometry(picTableMap->rect());
    pf->setAttribute(Qt::WA_TransparentForMouseEvents, !m_marksEnabled);
    // The join surface paints it; it takes the mouse at the surface's
    // level, above the earlier overlays, so that a click lands where the
    // line is seen.
    pf->setUpdatesEnabled(false);
    pf->stackUnder(m_joinSurface);
    // A new overlay shows nothing until the joins are next drawn.
    pf->hide();
    PF[index] = pf;
    connectOverlay(index, pf);
    return pf;
}

// An overlay's clicks reach the map through its owner hook rather than
// through connections: a map may hold a thousand overlays, and each
// connection costs memory on both sides.
void ucTableMap::connectOverlay(int index, ucPathFinder *pf)
{
    pf->OwnerHook = [this, index](int button, bool doubleClick) {
        if (doubleClick)
            PF_DblClick(index);
        else
            PF_MouseUp(index, button);
    };
    pf->MaskFollowsRoute = true;
}

void ucTableMap::buildMenus()
{
    mnuTable = new QMenu(this);
    mnuTable->setObjectName(QStringLiteral("mnuTable"));
    auto add = [](QMenu *menu, const char *name, const char *caption) {
        QAction *a = menu->addAction(QLatin1String(caption));
        a->setObjectName(QLatin1String(name));
        return a;
    };
    connect(add(mnuTable, "mnuRemoveTable", "Remove"), &QAction::triggered, this, [this] { RemoveCurrentTable(); });
    connect(add(mnuTable, "mnuAddLinked", "Add Linked Tables"), &QAction::triggered, this, [this] { AddLinked(); });
    connect(add(mnuTable, "mnuB2F", "Bring to front"), &QAction::triggered, this, [this] { BringToTop(); });
    connect(add(mnuTable, "mnuS2B", "Send to back"), &QAction::triggered, this, [this] { SendToBottom(); });
    add(mnuTable, "mnuTableProperties", "Properties")->setVisible(false);

    mnuPopup = new QMenu(this);
    mnuPopup->setObjectName(QStringLiteral("mnuPopup"));
    connect(add(mnuPopup, "mnuRemoveJoin", "Remove"), &QAction::triggered, this, [this] { mnuRemoveJoin_Click(); });
    connect(add(mnuPopup, "mnuJoinProperties", "Properties"), &QAction::triggered, this, [this] {
        PF_DblClick(m_popupTag);
        DrawJoins(-1);
    });
}

void ucTableMap::showMenu(QMenu *menu)
{
    rt::PopupMenu(*menu, QCursor::pos());
}

double ucTableMap::canvasWidthTwips() const
{
    return rt::PixelsToTwipsX(picTableMap->width());
}

double ucTableMap::canvasHeightTwips() const
{
    return rt::PixelsToTwipsY(picTableMap->height());
}

void ucTableMap::resizeEvent(QResizeEvent *)
{
    UserControl_Resize();
}

void ucTableMap::UserControl_Resize()
{
    const int W = width(), H = height();
    rt::SkipErrors({
        [&] {
            picTableMap->setGeometry(0, 0, std::max(0, W - VScroll1->width()), std::max(0, H - HScroll1->height()));
        },
        [&] { SizeJoinOverlays(); },
        [&] { DrawJoins(-1); },
        [&] { HScroll1->setGeometry(0, H - HScroll1->height(), std::max(0, W - VScroll1->width()), HScroll1->height()); },
        [&] { VScroll1->setGeometry(W - VScroll1->width(), 0, VScroll1->width(), std::max(0, H - HScroll1->height())); },
        [&] { SetScrollBars(); },
    });
}

void ucTableMap::setScrollBarValue(QScrollBar *bar, int value)
{
    const QSignalBlocker quiet(bar);
    bar->setValue(value);
}

void ucTableMap::SetScrollBars()
{
    const double CW = canvasWidthTwips(), CH = canvasHeightTwips();
    const double SW = CW, SH = CH;
    double maxRight = 0, maxBottom = 0, minLeft = CW, minTop = CH;
    for (const auto &[index, b] : lvTable) {
        maxRight = std::max(maxRight, b.twips.left() + b.twips.width());
        maxBottom = std::max(maxBottom, b.twips.top() + b.twips.height());
        minLeft = std::min(minLeft, b.twips.left());
        minTop = std::min(minTop, b.twips.top());
    }
    auto range = [](double maxEdge, double inner, double minEdge) {
        return roundEven((maxEdge - inner > 0 ? maxEdge - inner : 0) + (minEdge < 0 ? -minEdge : 0));
    };
    const int R = range(maxRight, SW, minLeft);
    const int V = range(maxBottom, SH, minTop);
    auto apply = [this](QScrollBar *bar, int &tag, int r, bool stepAboveNine, double inner) {
        if (r < 1) {
            bar->setEnabled(false);
            tag = 0;
            // The value goes back to 0 with the bar's Tag, or the boxes would
            // jump by the old value when the bar comes back.
            setScrollBarValue(bar, 0);
            return;
        }
        bar->setEnabled(true);
        const int step = roundEven(r / 10.0);
        if (step >= 1 && (!stepAboveNine || r > 9))
            bar->setSingleStep(step);
        if (r <= kLargestBarValue) {
            bar->setMaximum(r);
            bar->setPageStep(std::max(1, std::min(r, int(inner))));
        }
    };
    apply(HScroll1, m_hTag, R, false, SW);
    apply(VScroll1, m_vTag, V, true, SH);
}

void ucTableMap::HScroll1_Change(int value)
{
    const int d = m_hTag - value;
    ScrollTables(d, 0);
    m_hTag = value;
}

void ucTableMap::VScroll1_Change(int value)
{
    const int d = m_vTag - value;
    ScrollTables(0, d);
    m_vTag = value;
}

void ucTableMap::ScrollTables(int dx, int dy)
{
    for (auto &[index, b] : lvTable) {
        b.twips.translate(dx, dy);
        applyBoxGeometry(index);
    }
    rt::SkipErrors({[&] { SizeJoinOverlays(); },
                    [&] {
                        if (carryMarkerEnabled())
                            DrawJoins(-1);
                    }});
}

void ucTableMap::SizeJoinOverlays()
{
    const QRect area = picTableMap->rect();
    m_joinSurface->setGeometry(area);
    for (const auto &[index, pf] : PF)
        if (index >= 1 && pf->geometry() != area)
            pf->setGeometry(area);
}

void ucTableMap::ClearJoinOverlays()
{
    for (const auto &[index, pf] : PF)
        if (index >= 1)
            pf->Cls();
    m_joinSurface->update();
}

// While a box is carried no box or overlay takes the mouse, so that every
// move and click reaches the canvas; the template box's state tells.
void ucTableMap::setCarryMarker(bool enabled)
{
    m_marksEnabled = enabled;
    for (const auto &[index, b] : lvTable)
        b.lv->setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
    for (const auto &[index, pf] : PF)
        pf->setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
}

void ucTableMap::lvTable_ColumnClick(int Index)
{
    ctl::ListView *lv = box(Index);
    if (!lv)
        return;
    CurrentLV = lv;
    picTableMap_MouseUp(0, 0, 0, 0);
    rt::SkipErrors({[&] { ClearJoinOverlays(); },
                    [&] { lv->raise(); },
                    [&] { setCarryMarker(false); },
                    [&] { CarriedTable = Index; },
                    [&] { SetScrollBars(); }});
}

void ucTableMap::lvTable_OLEStartDrag(int Index)
{
    if (ctl::ListView *lv = box(Index))
        CurrentLV = lv;
    DragSourceIndex = Index;
}

void ucTableMap::lvTable_MouseUp(int Index, int Button, int Shift, double x, double y)
{
    ctl::ListView *lv = box(Index);
    if (!lv)
        return;
    CurrentLV = lv;
    m_menuTable = Index;
    if (Button == 2) {
        showMenu(mnuTable);
        return;
    }
    emit MouseUp(Button, Shift, x, y, true);
}

void ucTableMap::PF_MouseUp(int Index, int Button)
{
    m_popupTag = Index;
    if (Button == 2)
        showMenu(mnuPopup);
}

void ucTableMap::picTableMap_MouseMove(int Button, int Shift, double X, double Y)
{
    emit MouseMove(Button, Shift, X, Y);
    if (CarriedTable < 1 || !box(CarriedTable)) {
        tmrAutoScrollLR->stop();
        tmrAutoScrollTB->stop();
        return;
    }
    moveBox(CarriedTable, X + 0.1, Y + 0.1);
    const double SW = canvasWidthTwips(), SH = canvasHeightTwips();
    followEdge(X, SW, tmrAutoScrollLR, m_lrTag, QLatin1Char('L'), QLatin1Char('R'));
    followEdge(Y, SH, tmrAutoScrollTB, m_tbTag, QLatin1Char('T'), QLatin1Char('B'));
}

void ucTableMap::picTableMap_MouseUp(int Button, int Shift, double X, double Y)
{
    emit MouseUp(Button, Shift, X, Y, false);
    rt::SkipErrors({[&] { setCarryMarker(true); },
                    [&] {
                        tmrAutoScrollLR->stop();
                        tmrAutoScrollTB->stop();
                    },
                    [&] { DrawJoins(-1); },
                    [&] { CarriedTable = 0; }});
}

void ucTableMap::tmrAutoScrollLR_Timer()
{
    autoScrollStep(HScroll1, tmrAutoScrollLR, m_lrTag == QLatin1Char('L'), false);
}

void ucTableMap::tmrAutoScrollTB_Timer()
{
    autoScrollStep(VScroll1, tmrAutoScrollTB, m_tbTag == QLatin1Char('T'), true);
}

bool ucTableMap::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseMove ||
                       type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick;
    if (!mouse)
        return QWidget::eventFilter(watched, event);
    auto *me = static_cast<QMouseEvent *>(event);
    if (watched != picTableMap)
        return QWidget::eventFilter(watched, event);
    const double X = rt::PixelsToTwipsX(1) * me->position().x();
    const double Y = rt::PixelsToTwipsY(1) * me->position().y();
    const int shift = ctl::shiftMask(me->modifiers());
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
        emit MouseDown(ctl::mouseButtons(me->button()), shift, X, Y);
    else if (type == QEvent::MouseMove)
        picTableMap_MouseMove(ctl::mouseButtons(me->buttons()), shift, X, Y);
    else
        picTableMap_MouseUp(ctl::mouseButtons(me->button()), shift, X, Y);
    return true;
}

void ucTableMap::applyColours(long boxBack, long boxFore, long canvasBack, long overlayBack, long overlayFore)
{
    m_boxBack = boxBack;
    m_boxFore = boxFore;
    m_overlayBack = overlayBack;
    m_overlayFore = overlayFore;
    for (const auto &[index, b] : lvTable) {
        QPalette p = b.lv->palette();
        p.setColor(QPalette::Base, ctl::OleColor(boxBack));
        p.setColor(QPalette::Text, ctl::OleColor(boxFore));
        b.lv->setPalette(p);
    }
    QPalette canvasPalette = picTableMap->palette();
    canvasPalette.setColor(QPalette::Window, ctl::OleColor(canvasBack));
    picTableMap->setPalette(canvasPalette);
    for (const auto &[index, pf] : PF) {
        pf->setBackColor(overlayBack);
        pf->setForeColor(overlayFore);
        pf->setFillColor(overlayFore);
    }
    m_joinSurface->update();
}

void ucTableMap::MakeGray()
{
    applyColours(ctl::vbWhite, ctl::vbBlack, ctl::vbWhite, ctl::vbWhite, ctl::vbBlack);
}

void ucTableMap::MakeColor()
{
    applyColours(modSkin::SkinPalette(5), modSkin::SkinPalette(6), modSkin::SkinPalette(0), modSkin::SkinPalette(0),
                 modSkin::SkinPalette(4));
}
