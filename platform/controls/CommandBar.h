#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "platform/controls/ImageList.h"
class QAction;
class QToolBar;

namespace ctl {

class CommandBar;

// One button of the command bar. It belongs to the bar's button collection
// and may stand on any of its tool bars.
class CommandBarButton : public QObject {
    Q_OBJECT
public:
    enum Style { Plain = 0, Separator = 1, Check = 4 };

    CommandBarButton(CommandBar *bar, const QString &key, int icon, const QString &caption, int style,
                     const QString &toolTip);

    QString Key() const { return m_key; }
    int IconIndex() const { return m_icon; }
    void SetIconIndex(int index);
    QString Caption() const { return m_caption; }
    int Style() const { return m_style; }
    QString ToolTip() const { return m_toolTip; }
    // Which window the button serves (0: none).
    int ItemData() const { return m_itemData; }
    void SetItemData(int value) { m_itemData = value; }
    // A locked button shows but cannot be clicked.
    bool Locked() const { return m_locked; }
    void SetLocked(bool locked);
    bool Checked() const { return m_checked; }
    void SetChecked(bool checked);

    // The action that shows the button; made on first use.
    QAction *Action();

private:
    CommandBar *m_bar;
    QString m_key;
    int m_icon;
    QString m_caption;
    int m_style;
    QString m_toolTip;
    int m_itemData = 0;
    bool m_locked = false;
    bool m_checked = false;
    QPointer<QAction> m_action;
};

// A named list of buttons.
class CommandBarToolBar {
public:
    explicit CommandBarToolBar(QString name, QString caption) : m_name(std::move(name)), m_caption(std::move(caption)) {}
    QString Name() const { return m_name; }
    QString Caption() const { return m_caption; }
    const QList<CommandBarButton *> &Buttons() const { return m_buttons; }
    void Add(CommandBarButton *button) { m_buttons.append(button); }

private:
    QString m_name;
    QString m_caption;
    QList<CommandBarButton *> m_buttons;
};

// The tool bar strip at the top of a window: named tool bars of buttons, one
// of them shown. A click on any button comes out as ButtonClick.
class CommandBar : public QWidget {
    Q_OBJECT
public:
    explicit CommandBar(QWidget *parent = nullptr);
    ~CommandBar() override;

    void SetImageList(ImageList *icons) { m_icons = icons; }
    ImageList *Images() const { return m_icons; }

    // A new button in the bar's collection (not yet on a tool bar).
    CommandBarButton *AddButton(const QString &key, int icon, const QString &caption, int style,
                                const QString &toolTip);
    CommandBarButton *Button(const QString &key) const;

    CommandBarToolBar *AddToolBar(const QString &name, const QString &caption = {});
    CommandBarToolBar *ToolBar(const QString &name) const;
    // Appends a button to a tool bar (and to the screen when it is the shown one).
    void AppendToToolBar(const QString &name, CommandBarButton *button);
    void SetShownToolBar(const QString &name);
    QString ShownToolBar() const { return m_shown; }

    void SetRedraw(bool on) { setUpdatesEnabled(on); }
    void SetColors(const QColor &back, const QColor &light);

    // The Qt tool bar that shows the buttons.
    QToolBar *Strip() const { return m_strip; }

signals:
    void ButtonClick(CommandBarButton *button);

private:
    void rebuildStrip();

    QPointer<ImageList> m_icons;
    QList<CommandBarButton *> m_buttons;
    QList<CommandBarToolBar *> m_toolBars;
    QString m_shown;
    QToolBar *m_strip;
};

} // namespace ctl
