#pragma once

#include "app/online/ReportStates.h"

#include <QPointer>
#include <QUuid>
#include <QVariantAnimation>
#include <QWidget>

#include <map>
#include <memory>
#include <set>

class AppStore;
class QAbstractButton;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class WeekAllocationRing;
class WeeklyFeedbackClipboard;
class WeeklyFeedbackJudgmentEditor;
class WeeklyFeedbackPlainButton;
class WeeklyFeedbackProjectReview;

// The week page in feedback mode: the week's facts on the left (heading, the allocation card
// with ring and legend, plan and actual per project, the time outside the plan and, while the
// store holds one, the online report), the judgment editor on the right. Everything shown is
// read from the store; the view keeps only the collapsed reviews and the copy confirmation.
class WeeklyFeedbackView : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::set<QUuid> initiallyCollapsedProjectIDs;
        std::shared_ptr<WeeklyFeedbackClipboard> clipboard; // absent: the system's
    };
    explicit WeeklyFeedbackView(AppStore& store, Options options = {}, QWidget* parent = nullptr);
    ~WeeklyFeedbackView() override;

    // Rebuilds the facts from the store now (the view does it on the next turn by itself, or,
    // while hidden, when it shows).
    void refresh();

    QScrollArea* factsScrollArea() const { return m_factsScroll; }
    WeeklyFeedbackJudgmentEditor* judgmentEditor() const { return m_editor; }
    WeekAllocationRing* ring() const { return m_ring; }
    const std::set<QUuid>& collapsedProjectIDs() const { return m_collapsed; }
    bool didCopyAIReport() const { return m_didCopy; }
    // The report section (null while the store holds no report) and its parts.
    QWidget* aiReport() const { return m_aiReport; }
    QWidget* outsideSection() const { return m_outside; }
    QLabel* noHostLabel() const { return m_noHost; }
    WeeklyFeedbackProjectReview* projectReview(const QUuid& projectID) const;
    std::vector<QString> legendRowIDs() const { return m_legendIDs; }
    // The scroll to the report that is running (none when it jumped or did not move).
    QVariantAnimation* reportScrollAnimation() const { return m_scrollAnimation; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void scheduleRefresh(bool reportOnly);
    void refreshReport();
    void rebuildSummary();
    void rebuildReviews();
    void rebuildOutside();
    void rebuildReport();
    void followFactsWithTab();
    QWidget* makeComponentHeader(WeeklyFeedbackReportComponent component, QWidget* parent);
    QWidget* makeSection(const QString& headline, const QString& body, QWidget* parent);
    void copyReport();
    void toggleReview(const QUuid& projectID);
    void scrollToReport(bool animated);
    void reportPresenceChanged();

    AppStore& m_store;
    std::shared_ptr<WeeklyFeedbackClipboard> m_clipboard;
    std::set<QUuid> m_collapsed;
    bool m_didCopy = false;
    int m_copyGeneration = 0;
    bool m_refreshQueued = false;
    bool m_weekQueued = false;
    bool m_hadReport = false;
    bool m_shownOnce = false;
    bool m_changedWhileHidden = false;

    QScrollArea* m_factsScroll = nullptr;
    QWidget* m_divider = nullptr;
    WeeklyFeedbackJudgmentEditor* m_editor = nullptr;
    QVBoxLayout* m_factsColumn = nullptr;
    WeekAllocationRing* m_ring = nullptr;
    QVBoxLayout* m_legend = nullptr;
    std::vector<QString> m_legendIDs;
    QVBoxLayout* m_reviewsList = nullptr;
    std::map<QUuid, WeeklyFeedbackProjectReview*> m_reviews;
    QWidget* m_outside = nullptr;
    QWidget* m_aiReport = nullptr;
    QLabel* m_noHost = nullptr;
    QPointer<QVariantAnimation> m_scrollAnimation;
};
