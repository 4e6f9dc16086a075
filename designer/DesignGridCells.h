#pragma once

#include "designer/QueryDesign.h"
#include "designer/ucTableMap.h"
#include "platform/controls/HFlexGrid.h"

// The query designer's field grid as the statement builders read and
// write it.
class DesignGridCells : public querydesign::Cells {
public:
    DesignGridCells(ctl::HFlexGrid &grid, const ucTableMap &map) : m_grid(grid), m_map(map) {}
    int Rows() const override { return m_grid.Rows(); }
    int Cols() const override { return m_grid.Cols(); }
    QString Text(int row, int col) const override { return m_grid.TextMatrix(row, col); }
    void SetText(int row, int col, const QString &text) override { m_grid.SetTextMatrix(row, col, text); }
    bool IsColumn(int row) const override
    {
        return m_map.HasColumn(Text(row, querydesign::ColTable), Text(row, querydesign::ColField));
    }

private:
    ctl::HFlexGrid &m_grid;
    const ucTableMap &m_map;
};
