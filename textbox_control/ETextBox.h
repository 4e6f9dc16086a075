#pragma once

#include <QWidget>

// A rich-text-based text box control.
class ETextBox : public QWidget {
    Q_OBJECT
public:
    explicit ETextBox(QWidget *parent = nullptr);
};
