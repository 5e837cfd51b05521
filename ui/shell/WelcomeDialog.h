#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// "Welkom": shown once, on the first run, before the basic data are asked for.
class WelcomeDialog : public QDialog {
    Q_OBJECT
public:
    explicit WelcomeDialog(QWidget* parent = nullptr);

    // "Volgende >": closes the dialog with OK.
    void next();

    QLabel* TitleLabel;
    QLabel* IntroLabel;
    QLabel* WishLabel;
    QPushButton* NextBtn;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool centred_ = false;
};
