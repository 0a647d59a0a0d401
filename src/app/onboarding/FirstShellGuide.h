#pragma once

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

class PreferenceStore;

enum class FirstShellGuideStep { zedeRivi = 0, gettingStarted = 1 };

struct FirstShellGuidePresentation {
    FirstShellGuideStep step = FirstShellGuideStep::zedeRivi;
    QString progressText;
    QString title;
    QString detail;
    QString actionTitle;
    bool operator==(const FirstShellGuidePresentation&) const = default;
};

// What the two-step guide over the first shell shows. Pure.
namespace FirstShellGuideLayout {

inline constexpr QSizeF cardSize { 548, 236 };
// Where the sidebar's getting-started entry lies, in the shell's coordinates.
QRectF spotlight();
QPointF cardCenter(FirstShellGuideStep step, const QSizeF& overlay);
FirstShellGuidePresentation presentation(FirstShellGuideStep step);
// The detail of step 1 while capture reports a problem: the problem's words come first.
QString detail(FirstShellGuideStep step, const std::optional<QString>& captureProblem);
QString accessibleName(const FirstShellGuidePresentation& presentation);

} // namespace FirstShellGuideLayout

// The guide's step and its completion flag "gettingStarted.firstShellGuide.v1.completed".
// Main thread only.
class FirstShellGuideStore : public QObject {
    Q_OBJECT
public:
    static constexpr const char* completedKey = "gettingStarted.firstShellGuide.v1.completed";

    explicit FirstShellGuideStore(PreferenceStore& defaults, QObject* parent = nullptr);

    const std::optional<FirstShellGuideStep>& step() const { return m_step; }
    std::optional<FirstShellGuidePresentation> presentation() const;
    void advance();
    void complete();

Q_SIGNALS:
    void changed();

private:
    PreferenceStore& m_defaults;
    std::optional<FirstShellGuideStep> m_step;
};
