#pragma once

#include "frame/IChildWindow.h"

#include <QColor>
#include <QLineF>
#include <QRectF>
#include <QVector>
#include <QWidget>

class QGroupBox;
class QLabel;
namespace ctl { class HFlexGrid; }

// The foreign keys of one table in three grids: the tables it refers to on
// the left, its own columns in the middle, the tables that refer to it on
// the right, with connectors drawn from each related row to the column it
// uses. A click on a related table walks over to that table.
class frmLink : public QWidget, public IChildWindow {
    Q_OBJECT
    Q_INTERFACES(IChildWindow)
public:
    explicit frmLink(QWidget *parent = nullptr);
    ~frmLink() override;

    ctl::HFlexGrid *mfgPK = nullptr;
    ctl::HFlexGrid *mfg = nullptr;
    ctl::HFlexGrid *mfgFK = nullptr;
    QGroupBox *fraLedgend = nullptr;
    QWidget *picRect = nullptr;
    QWidget *picCircle = nullptr;

    // What is drawn on the window's background, in twips of its client area.
    struct Shape {
        enum Kind { Line, Box, Circle } kind = Line;
        QLineF line;   // Line
        QRectF rect;   // Box; Circle: its bounding square
    };
    const QVector<Shape> &shapes() const { return m_shapes; }
    QColor drawColor() const { return m_drawColor; }
    QColor fillColor() const { return m_fillColor; }
    bool animating() const { return m_animating; }

    MenuSettingsPtr MenuSettings() override { return m_menuSettings; }
    QSize sizeHint() const override;

    void RefreshForm(const QString &NewConnName) override;
    void LoadTable(const QString &strTableName);
    void Form_Activate() override;
    // A click on a side grid, after the grid took its current row.
    void mfgPK_Click();
    void mfgFK_Click();
    void DrawLinks();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // False when the window was deleted while the walk let events run.
    bool AnimateSelection(double X, double Y, double W, double Ht, int Steps, double Delay);
    void DrawPKLinks();
    void DrawFKLinks();
    void SetLinkColors();
    void navigate(ctl::HFlexGrid *grid);
    void layOut();
    void fitSideColumns(ctl::HFlexGrid *side);
    QWidget *outerWindow() const;

    MenuSettingsPtr m_menuSettings;
    QVector<Shape> m_shapes;
    QVector<QRectF> m_walk; // the boxes drawn by the walk to another table
    QColor m_drawColor;
    QColor m_fillColor;
    bool m_animating = false;
};
