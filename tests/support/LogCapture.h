#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects every log line while it lives, so that tests can check what was written and
// that no secret was.
class LogCapture {
public:
    LogCapture()
    {
        lines().clear();
        types().clear();
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }

    QStringList all() const { return lines(); }
    bool contains(const QString& text) const
    {
        for (const QString& line : lines()) {
            if (line.contains(text))
                return true;
        }
        return false;
    }
    int count(const QString& text) const
    {
        int n = 0;
        for (const QString& line : lines())
            n += line.contains(text) ? 1 : 0;
        return n;
    }
    // The lines holding `text` written at `type`.
    int count(const QString& text, QtMsgType type) const
    {
        int n = 0;
        for (qsizetype i = 0; i < lines().size(); ++i)
            n += lines().at(i).contains(text) && types().at(i) == type ? 1 : 0;
        return n;
    }

private:
    static QStringList& lines()
    {
        static QStringList collected;
        return collected;
    }
    static QList<QtMsgType>& types()
    {
        static QList<QtMsgType> collected;
        return collected;
    }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        types().append(type);
        lines().append(
            QString::fromLatin1(context.category ? context.category : "") + QStringLiteral(": ") + message);
    }
    QtMessageHandler m_previous = nullptr;
};
