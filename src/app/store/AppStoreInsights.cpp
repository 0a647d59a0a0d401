#include "app/store/AppStore.h"

void AppStore::openInsightSource(const InsightSourceTarget& target, const std::optional<QDateTime>& sourceDay,
    const QDateTime& anchorDay, const QDateTime& at, const Calendar& cal)
{
    using K = InsightSourceTarget::Kind;
    if (sourceDay)
        selectZedeRiviDay(*sourceDay, at, cal);
    const std::vector<QUuid> blocks = target.contributingBlockIDs();
    switch (target.kind) {
    case K::day:
        setSelectedSection(ShellSection::zedeRivi);
        return;
    case K::timeBlock:
        selectBlock(target.id);
        return;
    case K::timeBlocks:
        if (!blocks.empty()) {
            selectBlock(blocks.front());
        } else {
            selectZedeRiviDay(anchorDay, at, cal);
            setSelectedSection(ShellSection::zedeRivi);
        }
        return;
    case K::focusSession:
        selectFocusSession(target.id);
        return;
    case K::direction:
        if (!blocks.empty()) {
            selectBlock(blocks.front());
        } else {
            selectDirection(target.id);
            setSelectedSection(ShellSection::direction);
        }
        return;
    }
}
