#pragma once

#include "capture/visual/LocalVisualContextAnalyzer.h"

#include <memory>
#include <mutex>

namespace tesseract {
class TessBaseAPI;
}

// Text lines of an image by Tesseract with Simplified Chinese and English. The engine is
// loaded on first use and kept; calls are serialised.
class TesseractTextRecognizer final : public VisualTextRecognizer {
public:
    // "chi_sim+eng" unless told otherwise; dataPath empty: Tesseract's own default.
    explicit TesseractTextRecognizer(QString languages = QStringLiteral("chi_sim+eng"), QString dataPath = {});
    ~TesseractTextRecognizer() override;

    std::optional<std::vector<VisualTextObservation>> recognize(const QImage& image) override;
    // A layout pass finds the text lines first; only those of the height asked for are read.
    std::optional<std::vector<VisualTextObservation>> recognizeLines(const QImage& image, double minimumHeight) override;

    // Tesseract separates Chinese characters with spaces; the resolver expects the text as
    // it stands on screen.
    static QString joinedCjkText(const QString& text);

private:
    bool ensureEngine();
    // The lines of the last Recognize, in the image's normalised coordinates.
    void appendLines(std::vector<VisualTextObservation>& lines, double width, double height);

    QString m_languages;
    QString m_dataPath;
    std::mutex m_mutex;
    std::unique_ptr<tesseract::TessBaseAPI> m_api;
    bool m_initFailed = false;
};
