#pragma once

#include <QAbstractAnimation>
#include <QCoreApplication>
#include <QList>
#include <QObject>
#include <QPointer>

// Brings every running animation under `root` to its last frame at once, as its clock would,
// so that what a test looks at next is where the motion ends, however loaded the machine is.
// A motion that starts another when it ends is finished too; endless ones are left running.
// Answers whether nothing finite runs any more.
inline bool finishAnimations(QObject* root)
{
    // What was posted may start a motion first.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    for (int pass = 0; pass < 5; ++pass) {
        QList<QPointer<QAbstractAnimation>> running;
        for (QAbstractAnimation* animation : root->findChildren<QAbstractAnimation*>()) {
            // A group's members follow their group.
            if (animation->state() == QAbstractAnimation::Running && animation->totalDuration() > 0
                && !animation->group())
                running.append(animation);
        }
        if (running.isEmpty())
            return true;
        for (const QPointer<QAbstractAnimation>& animation : running) {
            // Ending one may have stopped or deleted another.
            if (animation && animation->state() == QAbstractAnimation::Running)
                animation->setCurrentTime(animation->totalDuration());
        }
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    return false;
}
