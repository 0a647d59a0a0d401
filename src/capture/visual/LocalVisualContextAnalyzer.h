#pragma once

#include "core/visual/VisualContextAgreement.h"
#include "core/visual/VisualContextTriggerPolicy.h"
#include "core/visual/VisualIdentityEvidence.h"

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSize>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ActivityWindowSystem;

// Pixels of one window, where the session can give them.
class VisualWindowImageSource {
public:
    virtual ~VisualWindowImageSource() = default;
    // False where window images cannot be taken at all (no X11, no Composite).
    virtual bool isAvailable() = 0;
    // The window's size when it is mapped and viewable; none otherwise.
    virtual std::optional<QSize> onScreenWindowSize(quint32 windowID) = 0;
    // The window's own pixels at its size, occluded parts included. Runs off the main thread.
    virtual std::optional<QImage> captureWindow(quint32 windowID) = 0;
};

// Lines of text in an image, boxes normalised with the origin at the lower left. Runs off
// the main thread, one call at a time; none when recognition failed.
class VisualTextRecognizer {
public:
    virtual ~VisualTextRecognizer() = default;
    virtual std::optional<std::vector<VisualTextObservation>> recognize(const QImage& image) = 0;
    // The lines at least `minimumHeight` (of the image's height) tall; a recognizer that can
    // find lines before reading them reads only those. Lines it returns may be lower.
    virtual std::optional<std::vector<VisualTextObservation>> recognizeLines(const QImage& image, double minimumHeight)
    {
        (void)minimumHeight;
        return recognize(image);
    }
};

// Reads what the user works in from the front window when its title and domain say too
// little: one screenshot, text recognition off the main thread, the identity resolver, and
// the agreement that asks for a second reading before anything is trusted. Silent: every
// failure ends the analysis without a result.
class LocalVisualContextAnalyzer : public QObject {
    Q_OBJECT

public:
    struct Analysis {
        std::optional<VisualIdentityEvidence> candidate;
        std::optional<VisualIdentityEvidence> confirmedEvidence;
        QImage image;
    };
    using Completion = std::function<void(std::optional<Analysis>)>;

    static constexpr double confirmedObservationInterval = 120;
    static constexpr double defaultInterval = 30;
    static constexpr int longestSide = 1920;
    static constexpr double maximumScale = 2;
    static inline const QRectF topBand{0, 0.72, 1.0, 0.28};
    static inline const QRectF leftColumn{0, 0.18, 0.34, 0.54};

    LocalVisualContextAnalyzer(ActivityWindowSystem& windowSystem, std::shared_ptr<VisualWindowImageSource> images,
        std::shared_ptr<VisualTextRecognizer> recognizer, QObject* parent = nullptr);

    void analyze(const VisualContextCaptureInput& input, const std::vector<QString>& ignoredTargets,
        const std::vector<QString>& referenceNames, const QDateTime& at, bool hasConfirmedObservation,
        Completion completion);

    bool isAnalyzing() const { return m_isAnalyzing; }
    const VisualContextCooldown& cooldown() const { return m_cooldown; }

    // The screenshot's pixel size for a window of this size: at most 1,920 on the longest
    // side and at most 2 pixels per point, each side at least 1.
    static QSize captureSize(const QSizeF& windowSize);
    static std::vector<QString> excludedNames(const VisualContextCaptureInput& input);
    // Both passes over one screenshot; none when recognition failed.
    static std::optional<VisualIdentityEvidence> recognizeIdentity(const QImage& image, VisualContextContainer container,
        const std::vector<QString>& referenceNames, const std::vector<QString>& excludedNames,
        VisualTextRecognizer& recognizer);

private:
    bool isStillMainWindow(qint32 processIdentifier, quint32 windowID);

    ActivityWindowSystem& m_windowSystem;
    std::shared_ptr<VisualWindowImageSource> m_images;
    std::shared_ptr<VisualTextRecognizer> m_recognizer;
    VisualContextCooldown m_cooldown;
    VisualContextAgreement m_agreement;
    bool m_isAnalyzing = false;
};
