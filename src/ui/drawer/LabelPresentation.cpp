#include "ui/drawer/LabelPresentation.h"

namespace LabelPresentation {

QString displayText(TimeBlockLabel label)
{
    if (label == TimeBlockLabel::unclear)
        return QStringLiteral("未设置");
    return directionDisplayName(label);
}

QString icon(TimeBlockLabel label)
{
    switch (label) {
    case TimeBlockLabel::coding:
        return QStringLiteral("chevron.left.forwardslash.chevron.right");
    case TimeBlockLabel::design:
        return QStringLiteral("pencil.and.outline");
    case TimeBlockLabel::research:
        return QStringLiteral("magnifyingglass");
    case TimeBlockLabel::writing:
        return QStringLiteral("square.and.pencil");
    case TimeBlockLabel::planning:
        return QStringLiteral("calendar");
    case TimeBlockLabel::communication:
        return QStringLiteral("bubble.left.and.bubble.right");
    case TimeBlockLabel::meeting:
        return QStringLiteral("person.2");
    case TimeBlockLabel::admin:
        return QStringLiteral("tray.full");
    case TimeBlockLabel::marketing:
        return QStringLiteral("megaphone");
    case TimeBlockLabel::entertainment:
        return QStringLiteral("play");
    case TimeBlockLabel::personal:
        return QStringLiteral("person");
    case TimeBlockLabel::breakTime:
    case TimeBlockLabel::unclear:
        return QStringLiteral("tag");
    }
    return QStringLiteral("tag");
}

QString pickerToolTip(TimeBlockLabel label)
{
    if (label == TimeBlockLabel::unclear)
        return QStringLiteral("设置标签");
    return QStringLiteral("更改标签：") + displayText(label);
}

} // namespace LabelPresentation
