#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <variant>

// One stored preference. A value keeps its type: a flag stays a flag, a whole number a
// whole number, a text a text; readers that want a kind get nothing from another kind.
using PreferenceValue = std::variant<bool, std::int64_t, double, QString, QDateTime, QStringList>;
