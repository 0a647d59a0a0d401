#pragma once

#include "ui/controls/OutlinedControl.h"

#include <QWidget>

class QVariantAnimation;

// The three teaching pictures of the getting-started guide. Decorative: no input, no data;
// each is one accessible element with a fixed label and a caption under the picture.
class GettingStartedDiagram : public QWidget, public OutlinedControl {
    Q_OBJECT
public:
    enum class Kind { manualTimeBlock, dayPlanSources, dailyReviewLocation };

    explicit GettingStartedDiagram(Kind kind, QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }
    int pictureHeight() const;
    QString caption() const;
    // The pictured drag of the manual block (0 pressed, 1 done); the others are static.
    qreal dragProgress() const { return m_dragProgress; }
    void setDragProgress(qreal progress);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // The picture's unclipped outline.
    void paintOutlinedShape(QPainter& painter) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void paintManualTimeBlock(QPainter& painter, const QRectF& picture);
    void paintDayPlanSources(QPainter& painter, const QRectF& picture);
    void paintDailyReviewLocation(QPainter& painter, const QRectF& picture);

    Kind m_kind;
    qreal m_dragProgress = 0;
    QVariantAnimation* m_drag = nullptr;
    int m_run = 0;
};
