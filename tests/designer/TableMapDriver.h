#pragma once

// Reaches the table map's handlers as its boxes, overlays, canvas and timers
// do, with the exact twip positions a test or benchmark needs.

#include "designer/ucTableMap.h"

class TableMapDriver {
public:
    explicit TableMapDriver(ucTableMap &map) : m_map(map) {}

    void lvTable_ColumnClick(int Index) { m_map.lvTable_ColumnClick(Index); }
    void lvTable_OLEStartDrag(int Index) { m_map.lvTable_OLEStartDrag(Index); }
    void lvTable_OLEDragDrop(int Index, double x, double y) { m_map.lvTable_OLEDragDrop(Index, x, y); }
    void lvTable_MouseUp(int Index, int Button, int Shift, double x, double y)
    {
        m_map.lvTable_MouseUp(Index, Button, Shift, x, y);
    }
    void PF_MouseUp(int Index, int Button) { m_map.PF_MouseUp(Index, Button); }
    void PF_DblClick(int Index) { m_map.PF_DblClick(Index); }
    void picTableMap_MouseMove(int Button, int Shift, double X, double Y)
    {
        m_map.picTableMap_MouseMove(Button, Shift, X, Y);
    }
    void picTableMap_MouseUp(int Button, int Shift, double X, double Y)
    {
        m_map.picTableMap_MouseUp(Button, Shift, X, Y);
    }
    void tmrAutoScrollLR_Timer() { m_map.tmrAutoScrollLR_Timer(); }
    void DrawJoins(int TableIndex) { m_map.DrawJoins(TableIndex); }

private:
    ucTableMap &m_map;
};
