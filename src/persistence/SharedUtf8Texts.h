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

    SharedUtf8Texts() = default;
    // The remembered entry points into this object's own table.
    SharedUtf8Texts(const SharedUtf8Texts&) = delete;
    SharedUtf8Texts& operator=(const SharedUtf8Texts&) = delete;

    QString text(QByteArrayView utf8)
    {
        // A column often repeats the row before's text: the bytes are compared before they
        // are hashed. The entry stays where it is until the next insert, which resets it.
        if (m_last != m_texts.cend() && QByteArrayView(m_last.key()) == utf8)
            return m_last.value();
        const auto found = m_texts.constFind(QByteArray::fromRawData(utf8.data(), utf8.size()));
        if (found != m_texts.constEnd()) {
            m_last = found;
            return *found;
        }
        QString value = QString::fromUtf8(utf8);
        if (m_texts.size() < capacity)
            m_last = m_texts.insert(utf8.toByteArray(), value);
        else
            m_last = m_texts.cend();
        return value;
    }

private:
    QHash<QByteArray, QString> m_texts;
    QHash<QByteArray, QString>::const_iterator m_last = m_texts.cend();
};
