#pragma once

#include "core/ShellSection.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>

class GettingStartedProgressStore;
class OnboardingButton;
class QAbstractButton;
class QCheckBox;
class QLabel;
class QScrollArea;
class QVBoxLayout;

// The getting-started guide, a 920 × 720 sheet of the main window: the progress summary
// with the next topic, and the nine topics in their three sections, each with its
// "understood" tick, its explanation (one topic open at a time), its diagram and the button
// that opens its page and closes the sheet.
class GettingStartedModal : public QWidget {
    Q_OBJECT
public:
    GettingStartedModal(GettingStartedProgressStore& progress, std::function<void(ShellSection)> selectSection,
        QWidget* parent = nullptr);

    QSize sizeHint() const override { return { 920, 720 }; }
    const std::optional<QString>& expandedTopicID() const { return m_expanded; }
    // Changes at once, without motion. The title and next-step buttons change it with the
    // bodies and chevrons following in a short eased animation (none under reduced motion).
    void setExpandedTopicID(const std::optional<QString>& topicID);
    bool isAnimatingExpansion() const;

    QString summaryText() const;
    QAbstractButton* nextStepButton() const;
    QAbstractButton* closeButton() const;
    QCheckBox* checkbox(const QString& topicID) const;
    QAbstractButton* titleButton(const QString& topicID) const;
    QAbstractButton* actionButton(const QString& topicID) const;
    QWidget* topicBody(const QString& topicID) const;

Q_SIGNALS:
    void dismissRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Row {
        QCheckBox* checkbox = nullptr;
        QAbstractButton* title = nullptr;
        QWidget* body = nullptr;
        OnboardingButton* action = nullptr;
    };
    void refresh();
    void expand(const std::optional<QString>& topicID, bool animated);
    const Row* row(const std::optional<QString>& topicID) const;
    static int naturalHeight(QWidget* body);
    void showExpansion(double progress);
    void settleExpansion();

    GettingStartedProgressStore& m_progress;
    std::function<void(ShellSection)> m_selectSection;
    std::optional<QString> m_expanded;
    QLabel* m_summary = nullptr;
    QLabel* m_allDone = nullptr;
    QAbstractButton* m_next = nullptr;
    QAbstractButton* m_close = nullptr;
    class GettingStartedProgressBar* m_bar = nullptr;
    std::map<QString, Row> m_rows;
    class QVariantAnimation* m_expansion = nullptr;
    std::optional<QString> m_opening;
    std::optional<QString> m_closing;
    int m_openingHeight = 0;
    int m_closingHeight = 0;
};
