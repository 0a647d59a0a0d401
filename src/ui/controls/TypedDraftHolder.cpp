#include "ui/controls/TypedDraftHolder.h"

#include <QVariant>
#include <QWidget>

bool TypedDraftHolder::isOpen(const QWidget& control)
{
    return !control.isHidden() && !control.property("leaving").toBool() && control.window()
        && control.window()->isVisible();
}

std::optional<TypedDraftHolder::Draft> TypedDraftHolder::draftOf(const QWidget& control, Kind kind, const QString& text)
{
    const QString title = text.trimmed();
    if (title.isEmpty() || !isOpen(control))
        return std::nullopt;
    return Draft { kind, title, std::nullopt };
}
