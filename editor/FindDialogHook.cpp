#include "editor/FindDialogHook.h"

#include "editor/frmFind.h"
#include "viewers/FindRequest.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>

void RegisterFindDialog()
{
    viewers::findDialog() = [](bool withReplace) {
        frmFind dialog(QApplication::activeWindow());
        dialog.Form_Load();
        if (withReplace) {
            dialog.EnableReplace(true);
            dialog.cmdReplace->setEnabled(false);
        }
        dialog.Show();
        viewers::FindRequest request;
        request.Canceled = dialog.Canceled;
        request.ExactMatch = dialog.ExactMatch;
        request.CaseSensitive = dialog.CaseSensitive;
        request.blnReplaceAll = dialog.blnReplaceAll;
        request.Criteria = dialog.Criteria;
        request.strReplace = dialog.strReplace;
        return request;
    };
}
