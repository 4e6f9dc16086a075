#pragma once

#include "frame/clsColorTable.h"

#include <QList>
#include <QString>

#include <array>
#include <memory>

// A ring of ten editor snapshots for Undo. Each entry is given and handed
// back as a colour cell used as a record: Key the RTF text, Format the
// selection start, Symbol the selection length (both as decimal text).
//
// A snapshot of a long script differs from the one before it in a line or
// two, so the text is kept in pieces of a few thousand characters: the
// pieces of the newest snapshot that the new text starts or ends with are
// shared with it, and only the part between them is copied, so a snapshot
// after a small change keeps about one piece.
class clsStringHistory {
public:
    static constexpr int Places = 10;

    void AddChange(const QString &strBody, long long Position, long long SelLength);
    bool CanUndo() const { return m_index >= 0; }
    bool CanRedo() const;
    // The newest entry not yet undone, or null; each call goes one back.
    std::shared_ptr<clsColorCell> GetUndo();
    std::shared_ptr<clsColorCell> GetRedo();

private:
    struct Entry {
        QList<QString> pieces;
        QString Format;
        QString Symbol;
    };
    void ShiftHistory();
    void ClearHistoryFrom(int place);
    static std::shared_ptr<clsColorCell> record(const Entry &entry);

    std::array<std::shared_ptr<Entry>, Places> m_places;
    int m_index = -1;
    // The pieces of the newest snapshot taken.
    QList<QString> m_lastPieces;
};
