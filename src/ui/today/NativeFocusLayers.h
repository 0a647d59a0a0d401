#pragma once

#include "core/FocusSessionSource.h"
#include "ui/today/NativeTimelineLayer.h"
#include "ui/today/NativeTimelineSnapshot.h"

#include <QString>
#include <QVector>

#include <optional>

// How a focus bar is stroked and filled: a session started by hand is a filled bar, an
// inferred one a dashed outline.
struct NativeFocusAppearance {
    bool isFilled = false;
    std::optional<QVector<double>> dashPattern;
    double lineWidth = 1;
    double strokeAlpha = 1;
    double fillAlpha = 0;

    friend bool operator==(const NativeFocusAppearance&, const NativeFocusAppearance&) = default;

    static NativeFocusAppearance make(FocusSessionSource source, bool isSelected);
};

class NativeFocusLayer : public NativeTimelineLayer {
public:
    NativeFocusLayer() { m_zPosition = 10; }

    NativeTimelineSnapshot::Focus item;
    FocusSessionSource source = FocusSessionSource::inferred;
    QString helpText;

    void apply(const QRectF& frame, bool isSelected);
    const NativeFocusAppearance& appearance() const { return m_appearance; }
    bool isSelected() const { return m_isSelected; }

    void paint(QPainter& painter) const override;

private:
    NativeFocusAppearance m_appearance = NativeFocusAppearance::make(FocusSessionSource::inferred, false);
    bool m_isSelected = false;
};

// A break: a grey filled bar under any focus bar it meets.
class NativeBreakLayer : public NativeTimelineLayer {
public:
    NativeBreakLayer() { m_zPosition = 9; }

    NativeTimelineSnapshot::Break item;
    QString helpText;

    void apply(const QRectF& frame);
    void paint(QPainter& painter) const override;
};
