// The editor's record search: from the current record to the end, field by
// field, then round to the top; with Replace All every hit is replaced as a
// pending edit.

#include "viewers/frmInline.h"

#include "platform/ado/Field.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Interaction.h"
#include "viewers/DataGrid.h"
#include "viewers/FindRequest.h"
#include "viewers/RecordsetGridSource.h"

namespace {

// The search lets the window paint and see Esc once every this many records.
constexpr qint64 kRecordsBetweenEvents = 100;

} // namespace

void frmInline::showCurrentRecord(int field)
{
    const qint64 position = m_rs->AbsolutePosition();
    if (position < 1)
        return;
    dg->setCurrentIndex(dg->tableModel()->index(int(position - 1), field));
}

void frmInline::mnuFind()
{
    rt::HourglassGuard hourglass;
    viewers::FindRequest request = viewers::AskFind(true);
    // The mode of the first dialog holds for the whole search.
    const bool replaceAll = request.blnReplaceAll;
    if (request.Canceled || !m_rs || m_rs->State() != ado::adStateOpen)
        return;
    bool found = false;
    m_stop = false;
    try {
        const int current = dg->currentIndex().row();
        if (current >= 0 && !dg->tableModel()->isNewRecordRow(current))
            dg->tableModel()->positionOn(current);
        else if (m_rs->RecordCount() > 0)
            m_rs->MoveFirst();
        const int fields = m_rs->Fields().Count();
        for (;;) {
            while (!m_rs->Eof() && !m_stop) {
                for (int f = 0; f < fields; ++f) {
                    ado::Field &field = m_rs->Fields().Item(f);
                    // A Null value is searched as the empty text.
                    const QVariant value = field.Value();
                    const QString text = RecordsetGridSource::valueText(value);
                    // An empty search finds nothing, as the editor's own
                    // find rules; replacing it would insert the
                    // replacement between every character.
                    if (request.Criteria.isEmpty() || !viewers::MatchesFind(request, text))
                        continue;
                    found = true;
                    if (replaceAll) {
                        QString replaced = text;
                        replaced.replace(request.Criteria, request.strReplace,
                                         request.CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
                        if (!value.isNull() && replaced != text) {
                            field.setValue(replaced);
                            m_rs->Update();
                            m_changed = true;
                        }
                    } else {
                        showCurrentRecord(f);
                        request = viewers::AskFind(true);
                        request.blnReplaceAll = false;
                        if (request.Canceled)
                            return;
                    }
                }
                m_rs->MoveNext();
                if (m_rs->AbsolutePosition() % kRecordsBetweenEvents == 0)
                    rt::DoEvents();
            }
            if (!found && !m_stop
                && rt::MsgBox(QStringLiteral("No matching results where found would you like to start at the top of "
                                             "the table?"),
                              rt::vbYesNo | rt::vbInformation, QStringLiteral("Find"))
                       == rt::vbNo)
                return;
            m_rs->MoveFirst();
            if (replaceAll || m_stop) {
                showCurrentRecord(0);
                dg->viewport()->update();
                return;
            }
        }
    } catch (const rt::Error &) {
        // The search ends where the error stopped it.
        dg->viewport()->update();
    }
}
