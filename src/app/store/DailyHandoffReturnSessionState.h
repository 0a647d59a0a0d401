#pragma once

#include <QString>
#include <QUuid>

// The next-morning return card in this run.
struct DailyHandoffReturnSessionState {
    QUuid reviewID;
    QString targetDateKey;
    bool expanded = false;

    friend bool operator==(const DailyHandoffReturnSessionState&, const DailyHandoffReturnSessionState&) = default;
};
