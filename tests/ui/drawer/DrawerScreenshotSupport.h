#pragma once

#include "ui/inspector/InspectorWidgets.h"
#include "ui/today/NativeTimelineScrollView.h"

#include "support/FinishAnimations.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

// Renders a view as a screenshot would show it, checks what a screenshot can show (painted,
// nothing cut off at the view's edge, the expected texts on it) and, when
// PALLAMO_SCREENSHOT_DIR names a folder (scripts/screenshot-drawer), writes the image there.
namespace DrawerScreenshotSupport {

inline QString outputFolder() { return qEnvironmentVariable("PALLAMO_SCREENSHOT_DIR"); }

// The font the program would use on a desktop with Noto installed.
inline void prepareApplication()
{
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(13);
    QApplication::setFont(font);
}

struct Shot {
    QImage image;
    // Visible labels and buttons that reach past the view's edge (outside any scroll area).
    QStringList clipped;
    // The texts of the visible labels and buttons (a button's accessible name too).
    QSet<QString> texts;
    int colours = 0; // distinct colours in the image: 1 means nothing was painted
};

// How many distinct colours the image has, up to two (one: nothing was painted).
inline int colours(const QImage& image)
{
    QSet<QRgb> seen;
    for (int y = 0; y < image.height() && seen.size() < 2; y += 3) {
        for (int x = 0; x < image.width() && seen.size() < 2; x += 3)
            seen.insert(image.pixel(x, y));
    }
    return int(seen.size());
}

// Adds the texts of the widget's visible labels, buttons and fields to the shot, and notes
// those that reach past its edge.
inline void collectTexts(QWidget* widget, Shot& shot)
{
    const QRect bounds = widget->rect();
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        if (!child->isVisibleTo(widget))
            continue;
        QString text;
        if (const auto* label = qobject_cast<QLabel*>(child))
            text = label->text();
        else if (const auto* clamped = qobject_cast<ClampedTextLabel*>(child))
            text = clamped->text();
        else if (const auto* button = qobject_cast<QAbstractButton*>(child))
            text = button->text().isEmpty() ? button->accessibleName() : button->text();
        else if (const auto* list = qobject_cast<QAbstractItemView*>(child)) {
            // A list's rows show the texts of its model where they lie in its viewport.
            if (const QAbstractItemModel* model = list->model()) {
                for (int row = 0; row < model->rowCount(list->rootIndex()); ++row) {
                    const QModelIndex index = model->index(row, 0, list->rootIndex());
                    if (list->visualRect(index).intersects(list->viewport()->rect()))
                        shot.texts.insert(index.data(Qt::DisplayRole).toString());
                }
            }
            continue;
        } else if (const auto* field = qobject_cast<QLineEdit*>(child)) {
            // A field's text (or its placeholder) shows; a field may scroll its own text.
            shot.texts.insert(field->text().isEmpty() ? field->placeholderText() : field->text());
            continue;
        } else
            continue;
        if (!text.isEmpty())
            shot.texts.insert(text);
        // What a scroll area holds may lie outside it; it is scrolled, not cut off.
        bool scrolls = false;
        for (QWidget* p = child->parentWidget(); p && p != widget; p = p->parentWidget())
            scrolls = scrolls || qobject_cast<QAbstractScrollArea*>(p) != nullptr;
        const QRect area(child->mapTo(widget, QPoint(0, 0)), child->size());
        if (!scrolls && !bounds.contains(area))
            shot.clipped << (text.isEmpty() ? child->metaObject()->className() : text);
    }
}

// Brings every motion under `widget` to its end at once, the time flow's selection zoom too
// (driven on its own clock: its animation has no parent to be found by).
inline void finishMotion(QWidget* widget)
{
    for (NativeTimelineScrollView* timeline : widget->findChildren<NativeTimelineScrollView*>()) {
        if (timeline->zoomDriver().isRunning())
            timeline->zoomDriver().tick(NativeTimelineZoomDriver::duration);
    }
    EXPECT_TRUE(finishAnimations(widget)) << "a motion kept running";
}

// Shows the widget, lets it lay out and paint, and renders it at twice its size; writes the
// image as `name` into the output folder when one is set.
inline Shot take(QWidget* widget, const QString& name, bool show = true)
{
    if (show)
        widget->show();
    QTest::qWait(50);
    QApplication::processEvents();
    Shot shot;
    const qreal scale = 2;
    shot.image = QImage(widget->size() * scale, QImage::Format_ARGB32_Premultiplied);
    shot.image.setDevicePixelRatio(scale);
    shot.image.fill(Qt::transparent);
    widget->render(&shot.image);
    shot.colours = colours(shot.image);
    collectTexts(widget, shot);
    const QString folder = outputFolder();
    if (!folder.isEmpty()) {
        const QString path = folder + QLatin1Char('/') + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        shot.image.save(path);
    }
    return shot;
}

// Whether any shown text contains `part`.
inline bool shows(const Shot& shot, const QString& part)
{
    for (const QString& text : shot.texts) {
        if (text.contains(part))
            return true;
    }
    return false;
}

// What a screenshot of a whole screen must show: something painted at the widget's size
// and each of the texts (a part of a shown label, button or field).
inline void expectShows(const Shot& shot, const QSize& size, const QStringList& texts)
{
    EXPECT_EQ(shot.image.deviceIndependentSize().toSize(), size);
    EXPECT_GT(shot.colours, 1) << "nothing painted";
    for (const QString& text : texts)
        EXPECT_TRUE(shows(shot, text))
            << text.toStdString() << " not in " << QStringList(shot.texts.values()).join(u'|').toStdString();
}

// Renders `widget` as take() does and checks it with expectShows().
inline Shot expectScreen(QWidget* widget, const QString& name, const QStringList& texts, bool show = true)
{
    Shot shot = take(widget, name, show);
    expectShows(shot, widget->size(), texts);
    return shot;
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
