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
// The same for windows and the task bar. Our own carries the SVG's renders at the sizes the
// X11 platform would otherwise draw it at for every window it creates (16, 32, 64 and 128).
QIcon windowIcon();

} // namespace AppIcons
