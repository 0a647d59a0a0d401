#pragma once

#include "app/inspector/FakeInspectorStore.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppLayout.h"

#include <QDir>
#include <QImage>
#include <QScrollArea>

// Draws `content` as the drawer hosts the inspector: a fixed-width column on the panel colour,
// scrolled without visible bars, and hands it back unparented. With PALLAMO_SCREENSHOT_DIR set,
// the image is also written there as `<name>.png`.
inline QImage renderInspectorColumn(QWidget* content, const QString& name)
{
    QScrollArea host;
    host.setWidgetResizable(true);
    host.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    host.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    host.setFrameShape(QFrame::NoFrame);
    QPalette palette = host.palette();
    palette.setColor(QPalette::Window, AppColor::panel());
    palette.setColor(QPalette::Base, AppColor::panel());
    host.setPalette(palette);
    host.viewport()->setAutoFillBackground(true);
    host.viewport()->setPalette(palette);
    content->setAutoFillBackground(false);
    host.setWidget(content);
    host.resize(AppLayout::inspectorWidth, 900);
    host.show();
    settle(60);
    const QImage image = host.grab().toImage();
    if (const QString dir = qEnvironmentVariable("PALLAMO_SCREENSHOT_DIR"); !dir.isEmpty()) {
        QDir().mkpath(dir);
        image.save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }
    host.takeWidget();
    return image;
}
