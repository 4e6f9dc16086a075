#pragma once

// The chart control: a table of values, one series per column and one point
// per row, with column and row labels, drawn as the chart type says (the
// published chart-type numbers: 1 bar, 3 line, 5 area, 7 step, 9 combination,
// 14 pie, 16 X-Y; the 3D numbers 0, 2, 4, 6, 8 draw their 2D form). A title
// above, an optional legend, and a footnote under the plot that belongs to
// the control, so a picture of it shows the footnote too.
//
// Rows and columns count from 1, as the control's callers do. The drawing
// follows the data on the next pass of the event loop, or at once on Repaint.

#include <QImage>
#include <QStringList>
#include <QVector>
#include <QWidget>

class QLabel;
class QChartView;

namespace ctl {

class Chart : public QWidget {
    Q_OBJECT
public:
    enum ChartTypes : long {
        Bar3D = 0, Bar2D = 1, Line3D = 2, Line2D = 3, Area3D = 4, Area2D = 5, Step3D = 6, Step2D = 7,
        Combination3D = 8, Combination2D = 9, Pie2D = 14, XY2D = 16
    };
    // A category axis shows at most this many labels; past it every k-th.
    static constexpr int kMaxCategoryLabels = 60;

    explicit Chart(QWidget *parent = nullptr);
    ~Chart() override;

    long ChartType() const { return m_type; }
    void SetChartType(long type);

    int ColumnCount() const { return int(m_columnLabels.size()); }
    void SetColumnCount(int count);
    int RowCount() const { return int(m_rowLabels.size()); }
    void SetRowCount(int count);
    // The current column and row, which the label and data members use.
    int Column() const { return m_column; }
    void SetColumn(int column) { m_column = column; }
    int Row() const { return m_row; }
    void SetRow(int row) { m_row = row; }
    QString ColumnLabel() const;
    void SetColumnLabel(const QString &label);
    QString RowLabel() const;
    void SetRowLabel(const QString &label);
    // The value at the current row and column, given as text: its leading
    // number, 0 when it has none.
    double Data() const;
    void SetData(const QString &text);

    bool ShowLegend() const { return m_showLegend; }
    void SetShowLegend(bool show);
    QString TitleText() const { return m_title; }
    void SetTitleText(const QString &text);
    QString FootnoteText() const;
    void SetFootnoteText(const QString &text);

    // Draws the chart from its data now.
    void Repaint();
    // The control as it shows, footnote included.
    QImage Picture();

    // The number of points the drawing holds for a series, for checks of
    // the reduction of long series.
    qsizetype drawnPoints(int column) const;
    // The category labels the axis shows.
    QStringList drawnCategories() const;
    // The angle of the category labels: 0 side by side, -90 upright.
    int drawnLabelsAngle() const;
    // The drawing's series count and the title the drawing shows.
    int drawnSeries() const;
    QString drawnTitle() const;
    bool legendShown() const;

signals:
    void MouseDown(Qt::MouseButton button, const QPoint &globalPos);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void scheduleDraw();
    void draw();
    double &cell(int row, int column);
    int plotWidthPixels() const;

    long m_type = Bar2D;
    QStringList m_columnLabels;
    QStringList m_rowLabels;
    QVector<double> m_data; // row-major, RowCount x ColumnCount
    int m_column = 1;
    int m_row = 1;
    bool m_showLegend = false;
    QString m_title;
    QChartView *m_view;
    QLabel *m_footnote;
    bool m_drawPending = false;
    int m_drawnWidth = 0;
};

} // namespace ctl
