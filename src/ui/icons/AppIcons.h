#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

// The program's own symbol images, one SVG per symbol name the window uses (for example
// "waveform.path.ecg"), tinted with a design-token colour when drawn.
namespace AppIcons {

// Every symbol name the resources hold.
QStringList symbolNames();
bool hasSymbol(const QString& name);

// The symbol at `pixelSize` logical pixels in `color`, drawn for `devicePixelRatio`.
// An unknown name gives a null pixmap.
QPixmap symbol(const QString& name, const QColor& color, int pixelSize, qreal devicePixelRatio = 1.0);
QIcon symbolIcon(const QString& name, const QColor& color, int pixelSize);

// The application icon (the installed theme icon when there is one, else our own).
QIcon applicationIcon();

} // namespace AppIcons
