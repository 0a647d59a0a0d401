#include "capture/visual/LocalVisualContextAnalyzer.h"

#include "core/BackgroundPool.h"
#include "capture/ActivityWindowSystem.h"
#include "capture/ForegroundWindowSelection.h"
#include "core/visual/VisualIdentityResolver.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <cmath>

LocalVisualContextAnalyzer::LocalVisualContextAnalyzer(ActivityWindowSystem& windowSystem,
    std::shared_ptr<VisualWindowImageSource> images, std::shared_ptr<VisualTextRecognizer> recognizer, QObject* parent)
    : QObject(parent)
    , m_windowSystem(windowSystem)
    , m_images(std::move(images))
    , m_recognizer(std::move(recognizer))
{
}

QSize LocalVisualContextAnalyzer::captureSize(const QSizeF& windowSize)
{
    const double longest = std::max(windowSize.width(), windowSize.height());
    const double scale = longest <= 1 ? maximumScale : std::min(maximumScale, longestSide / longest);
    const auto side = [&](double points) {
        const double pixels = std::trunc(points * scale);
        return std::max(1, static_cast<int>(std::min(pixels, 1e6)));
    };
    return {side(windowSize.width()), side(windowSize.height())};
}

std::vector<QString> LocalVisualContextAnalyzer::excludedNames(const VisualContextCaptureInput& input)
{
    QString lastBundlePiece;
    if (input.bundleId) {
        const QStringList pieces = input.bundleId->split(QLatin1Char('.'), Qt::SkipEmptyParts);
        if (!pieces.isEmpty())
            lastBundlePiece = pieces.last();
    }
    return {input.appName, input.windowTitle.value_or(QString()), lastBundlePiece};
}

bool LocalVisualContextAnalyzer::isStillMainWindow(qint32 processIdentifier, quint32 windowID)
{
    const auto front = m_windowSystem.frontApplication();
    if (!front || front->processIdentifier != processIdentifier)
        return false;
    const auto list = m_windowSystem.windowList(processIdentifier);
    if (!list)
        return false;
    return ForegroundWindowSelection::mainWindowID(*list, processIdentifier, front->focusedWindow)
        == windowID;
}

std::optional<VisualIdentityEvidence> LocalVisualContextAnalyzer::recognizeIdentity(const QImage& image,
    VisualContextContainer container, const std::vector<QString>& referenceNames,
    const std::vector<QString>& excludedNames, VisualTextRecognizer& recognizer)
{
    if (!referenceNames.empty()) {
        // Only lines tall enough for the resolver to score are worth reading.
        const auto lines = recognizer.recognizeLines(image, VisualIdentityResolver::minimumObservationHeight);
        if (!lines)
            return std::nullopt;
        if (auto found
            = VisualIdentityResolver::resolve(*lines, referenceNames, excludedNames, true, false, container))
            return found;
    }
    std::vector<VisualTextObservation> chrome;
    for (const QRectF& region : {topBand, leftColumn}) {
        // The region is normalised with the origin at the lower left; the crop is in
        // pixels from the top left, made whole outwards.
        const double width = image.width();
        const double height = image.height();
        const int left = static_cast<int>(std::floor(region.x() * width));
        const int top = static_cast<int>(std::floor((1.0 - (region.y() + region.height())) * height));
        const int right = static_cast<int>(std::ceil((region.x() + region.width()) * width));
        const int bottom = static_cast<int>(std::ceil((1.0 - region.y()) * height));
        const QRect crop = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).intersected(image.rect());
        if (crop.isEmpty())
            continue;
        const auto lines = recognizer.recognizeLines(image.copy(crop),
            VisualIdentityResolver::minimumObservationHeight * height / static_cast<double>(crop.height()));
        if (!lines)
            return std::nullopt;
        for (VisualTextObservation line : *lines) {
            const QRectF box = line.boundingBox;
            line.boundingBox = QRectF(region.x() + box.x() * region.width(), region.y() + box.y() * region.height(),
                box.width() * region.width(), box.height() * region.height());
            chrome.push_back(std::move(line));
        }
    }
    return VisualIdentityResolver::resolve(chrome, referenceNames, excludedNames, false, true, container);
}

void LocalVisualContextAnalyzer::analyze(const VisualContextCaptureInput& input,
    const std::vector<QString>& ignoredTargets, const std::vector<QString>& referenceNames, const QDateTime& at,
    bool hasConfirmedObservation, Completion completion)
{
    if (m_isAnalyzing || !m_windowSystem.isScreenCapturePermitted() || !m_images || !m_recognizer
        || !m_images->isAvailable() || !VisualContextTriggerPolicy::shouldAnalyze(input, true, ignoredTargets)
        || !input.windowID) {
        completion(std::nullopt);
        return;
    }
    const quint32 windowID = *input.windowID;
    if (!m_cooldown.claim(windowID, at, hasConfirmedObservation ? confirmedObservationInterval : defaultInterval)) {
        completion(std::nullopt);
        return;
    }
    m_isAnalyzing = true;

    const VisualContextContainer container
        = VisualContextContainerRule::resolve(input.appName, input.bundleId, input.windowTitle, input.urlHost);
    const std::vector<QString> excluded = excludedNames(input);
    const auto finish = [completion](std::optional<QImage> image, std::optional<VisualIdentityEvidence> candidate,
                            const QDateTime& at, quint32 windowID, QPointer<LocalVisualContextAnalyzer> self) {
        if (self)
            self->m_isAnalyzing = false;
        if (!image) {
            completion(std::nullopt);
            return;
        }
        std::optional<VisualIdentityEvidence> confirmed;
        if (self)
            confirmed = self->m_agreement.confirm(candidate, windowID, at);
        completion(Analysis{candidate, confirmed, *image});
    };

    // The window must still be the front process's main window, on screen, before and after
    // its size is read.
    std::optional<QSize> size;
    if (isStillMainWindow(input.processIdentifier, windowID))
        size = m_images->onScreenWindowSize(windowID);
    if (!size || !isStillMainWindow(input.processIdentifier, windowID)) {
        finish(std::nullopt, std::nullopt, at, windowID, this);
        return;
    }

    QPointer<LocalVisualContextAnalyzer> self(this);
    const QSize pixels = captureSize(QSizeF(*size));
    auto images = m_images;
    auto recognizer = m_recognizer;
    backgroundPool()->start([=]() {
        std::optional<QImage> image;
        std::optional<VisualIdentityEvidence> candidate;
        try {
            if (auto raw = images->captureWindow(windowID)) {
                image = raw->size() == pixels ? *raw
                                              : raw->scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                candidate = recognizeIdentity(*image, container, referenceNames, excluded, *recognizer);
            }
        } catch (...) {
            image.reset();
            candidate.reset();
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [=]() { finish(image, candidate, at, windowID, self); },
            Qt::QueuedConnection);
    });
}
