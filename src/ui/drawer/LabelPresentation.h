#pragma once

#include "core/TimeBlockLabel.h"

#include <QString>

// How the label controls name and mark a block's label.
namespace LabelPresentation {

// "未设置" for unclear, otherwise the label's Chinese name.
QString displayText(TimeBlockLabel label);
// The symbol of a label's row; "tag" for break time and unclear.
QString icon(TimeBlockLabel label);
// "设置标签" for unclear, otherwise "更改标签：<name>".
QString pickerToolTip(TimeBlockLabel label);

} // namespace LabelPresentation
