#pragma once

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>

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

// Keeps a top-level window, its title bar included, inside the free area of its screen: a
// place stored on a larger screen or a first run must not leave the title bar out of reach.
inline void keepOnScreen(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen || window->isMaximized() || window->isFullScreen())
        return;
    const QRect room = screen->availableGeometry();
    // The window manager puts its title bar above the geometry it is given.
    const int title = window->isVisible() ? window->geometry().top() - window->frameGeometry().top()
                                          : window->style()->pixelMetric(QStyle::PM_TitleBarHeight);
    QRect g = window->geometry();
    g.setSize(g.size().boundedTo(QSize(room.width(), room.height() - title)));
    g.moveLeft(std::clamp(g.left(), room.left(), room.left() + room.width() - g.width()));
    g.moveTop(std::clamp(g.top(), room.top() + title, room.top() + room.height() - g.height()));
    window->setGeometry(g);
}
