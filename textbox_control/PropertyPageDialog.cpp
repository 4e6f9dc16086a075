#include "textbox_control/PropertyPageDialog.h"

#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Error.h"
#include "textbox_control/PropertyPage.h"
#include "textbox_control/ppAbout.h"
#include "textbox_control/ppMain.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kestrelpad {

PropertyPageDialog::PropertyPageDialog(const QList<QObject *> &controls, QWidget *parent)
    : QDialog(parent), m_controls(controls), m_tabs(new QTabWidget(this)),
      m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel
                                         | QDialogButtonBox::Apply,
                                     this))
{
    setWindowTitle(QStringLiteral("Property Pages"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(m_buttons);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_buttons, &QDialogButtonBox::accepted, this, [this] {
        if (Apply())
            accept();
    });
    connect(m_buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this, [this] { Apply(); });
    updateApply();
}

PropertyPageDialog *PropertyPageDialog::ForTextBox(const QList<QObject *> &controls, QWidget *parent)
{
    auto *dialog = new PropertyPageDialog(controls, parent);
    dialog->AddPage(new ppMain);
    dialog->AddPage(new ppAbout);
    return dialog;
}

void PropertyPageDialog::AddPage(PropertyPage *page)
{
    m_pages << page;
    m_tabs->addTab(page, page->windowTitle());
    page->SetSelectedControls(m_controls);
    page->SelectionChanged();
    page->SetChanged(false);
    connect(page, &PropertyPage::ChangedFlag, this, &PropertyPageDialog::updateApply);
    updateApply();
}

bool PropertyPageDialog::Apply()
{
    for (PropertyPage *page : m_pages) {
        if (!page->Changed())
            continue;
        try {
            page->ApplyChanges();
        } catch (const rt::Error &error) {
            rt::MsgBox(error.Description(), rt::vbExclamation, windowTitle());
            return false;
        }
        page->SetChanged(false);
    }
    return true;
}

void PropertyPageDialog::updateApply()
{
    bool changed = false;
    for (const PropertyPage *page : m_pages)
        changed = changed || page->Changed();
    m_buttons->button(QDialogButtonBox::Apply)->setEnabled(changed);
}

} // namespace kestrelpad
