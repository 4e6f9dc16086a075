#pragma once

#include "designer/QueryDesign.h"
#include "platform/controls/HFlexGrid.h"

// The query designer's field grid as the statement builders read and
// write it.
class DesignGridCells : public querydesign::Cells {
public:
    explicit DesignGridCells(ctl::HFlexGrid &grid) : m_grid(grid) {}
    int Rows() const override { return m_grid.Rows(); }
    int Cols() const override { return m_grid.Cols(); }
    QString Text(int row, int col) const override { return m_grid.TextMatrix(row, col); }
    void SetText(int row, int col, const QString &text) override { m_grid.SetTextMatrix(row, col, text); }

private:
    ctl::HFlexGrid &m_grid;
};
