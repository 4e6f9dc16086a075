#include "editor/clsStringHistory.h"

#include <cstring>

namespace {

// The length of a piece copied afresh.
constexpr qsizetype kPieceLength = 4096;

// Whether text holds piece at from; compared as bytes, the C library's
// comparison being the faster one over long runs of equal text.
bool holds(QStringView text, qsizetype from, const QString &piece)
{
    return from >= 0 && piece.size() <= text.size() - from
           && std::memcmp(text.data() + from, piece.constData(), size_t(piece.size()) * sizeof(QChar)) == 0;
}

} // namespace

void clsStringHistory::AddChange(const QString &strBody, long long Position, long long SelLength)
{
    auto entry = std::make_shared<Entry>();
    entry->Format = QString::number(Position);
    entry->Symbol = QString::number(SelLength);

    const QStringView body(strBody);
    const QList<QString> &last = m_lastPieces;
    // The newest snapshot's pieces the text starts with ...
    qsizetype head = 0;
    qsizetype headPieces = 0;
    for (; headPieces < last.size(); ++headPieces) {
        const QString &piece = last.at(headPieces);
        if (!holds(body, head, piece))
            break;
        head += piece.size();
    }
    // ... and those it ends with, not reaching into the first ones.
    qsizetype tail = 0;
    qsizetype tailPieces = 0;
    for (; tailPieces < last.size() - headPieces; ++tailPieces) {
        const QString &piece = last.at(last.size() - 1 - tailPieces);
        if (piece.size() > body.size() - head - tail || !holds(body, body.size() - tail - piece.size(), piece))
            break;
        tail += piece.size();
    }
    QList<QString> &pieces = entry->pieces;
    pieces.reserve(headPieces + tailPieces + (body.size() - head - tail) / kPieceLength + 1);
    pieces.append(last.mid(0, headPieces));
    // What lies between is copied in pieces of about even length.
    const qsizetype middle = body.size() - head - tail;
    const qsizetype count = (middle + kPieceLength - 1) / kPieceLength;
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype from = head + middle * i / count;
        const qsizetype to = head + middle * (i + 1) / count;
        pieces.append(body.sliced(from, to - from).toString());
    }
    pieces.append(last.mid(last.size() - tailPieces));
    m_lastPieces = pieces;

    if (m_index < Places - 1)
        ++m_index;
    else
        ShiftHistory();
    m_places[m_index] = std::move(entry);
    if (m_index < Places - 1)
        ClearHistoryFrom(m_index + 1);
}

std::shared_ptr<clsColorCell> clsStringHistory::record(const Entry &entry)
{
    auto cell = std::make_shared<clsColorCell>();
    qsizetype length = 0;
    for (const QString &piece : entry.pieces)
        length += piece.size();
    cell->Key.reserve(length);
    for (const QString &piece : entry.pieces)
        cell->Key += piece;
    cell->Format = entry.Format;
    cell->Symbol = entry.Symbol;
    return cell;
}

bool clsStringHistory::CanRedo() const
{
    return m_index >= 0 && m_index < Places - 1 && m_places[m_index];
}

std::shared_ptr<clsColorCell> clsStringHistory::GetUndo()
{
    if (m_index < 0)
        return nullptr;
    // The next snapshot starts from the text restored.
    const Entry &entry = *m_places[m_index--];
    m_lastPieces = entry.pieces;
    return record(entry);
}

std::shared_ptr<clsColorCell> clsStringHistory::GetRedo()
{
    if (!CanRedo())
        return nullptr;
    const Entry &entry = *m_places[m_index++];
    m_lastPieces = entry.pieces;
    return record(entry);
}

void clsStringHistory::ShiftHistory()
{
    for (int i = 0; i < Places - 1; ++i)
        m_places[i] = std::move(m_places[i + 1]);
    m_places[Places - 1].reset();
}

void clsStringHistory::ClearHistoryFrom(int place)
{
    for (int i = place; i < Places; ++i)
        m_places[i].reset();
}
