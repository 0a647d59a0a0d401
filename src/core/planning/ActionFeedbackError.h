#pragma once

#include <QString>

#include <stdexcept>

// A daily close (or a todo written inside one) that may not be saved. The message is
// English and is also the error's description.
class ActionFeedbackError : public std::runtime_error {
public:
    enum class Kind { invalidDailyClose };

    static ActionFeedbackError invalidDailyClose(const QString& message)
    {
        return ActionFeedbackError(Kind::invalidDailyClose, message);
    }

    Kind kind() const { return m_kind; }
    const QString& message() const { return m_message; }
    const QString& localizedDescription() const { return m_message; }

private:
    ActionFeedbackError(Kind kind, const QString& message)
        : std::runtime_error(message.toStdString())
        , m_kind(kind)
        , m_message(message)
    {
    }

    Kind m_kind;
    QString m_message;
};
