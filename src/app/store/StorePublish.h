#pragma once

#include <QObject>

#include <concepts>
#include <type_traits>
#include <utility>

// A store's setter: stores `value` and emits the owner's `signal`, but only when the value
// changed; a type without equality always counts as changed.
template <typename Owner, typename T, typename Signal>
void storePublish(Owner& owner, T& field, std::type_identity_t<T> value, Signal signal)
{
    if constexpr (std::equality_comparable<T>) {
        if (field == value)
            return;
    }
    field = std::move(value);
    Q_EMIT(owner.*signal)();
}
