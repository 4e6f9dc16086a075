#pragma once

#include "frame/clsColorTable.h"

#include <array>
#include <memory>

// A ring of ten editor snapshots for Undo. Each entry is a colour cell used
// as a record: Key the RTF text, Format the selection start, Symbol the
// selection length (both as decimal text).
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
    void ShiftHistory();
    void ClearHistoryFrom(int place);

    std::array<std::shared_ptr<clsColorCell>, Places> m_places;
    int m_index = -1;
};
