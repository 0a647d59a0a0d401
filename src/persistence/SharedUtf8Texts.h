#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

// One shared QString per distinct UTF-8 text during one long read, so that values repeated
// from row to row are converted once and share their storage. It stops remembering new
// texts at `capacity`, so a read of only distinct texts costs no more than a lookup each.
class SharedUtf8Texts {
public:
    static constexpr qsizetype capacity = 4096;

    QString text(QByteArrayView utf8)
    {
        const auto found = m_texts.constFind(QByteArray::fromRawData(utf8.data(), utf8.size()));
        if (found != m_texts.constEnd())
            return *found;
        QString value = QString::fromUtf8(utf8);
        if (m_texts.size() < capacity)
            m_texts.insert(utf8.toByteArray(), value);
        return value;
    }

private:
    QHash<QByteArray, QString> m_texts;
};
