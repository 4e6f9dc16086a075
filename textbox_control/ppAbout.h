#pragma once

#include "textbox_control/PropertyPage.h"

class QLabel;

namespace kestrelpad {

// The "About Us" property page: a picture and a remark on the control.
class ppAbout : public PropertyPage {
    Q_OBJECT
public:
    explicit ppAbout(QWidget *parent = nullptr);

    QLabel *Image1;
    QLabel *lblRemark;
};

} // namespace kestrelpad
