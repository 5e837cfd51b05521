#pragma once

#include <QDialog>

class MainWindow;

// "Info": what the program says of itself, its user and organisation, and the maker's links.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    AboutDialog(const MainWindow& main, QWidget* parent = nullptr);
};
