#include "textbox_control/ETextBox.h"

ETextBox::ETextBox(QWidget *parent) : QWidget(parent) {}
