#pragma once

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

// Design sizes are pixels at 96 dots per inch, scaled to the screen.
inline int scaled(const QWidget* widget, int designPixels) {
    return designPixels * widget->logicalDpiY() / 96;
}

// Puts a window in the middle of its screen's free area.
inline void centreOnScreen(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}
