#pragma once

#include "core/ShellSection.h"

#include <QSet>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

// What the sidebar draws from its inputs. Pure.
namespace SidebarPresentation {

// The section the rail highlights for the section on screen: the daily close keeps
// "Day Plan" lit; sections without a row light none.
std::optional<ShellSection> highlightedRow(ShellSection displayed);
// The value the rail's binding reads: "Day Plan" while the daily close is shown.
ShellSection boundSection(ShellSection displayed);
// Whether a divider line comes before the row of `section`.
bool startsGroup(ShellSection section);

// The card's second line.
QString gettingStartedSubtitle(const std::optional<QString>& nextTopicTitle);

// The account popover's second line and the button's accessible value.
QString accountDetail(const std::optional<QString>& email);
// The popover's first line: signed in, or a build that has no account settings.
QString accountStatus(bool configured);
QString accountAccessibleValue(const std::optional<QString>& email);

} // namespace SidebarPresentation
