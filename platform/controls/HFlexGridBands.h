#pragma once

#include "platform/controls/HFlexGridModel.h"

#include <QVector>
#include <memory>
#include <vector>

namespace ctl {

// The bands of a shaped source laid out as the grid's rows: after each row
// of band 0, for each of its chapters, that band's header row (when the band
// shows one) and the chapter's rows, each level deeper being the next band.
// Band b's cells start b's indent columns to the right. The layout is kept
// as a row directory, rebuilt when the bands' headers or indents change,
// so that text, selection, sizing, export and find read flat rows.
class HFlexGridBands : public HFlexGridSource {
public:
    struct BandLayout {
        bool columnHeaders = false;
        int indent = 0;
    };

    explicit HFlexGridBands(std::shared_ptr<HFlexGridSource> root);

    // The number of bands the data has (levels that hold rows, at least
    // one below the top when the top has chapters).
    int bandCount() const { return m_bandCount; }
    // Lays the rows out again for the given band settings.
    void setLayout(const QVector<BandLayout> &layout);

    // The band of a row and whether it is that band's header row.
    int rowBandOf(qint64 row) const { return m_rows[size_t(row)].band; }
    bool isHeaderRow(qint64 row) const { return m_rows[size_t(row)].header; }

    int columnCount() const override { return m_columns; }
    QString columnName(int column) const override;
    qint64 rowCount() const override { return qint64(m_rows.size()); }
    QString text(qint64 row, int column) const override;
    QVariant value(qint64 row, int column) const override;
    bool hasBands() const override { return true; }
    bool leadsRows(qint64 row) const override;

private:
    struct Entry {
        int band;
        bool header;
        int source; // index into m_sources
        qint64 row;
    };

    void collectDepth(const HFlexGridSource &source, int band);
    void layOut(int band, int sourceIndex);
    int indentOf(int band) const;

    std::shared_ptr<HFlexGridSource> m_root;
    // Every source shown, so that chapters live as long as the layout.
    std::vector<std::shared_ptr<HFlexGridSource>> m_sources;
    std::vector<Entry> m_rows;
    QVector<BandLayout> m_layout;
    QVector<int> m_bandColumns;
    int m_bandCount = 1;
    int m_columns = 0;
};

} // namespace ctl
