#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

namespace kestrelpad {

// One page of a control's design-time property pages. The frame that shows
// the page hands it the selected controls and calls SelectionChanged, and
// calls ApplyChanges when the user applies; the page raises its Changed flag
// whenever the user edits one of its fields, so that the frame can offer Apply.
class PropertyPage : public QWidget {
    Q_OBJECT
public:
    explicit PropertyPage(QWidget *parent = nullptr);

    QList<QObject *> SelectedControls() const;
    void SetSelectedControls(const QList<QObject *> &controls);

    bool Changed() const { return m_changed; }
    void SetChanged(bool changed);

    virtual void SelectionChanged() {}
    virtual void ApplyChanges() {}

signals:
    void ChangedFlag(bool changed);

protected:
    // The size of every page of the control's property sheet and of the
    // picture a page shows, in twips.
    static constexpr int PageWidth = 5925;
    static constexpr int PageHeight = 3495;
    static constexpr int PictureSize = 720;
    // The first selected control, the one a page reads and writes; null when
    // nothing is selected.
    QObject *FirstSelected() const;

private:
    QList<QPointer<QObject>> m_selected;
    bool m_changed = false;
};

} // namespace kestrelpad
