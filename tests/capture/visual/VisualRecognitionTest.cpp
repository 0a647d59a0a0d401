#include "capture/visual/LocalVisualContextAnalyzer.h"
#include "platform/linux/TesseractTextRecognizer.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>

namespace {

// A browser-like window drawn at `scale` pixels per point: a tab strip with the product
// name at the top left, a sidebar of projects, and a heading in the page.
QImage fixtureWindow(double scale, const QString& tab, const QString& heading, const QStringList& sidebar)
{
    const QSize points(1440, 900);
    QImage image(points * scale, QImage::Format_RGB32);
    image.fill(QColor(0xF5, 0xF5, 0xF7));
    QPainter painter(&image);
    painter.scale(scale, scale);
    painter.fillRect(QRectF(0, 0, 1440, 44), QColor(0xE8, 0xE8, 0xEC));
    painter.fillRect(QRectF(0, 44, 260, 856), QColor(0xFF, 0xFF, 0xFF));
    painter.setPen(QColor(0x1D, 0x1D, 0x1F));
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(20);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.drawText(QRectF(24, 8, 400, 30), Qt::AlignLeft | Qt::AlignVCenter, tab);
    font.setPixelSize(16);
    font.setWeight(QFont::Normal);
    painter.setFont(font);
    qreal y = 120;
    for (const QString& entry : sidebar) {
        painter.drawText(QRectF(24, y, 220, 24), Qt::AlignLeft | Qt::AlignVCenter, entry);
        y += 36;
    }
    font.setPixelSize(28);
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.drawText(QRectF(320, 360, 800, 40), Qt::AlignLeft | Qt::AlignVCenter, heading);
    return image;
}

TEST(VisualRecognition, DISABLED_PrintTesseractLines)
{
    TesseractTextRecognizer recognizer;
    for (double scale : {1.0, 2.0}) {
        const QImage window = fixtureWindow(scale, QStringLiteral("Figma"), QStringLiteral("修复同步问题"),
            {QStringLiteral("Atlas 路线图"), QStringLiteral("季度规划"), QStringLiteral("Settings")});
        const QImage scaled = window.scaled(LocalVisualContextAnalyzer::captureSize(QSizeF(1440, 900)),
            Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const auto started = std::chrono::steady_clock::now();
        const auto lines = recognizer.recognize(scaled);
        std::cout << "ms=" << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count() << "\n";
        ASSERT_TRUE(lines);
        for (const auto& line : *lines)
            std::cout << scale << "x " << line.text.toStdString() << " conf=" << line.confidence << " box=("
                      << line.boundingBox.x() << "," << line.boundingBox.y() << "," << line.boundingBox.width() << ","
                      << line.boundingBox.height() << ")\n";
    }
}

} // namespace
