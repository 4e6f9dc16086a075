#include "platform/controls/HFlexGridBands.h"

namespace ctl {

HFlexGridBands::HFlexGridBands(std::shared_ptr<HFlexGridSource> root) : m_root(std::move(root))
{
    m_bandColumns = {m_root->columnCount()};
    collectDepth(*m_root, 0);
    setLayout(QVector<BandLayout>(m_bandCount));
}

// The bands below a level come from its chapters; an empty chapter still
// tells its columns.
void HFlexGridBands::collectDepth(const HFlexGridSource &source, int band)
{
    if (source.chapterCount() == 0 || source.rowCount() == 0)
        return;
    m_bandCount = qMax(m_bandCount, band + 2);
    for (int k = 0; k < source.chapterCount(); ++k) {
        for (qint64 r = 0; r < source.rowCount(); ++r) {
            const std::shared_ptr<HFlexGridSource> child = source.chapter(r, k);
            if (!child)
                continue;
            if (m_bandColumns.size() <= band + 1)
                m_bandColumns.resize(band + 2);
            m_bandColumns[band + 1] = qMax(m_bandColumns[band + 1], child->columnCount());
            if (child->rowCount() > 0 && child->chapterCount() > 0) {
                collectDepth(*child, band + 1);
                break; // one populated chapter shows the depth below
            }
        }
    }
}

int HFlexGridBands::indentOf(int band) const
{
    return band < m_layout.size() ? qMax(0, m_layout[band].indent) : 0;
}

void HFlexGridBands::setLayout(const QVector<BandLayout> &layout)
{
    m_layout = layout;
    m_layout.resize(m_bandCount);
    m_rows.clear();
    m_sources.assign(1, m_root);
    m_columns = 0;
    for (int b = 0; b < m_bandColumns.size(); ++b)
        m_columns = qMax(m_columns, indentOf(b) + m_bandColumns[b]);
    if (m_layout[0].columnHeaders)
        m_rows.push_back({0, true, 0, -1});
    layOut(0, 0);
}

void HFlexGridBands::layOut(int band, int sourceIndex)
{
    const std::shared_ptr<HFlexGridSource> source = m_sources[size_t(sourceIndex)];
    const qint64 rows = source->rowCount();
    const int chapters = source->chapterCount();
    for (qint64 r = 0; r < rows; ++r) {
        m_rows.push_back({band, false, sourceIndex, r});
        for (int k = 0; k < chapters; ++k) {
            std::shared_ptr<HFlexGridSource> child = source->chapter(r, k);
            if (!child || child->rowCount() == 0)
                continue;
            m_sources.push_back(std::move(child));
            const int childIndex = int(m_sources.size()) - 1;
            if (band + 1 < m_layout.size() && m_layout[band + 1].columnHeaders)
                m_rows.push_back({band + 1, true, childIndex, -1});
            layOut(band + 1, childIndex);
        }
    }
}

QString HFlexGridBands::columnName(int column) const
{
    return m_root->columnName(column - indentOf(0));
}

QString HFlexGridBands::text(qint64 row, int column) const
{
    if (row < 0 || row >= qint64(m_rows.size()))
        return {};
    const Entry &e = m_rows[size_t(row)];
    const HFlexGridSource &source = *m_sources[size_t(e.source)];
    const int c = column - indentOf(e.band);
    if (c < 0 || c >= source.columnCount())
        return {};
    return e.header ? source.columnName(c) : source.text(e.row, c);
}

QVariant HFlexGridBands::value(qint64 row, int column) const
{
    if (row < 0 || row >= qint64(m_rows.size()))
        return QString();
    const Entry &e = m_rows[size_t(row)];
    const HFlexGridSource &source = *m_sources[size_t(e.source)];
    const int c = column - indentOf(e.band);
    if (c < 0 || c >= source.columnCount())
        return QString();
    return e.header ? QVariant(source.columnName(c)) : source.value(e.row, c);
}

bool HFlexGridBands::leadsRows(qint64 row) const
{
    const Entry &e = m_rows[size_t(row)];
    return e.band == 0 && !e.header;
}

} // namespace ctl
