#include "ui/notch/NotchShadow.h"

BlurredShadow::Look NotchShadow::look(bool hardwareNotch, bool expanded, QColor backdrop)
{
    backdrop.setAlphaF(hardwareNotch ? 0.72f : 0.48f);
    return BlurredShadow::Look { backdrop, expanded ? 28.0 : 18.0, QPointF(0, expanded ? 14.0 : 7.0) };
}
