#pragma once

#include "designer/JoinList.h"

#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <map>
#include <memory>

class QMenu;
class QAction;
class QScrollBar;
class QTimer;
class ucPathFinder;
namespace ado { class Recordset; }
namespace ctl { class ListView; }

// The table map: database tables shown as boxes (one-column lists of their
// columns) on a canvas, and the joins between their columns drawn as elbow
// lines, each on a transparent overlay of its own that takes the clicks on
// its line, all of them painted on one surface under the boxes. The query
// designer and the diagram window host it.
//
// All positions and sizes are twips; canvas coordinates start at the
// canvas's top-left corner. Boxes and overlays live in arrays indexed from
// 1 (0 is each array's hidden template); a new member takes the highest
// index in use plus one, and a removed one leaves a gap.
//
// The class is split by concern: tables and public operations
// (ucTableMap.cpp), the join list and joins (ucTableMap_Joins.cpp), the
// canvas, carrying, scrolling, colours and menus (ucTableMap_Canvas.cpp) and
// the drawing of joins (ucTableMap_Drawing.cpp).
class ucTableMap : public QWidget {
    Q_OBJECT
public:
    explicit ucTableMap(QWidget *parent = nullptr);
    ~ucTableMap() override;

    // Whether boxes filled from now on start with a "*" item.
    bool AllowAllFields = true;
    // The current box, or none.
    QPointer<ctl::ListView> CurrentLV;

    void BringToTop();
    void SendToBottom();
    // The map is not kept in files: both accept a name and do nothing.
    void SaveState(const QString &strFileName);
    void LoadState(const QString &strFileName);
    void ClearMap();
    void RefreshMap();
    void MakeGray();
    void MakeColor();
    void AllowCheckBoxes(bool Value);
    bool JoinExists(const QString &T1, const QString &F1, const QString &T2, const QString &F2) const;
    void AddAll();
    void AddLinked();
    QString GetJoinStatement(bool UseOracle) const;
    QString GetTableList() const;
    void UnloadTable();
    void SetItemCheck(const QString &GenaricTableName, const QString &FieldName, bool Value);
    // True when the box shown as GenaricTableName lists FieldName as one of
    // its table's columns ("*" is none).
    bool HasColumn(const QString &GenaricTableName, const QString &FieldName) const;
    QString GetRealName(const QString &strTable) const;
    void RemoveCurrentTable();
    ctl::ListView *AddTable(const QString &Table);
    int PopulateTable(ctl::ListView *LV, const QString &TableName);
    int GetFieldIndex(int LVTableIndex, const QString &FieldName) const;
    void AddNewTable();
    int TableCount(const QString &strTableName) const;
    QString GetTableName(const QString &T) const;
    // The canvas's handle: an opaque number that names the canvas while it
    // lives (no native window is made for it).
    qintptr Hwnd() const;

    // What hosts and tests reach besides the interface above.
    QWidget *canvas() const { return picTableMap; }
    QScrollBar *horizontalBar() const { return HScroll1; }
    QScrollBar *verticalBar() const { return VScroll1; }
    QMenu *tableMenu() const { return mnuTable; }
    QMenu *joinMenu() const { return mnuPopup; }
    const JoinList &joins() const { return m_joins; }
    // The box or overlay of an index, or none (gaps and unused indexes).
    ctl::ListView *box(int index) const;
    ucPathFinder *overlay(int index) const;
    int highestBoxIndex() const;
    int highestOverlayIndex() const;
    int indexOfBox(const ctl::ListView *lv) const;
    // The first box, from index 0 up, that holds this table (exact name).
    ctl::ListView *FindTable(const QString &name) const;
    // A box's place on the canvas, in twips.
    QRectF boxRect(int index) const;
    void moveBox(int index, double left, double top);
    int carriedTable() const { return CarriedTable; }
    // The menu table: the box a button was last released over, -1 for none.
    int menuTable() const { return m_menuTable; }
    // The key ("C", "L" or "R") of the picture last painted on an overlay.
    QString overlayPictureKey(int index) const;
    // The join-type pictures, painted at 300 x 300 twips.
    static QPixmap JoinPicture(const QString &key);

signals:
    void TableClicked(ctl::ListView *LV);
    void TableAdded(ctl::ListView *LV);
    void CreateJoin(const QString &Table1, const QString &Field1, const QString &Table2, const QString &Field2,
                    const QString &JoinType);
    void TableRemoved(const QString &TableName, const QString &TableAlias);
    void MouseDown(int Button, int Shift, double x, double y);
    void MouseMove(int Button, int Shift, double x, double y);
    void MouseUp(int Button, int Shift, double x, double y, bool blnTable);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Tests and benchmarks call the handlers below directly, as the boxes,
    // overlays, canvas and timers do, at exact twip positions.
    friend class TableMapDriver;

    // The handlers the boxes, overlays, canvas and timers call.
    void lvTable_ColumnClick(int Index);
    void lvTable_OLEStartDrag(int Index);
    void lvTable_OLEDragDrop(int Index, double x, double y);
    void lvTable_MouseUp(int Index, int Button, int Shift, double x, double y);
    void PF_MouseUp(int Index, int Button);
    void PF_DblClick(int Index);
    void picTableMap_MouseMove(int Button, int Shift, double X, double Y);
    void picTableMap_MouseUp(int Button, int Shift, double X, double Y);
    void tmrAutoScrollLR_Timer();
    void tmrAutoScrollTB_Timer();
    void DrawJoins(int TableIndex);

    // The template box's design place and size; new boxes are made from it.
    static constexpr double kTemplateLeft = 600;
    static constexpr double kTemplateTop = 240;
    static constexpr double kBoxWidth = 2655;
    static constexpr double kTemplateHeight = 2775;

    struct TableBox {
        ctl::ListView *lv = nullptr;
        QRectF twips;
        // The schema the connection found the box's table in; "" when the
        // driver does not say (a database without schemas).
        QString schema;
    };

    // A table name's zero-row probe: its columns, and the schema the
    // connection resolved the name to ("" when the driver does not say).
    struct TableProbe {
        bool read = false; // false when the name cannot be read
        QStringList columns;
        QString schema;
    };

    // Tables (ucTableMap.cpp).
    TableProbe probeTable(const QString &name);
    // Probes the names not probed yet in one call to where the session
    // lives, for the probeTable calls that follow while m_probes is set.
    void probeAhead(const QStringList &names);
    ctl::ListView *createBox(int index);
    void destroyBox(int index);
    void removeBox(int index);
    QString displayName(int index) const;
    void applyBoxGeometry(int index);

    // Joins (ucTableMap_Joins.cpp).
    void CreateJoinList();
    int addJoin(const JoinRecord &record);
    void removeJoin(int overlayIndex);
    void removeJoinsOf(const QString &tableName, int boxIndex);
    bool showsKeyTable(const TableBox &b, const QString &schema, const QString &name) const;
    ctl::ListView *findKeyTable(const QString &schema, const QString &name) const;
    ctl::ListView *addKeyTable(const QString &schema, const QString &text);
    void mnuRemoveJoin_Click();
    static QString GetJoinCondition(const QString &joinType, const QString &left, const QString &right,
                                    bool useOracle);
    QString joinTableReference(const QString &table, const QString &indexText) const;
    QString joinFieldReference(const QString &field, const QString &indexText) const;
    ucPathFinder *createOverlay(int index);
    void destroyOverlay(int index);

    // Drawing (ucTableMap_Drawing.cpp).
    QWidget *createJoinSurface();

    // The canvas (ucTableMap_Canvas.cpp).
    void buildCanvas();
    void buildMenus();
    void connectBox(int index, ctl::ListView *lv);
    void connectOverlay(int index, ucPathFinder *pf);
    void UserControl_Resize();
    void SetScrollBars();
    void ScrollTables(int dx, int dy);
    void SizeJoinOverlays();
    void ClearJoinOverlays();
    void setCarryMarker(bool enabled);
    bool carryMarkerEnabled() const { return m_marksEnabled; }
    void HScroll1_Change(int value);
    void VScroll1_Change(int value);
    void showMenu(QMenu *menu);
    void setScrollBarValue(QScrollBar *bar, int value);
    void applyColours(long boxBack, long boxFore, long canvasBack, long overlayBack, long overlayFore);
    // Where a new box goes: the place wanted when it covers no other box,
    // else the nearest place on the canvas that covers none, else beside
    // the boxes already there.
    QRectF freePlace(const QRectF &wanted, int newBox) const;
    double canvasWidthTwips() const;
    double canvasHeightTwips() const;

    QWidget *picTableMap = nullptr;
    // Where every overlay's drawing is painted, under the boxes; the
    // overlays themselves only take the mouse.
    QWidget *m_joinSurface = nullptr;
    QScrollBar *HScroll1 = nullptr;
    QScrollBar *VScroll1 = nullptr;
    QTimer *tmrAutoScrollLR = nullptr;
    QTimer *tmrAutoScrollTB = nullptr;
    QChar m_lrTag;
    QChar m_tbTag;
    int m_hTag = 0;
    int m_vTag = 0;
    QMenu *mnuTable = nullptr;
    QMenu *mnuPopup = nullptr;
    int m_menuTable = -1;
    int m_popupTag = -1;

    std::map<int, TableBox> lvTable;
    std::map<int, ucPathFinder *> PF;
    std::map<int, QChar> m_pictureKeys;
    JoinList m_joins;
    // While the foreign keys are read into the map, each table name is
    // probed once: the probe that tells its schema also fills its boxes.
    std::map<QString, TableProbe> *m_probes = nullptr;

    int CarriedTable = 0;
    int DragSourceIndex = 0;
    bool m_marksEnabled = true;
    bool m_checkBoxes = true;
    // The current look, so that boxes and overlays made later carry it.
    long m_boxBack = 0, m_boxFore = 0, m_overlayBack = 0, m_overlayFore = 0;
};
