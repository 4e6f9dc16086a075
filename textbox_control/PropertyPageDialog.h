#pragma once

#include <QDialog>
#include <QList>

class QDialogButtonBox;
class QTabWidget;

namespace kestrelpad {

class PropertyPage;

// The frame that shows a control's property pages as tabs, hands them the
// selected controls and applies their changes on OK or Apply. A page that
// cannot apply its changes reports the error and keeps the frame open.
class PropertyPageDialog : public QDialog {
    Q_OBJECT
public:
    explicit PropertyPageDialog(const QList<QObject *> &controls, QWidget *parent = nullptr);

    // The library's pages for its text box control: ppMain, then ppAbout.
    static PropertyPageDialog *ForTextBox(const QList<QObject *> &controls, QWidget *parent = nullptr);

    void AddPage(PropertyPage *page);
    QList<PropertyPage *> Pages() const { return m_pages; }

    // Applies every changed page; false when one of them failed.
    bool Apply();

private:
    void updateApply();

    QList<QObject *> m_controls;
    QList<PropertyPage *> m_pages;
    QTabWidget *m_tabs;
    QDialogButtonBox *m_buttons;
};

} // namespace kestrelpad
