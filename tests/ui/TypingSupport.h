#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

// Types `text` into `widget` one character at a time, as key presses carrying the text, so
// characters the test keyboard map has no key for (Chinese) are typed like any other.
inline void typeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}
