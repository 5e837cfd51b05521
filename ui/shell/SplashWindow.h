#pragma once

#include <QSplashScreen>

// Shown from the start until the main window is on screen: the program's picture, its
// version and the names of its user and organisation.
class SplashWindow : public QSplashScreen {
    Q_OBJECT
public:
    SplashWindow();
    void setNames(const QString& user, const QString& organisation);

private:
    void paintPicture();
    QString user_, organisation_;
};
