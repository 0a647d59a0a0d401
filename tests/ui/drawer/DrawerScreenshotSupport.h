#pragma once

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QString>
#include <QTest>
#include <QWidget>

namespace DrawerScreenshotSupport {

inline QString outputFolder()
{
    return qEnvironmentVariable("PALLAMO_SCREENSHOT_DIR");
}

// The font the program would use on a desktop with Noto installed.
inline void prepareApplication()
{
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(13);
    QApplication::setFont(font);
}

// Shows the widget, lets it lay out and paint, and writes what it shows at twice its size.
inline void save(QWidget* widget, const QString& path, bool show = true)
{
    if (show)
        widget->show();
    QTest::qWait(50);
    QApplication::processEvents();
    const qreal scale = 2;
    QImage image(widget->size() * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    widget->render(&image);
    QDir().mkpath(QFileInfo(path).absolutePath());
    image.save(path);
}

} // namespace DrawerScreenshotSupport
