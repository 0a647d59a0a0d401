#include "ui/style/AppMenuStyle.h"

#include "ui/style/AppColor.h"

#include <QMenu>

namespace AppMenuStyle {

void apply(QMenu& menu)
{
    menu.setStyleSheet(QStringLiteral("QMenu { background: %1; color: %2; border: 1px solid %3; padding: 4px; }"
                                      "QMenu::item { padding: 5px 16px 5px 8px; border-radius: 4px; }"
                                      "QMenu::item:selected { background: %4; }"
                                      "QMenu::item:disabled { color: %5; }"
                                      "QMenu::separator { height: 1px; background: %3; margin: 4px 6px; }")
                           .arg(AppColor::panel().name(), AppColor::textSecondary().name(),
                               AppColor::controlBorder().name(), AppColor::controlSelected().name(),
                               AppColor::textFaint().name()));
}

} // namespace AppMenuStyle
