#include "platform/controls/ExplorerBar.h"

#include "platform/controls/ImageList.h"
#include "platform/runtime/Error.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <QVBoxLayout>

namespace ctl {

namespace {
constexpr int kExplorerIconSize = 16;
constexpr int kMargin = 6;
// Room around a line's text, as an item's style sheet gives it.
constexpr int kLinePadding = 2;

// Keys are unique in the bar, as in the runtime's collections.
rt::Error duplicateKey()
{
    return rt::Error(rt::ErrorNumber::KeyAlreadyAssociated,
                     QStringLiteral("This key is already associated with an element of this collection"));
}
} // namespace

ExplorerBarLines::ExplorerBarLines(QWidget *parent)
    : QWidget(parent)
{
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

int ExplorerBarLines::lineHeight() const
{
    if (m_lineHeight == 0) {
        // As high as an item showing text only.
        QStyleOptionToolButton option;
        option.initFrom(this);
        option.toolButtonStyle = Qt::ToolButtonTextOnly;
        option.features = QStyleOptionToolButton::None;
        const QSize text(0, fontMetrics().height() + 2 * kLinePadding);
        m_lineHeight = qMax(text.height(), style()->sizeFromContents(QStyle::CT_ToolButton, &option, text, this).height());
    }
    return m_lineHeight;
}

void ExplorerBarLines::AddLine(const QString &text)
{
    m_lines.append(text);
    m_widest = qMax(m_widest, lineWidth(text));
    // One geometry request per turn of the event loop, however many lines.
    updateGeometry();
    update();
}

int ExplorerBarLines::lineWidth(const QString &line)
{
    if (m_measuredWidth < 0 || line != m_measured) {
        m_measured = line;
        m_measuredWidth = fontMetrics().horizontalAdvance(line);
    }
    return m_measuredWidth;
}

int ExplorerBarLines::LineAt(const QPoint &point) const
{
    if (!rect().contains(point))
        return -1;
    const int line = point.y() / lineHeight();
    return line < m_lines.size() ? line : -1;
}

void ExplorerBarLines::SetColors(const QColor &text, const QColor &hot)
{
    m_text = text;
    m_hotText = hot;
    update();
}

QSize ExplorerBarLines::sizeHint() const
{
    return QSize(m_widest + 2 * kLinePadding, int(m_lines.size()) * lineHeight());
}

void ExplorerBarLines::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const int h = lineHeight();
    const int first = qMax(0, event->rect().top() / h);
    const int last = qMin(int(m_lines.size()) - 1, event->rect().bottom() / h);
    for (int i = first; i <= last; ++i) {
        const QRect row(0, i * h, width(), h);
        const bool hot = i == m_hot;
        if (hot && !m_hotText.isValid()) {
            // Without colours of their own, lines rise under the mouse as
            // the items' buttons do.
            QStyleOptionToolButton option;
            option.initFrom(this);
            option.rect = row;
            option.state |= QStyle::State_MouseOver | QStyle::State_AutoRaise | QStyle::State_Raised;
            style()->drawPrimitive(QStyle::PE_PanelButtonTool, &option, &painter, this);
        }
        QColor colour = hot && m_hotText.isValid() ? m_hotText : m_text;
        if (!colour.isValid())
            colour = palette().color(QPalette::ButtonText);
        painter.setPen(colour);
        painter.drawText(row.adjusted(kLinePadding, 0, -kLinePadding, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         m_lines.at(i));
    }
}

void ExplorerBarLines::setHot(int line)
{
    if (line == m_hot)
        return;
    const int h = lineHeight();
    if (m_hot >= 0)
        update(0, m_hot * h, width(), h);
    m_hot = line;
    if (m_hot >= 0)
        update(0, m_hot * h, width(), h);
}

void ExplorerBarLines::mouseMoveEvent(QMouseEvent *event)
{
    setHot(LineAt(event->position().toPoint()));
    QWidget::mouseMoveEvent(event);
}

void ExplorerBarLines::leaveEvent(QEvent *event)
{
    setHot(-1);
    QWidget::leaveEvent(event);
}

void ExplorerBarLines::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        m_lineHeight = 0;
        m_widest = 0;
        m_measuredWidth = -1;
        for (const QString &line : std::as_const(m_lines))
            m_widest = qMax(m_widest, lineWidth(line));
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

ExplorerBarItem::ExplorerBarItem(ExplorerBarGroup *group, const QString &key)
    : QToolButton(group), m_group(group), m_key(key)
{
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(kExplorerIconSize, kExplorerIconSize));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QToolButton::clicked, this, [this] { emit m_group->Bar()->ItemClick(this); });
    // Reported once the mouse handler has returned: a receiver may remove the
    // item (Delete Connection from the item's own menu) while its menu runs.
    connect(this, &ExplorerBarItem::rightClicked, this, [this] { emit m_group->Bar()->ItemRightClick(this); },
            Qt::QueuedConnection);
}

void ExplorerBarItem::SetIconIndex(int index)
{
    m_iconIndex = index;
    ImageList *icons = m_group->Bar()->Images();
    QIcon icon = icons ? icons->Image(index) : QIcon();
    if (icon.isNull()) {
        // A button without a picture centres its caption: an empty picture
        // keeps it in line with the captions of the items that have one.
        QPixmap blank(kExplorerIconSize, kExplorerIconSize);
        blank.fill(Qt::transparent);
        icon = QIcon(blank);
    }
    setIcon(icon);
}

void ExplorerBarItem::SetColors(const QColor &text, const QColor &hot)
{
    setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; text-align: left; padding: 2px; }"
                                 "QToolButton:hover { color: %2; }")
                      .arg(text.name(), hot.name()));
}

void ExplorerBarItem::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        emit rightClicked();
        return;
    }
    QToolButton::mousePressEvent(event);
}

ExplorerBarGroup::ExplorerBarGroup(ExplorerBar *bar, const QString &key, const QString &title)
    : QFrame(bar), m_bar(bar), m_key(key), m_header(new QWidget(this)), m_titleIcon(new QLabel(m_header)),
      m_title(new QLabel(title, m_header)), m_body(new QWidget(this)), m_bodyLayout(new QVBoxLayout(m_body))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_header->setObjectName(QStringLiteral("title"));
    auto *headerLayout = new QHBoxLayout(m_header);
    headerLayout->setContentsMargins(kMargin, 3, kMargin, 3);
    headerLayout->addWidget(m_titleIcon);
    headerLayout->addWidget(m_title, 1);
    m_titleIcon->hide();
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    layout->addWidget(m_header);
    m_bodyLayout->setContentsMargins(kMargin, 3, kMargin, kMargin);
    m_bodyLayout->setSpacing(0);
    layout->addWidget(m_body);
}

QString ExplorerBarGroup::Title() const
{
    return m_title->text();
}

void ExplorerBarGroup::SetTitleIcon(int index)
{
    ImageList *titles = m_bar->TitleImages();
    const QIcon icon = titles ? titles->Image(index) : QIcon();
    m_titleIcon->setPixmap(icon.pixmap(kExplorerIconSize, kExplorerIconSize));
    m_titleIcon->setVisible(!icon.isNull());
}

void ExplorerBarGroup::SetBackgroundPicture(const QPixmap &picture)
{
    m_picture = picture;
    update();
}

ExplorerBarItem *ExplorerBarGroup::AddItem(const QString &key, const QString &caption, int icon)
{
    if (!key.isEmpty() && m_bar->HasItemKey(key))
        throw duplicateKey();
    auto *item = new ExplorerBarItem(this, key.isEmpty() ? m_bar->NewItemKey() : key);
    item->SetCaption(caption);
    item->SetIconIndex(icon);
    m_items.append(item);
    // Items stand above the group's text lines.
    m_bodyLayout->insertWidget(int(m_items.size()) - 1, item);
    return item;
}

void ExplorerBarGroup::AddLine(const QString &text)
{
    if (!m_lines) {
        m_lines = new ExplorerBarLines(m_body);
        if (m_itemText.isValid())
            m_lines->SetColors(m_itemText, m_itemHot);
        m_bodyLayout->addWidget(m_lines);
    }
    m_lines->AddLine(text);
}

ExplorerBarItem *ExplorerBarGroup::Item(const QString &key) const
{
    for (ExplorerBarItem *item : m_items)
        if (item->Key() == key)
            return item;
    return nullptr;
}

ExplorerBarItem *ExplorerBarGroup::ItemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

void ExplorerBarGroup::RemoveItem(ExplorerBarItem *item)
{
    if (!m_items.removeOne(item))
        return;
    m_bodyLayout->removeWidget(item);
    item->deleteLater();
}

void ExplorerBarGroup::SetColors(const QColor &titleText, const QColor &titleHot, const QColor &frame,
                                 const QColor &titleBack, const QColor &bodyBack)
{
    m_header->setAttribute(Qt::WA_StyledBackground);
    m_header->setStyleSheet(QStringLiteral("QWidget#title { background: %1; border-bottom: 1px solid %2; }"
                                           "QLabel { color: %3; background: transparent; }")
                                .arg(titleBack.name(), frame.name(), titleText.name()));
    setStyleSheet(QStringLiteral("ctl--ExplorerBarGroup { background: %1; border: 1px solid %2; }")
                      .arg(bodyBack.name(), frame.name()));
    m_itemText = titleText;
    m_itemHot = titleHot;
    for (ExplorerBarItem *item : m_items)
        item->SetColors(titleText, titleHot);
    if (m_lines)
        m_lines->SetColors(titleText, titleHot);
}

void ExplorerBarGroup::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.setOpacity(0.35);
    painter.drawPixmap(width() - m_picture.width() - 2, height() - m_picture.height() - 2, m_picture);
}

ExplorerBar::ExplorerBar(QWidget *parent)
    : QScrollArea(parent), m_content(new QWidget), m_layout(new QVBoxLayout(m_content))
{
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    m_layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    m_layout->setSpacing(kMargin * 2);
    m_layout->addStretch(1);
    setWidget(m_content);
}

ExplorerBarGroup *ExplorerBar::AddGroup(const QString &key, const QString &title, int index)
{
    if (Group(key))
        throw duplicateKey();
    auto *group = new ExplorerBarGroup(this, key, title);
    group->setParent(m_content);
    // The layout holds the groups in order, then the stretch below them.
    const int at = index >= 0 && index < m_groups.size() ? index : int(m_groups.size());
    m_groups.insert(at, group);
    m_layout->insertWidget(at, group);
    return group;
}

ExplorerBarGroup *ExplorerBar::Group(const QString &key) const
{
    for (ExplorerBarGroup *group : m_groups)
        if (group->Key() == key)
            return group;
    return nullptr;
}

ExplorerBarGroup *ExplorerBar::GroupAt(int index) const
{
    return index >= 0 && index < m_groups.size() ? m_groups.at(index) : nullptr;
}

void ExplorerBar::RemoveGroup(const QString &key)
{
    ExplorerBarGroup *group = Group(key);
    if (!group)
        return;
    m_groups.removeOne(group);
    m_layout->removeWidget(group);
    group->deleteLater();
}

void ExplorerBar::SetBarColors(const QColor &back, const QColor &gradient)
{
    m_content->setObjectName(QStringLiteral("explorerContent"));
    m_content->setStyleSheet(
        QStringLiteral("QWidget#explorerContent { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2); }")
            .arg(back.name(), gradient.name()));
}

bool ExplorerBar::HasItemKey(const QString &key) const
{
    for (ExplorerBarGroup *group : m_groups)
        if (group->Item(key))
            return true;
    return false;
}

QString ExplorerBar::NewItemKey()
{
    QString key;
    do
        key = QStringLiteral("C:%1").arg(++m_nextKey);
    while (HasItemKey(key));
    return key;
}

} // namespace ctl
