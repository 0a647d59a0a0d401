#pragma once

#include <QByteArray>

// A message framed as a browser and its native host send it: a 4-byte length in the
// machine's own byte order, then the message.
inline QByteArray nativeFrame(const QByteArray& message)
{
    const auto size = static_cast<quint32>(message.size());
    return QByteArray(reinterpret_cast<const char*>(&size), 4) + message;
}
