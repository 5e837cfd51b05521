#pragma once

#include <QDialog>

class TMDIMainForm;

// "Info": what the program says of itself, its user and organisation, and the maker's links.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    TAboutBox(const TMDIMainForm& main, QWidget* parent = nullptr);
};
