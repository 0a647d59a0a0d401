#include "ui/controls/AppControlSize.h"

#include "ui/style/AppUIFontSize.h"

#include <QGuiApplication>

namespace AppControlSizes {

int labelPixelSize(AppControlSize size)
{
    switch (size) {
    case AppControlSize::mini:
        return AppUIFontSize::micro;
    case AppControlSize::small:
        return AppUIFontSize::caption;
    case AppControlSize::regular:
        return AppUIFontSize::body;
    case AppControlSize::large:
        return AppUIFontSize::title;
    case AppControlSize::extraLarge:
        return AppUIFontSize::heading;
    }
    return AppUIFontSize::body;
}

QFont labelFont(AppControlSize size)
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(labelPixelSize(size));
    return font;
}

} // namespace AppControlSizes
