#pragma once

#include <QTreeWidget>

namespace ctl {

// A list view in report view whose items are plain rows: columns side by
// side, no branches. It is a list, not a tree, to the skin.
class ReportList : public QTreeWidget {
    Q_OBJECT
public:
    explicit ReportList(QWidget *parent = nullptr) : QTreeWidget(parent) { setRootIsDecorated(false); }
};

} // namespace ctl
