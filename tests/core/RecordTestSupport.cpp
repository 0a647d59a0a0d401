#include "RecordTestSupport.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace RecordTest {

namespace {

QJsonValue replaced(const QJsonValue& node, QStringList steps, const QJsonValue& value)
{
    const QString step = steps.takeFirst();
    static const QRegularExpression indexed(QStringLiteral("^(.*)\\[(\\d+)\\]$"));
    const auto match = indexed.match(step);
    if (match.hasMatch()) {
        // "key[i]": descend into the key, then the array element.
        QJsonObject object = node.toObject();
        QJsonArray array = object.value(match.captured(1)).toArray();
        const int index = match.captured(2).toInt();
        QJsonValue element = array.at(index);
        if (steps.isEmpty()) {
            if (value.isUndefined())
                array.removeAt(index);
            else
                array[index] = value;
        } else {
            array[index] = replaced(element, steps, value);
        }
        object.insert(match.captured(1), array);
        return object;
    }
    QJsonObject object = node.toObject();
    if (steps.isEmpty()) {
        if (value.isUndefined())
            object.remove(step);
        else
            object.insert(step, value);
    } else {
        object.insert(step, replaced(object.value(step), steps, value));
    }
    return object;
}

} // namespace

QJsonObject withValueAt(QJsonObject object, const QString& path, const QJsonValue& value)
{
    return replaced(object, path.split(QLatin1Char('.')), value).toObject();
}

} // namespace RecordTest
