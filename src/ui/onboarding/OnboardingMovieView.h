#pragma once

#include "app/onboarding/OnboardingModel.h"
#include "platform/linux/ProcessMemory.h"

#include <QWidget>

#include <optional>

class QAbstractButton;
class QLabel;
class QMediaPlayer;
class MovieFrameSurface;

// One stage's demonstration movie, played muted (no audio output at all) at a 1.6 ratio on
// black, with play/pause and replay under it. It starts when shown (not under reduced
// motion), stops and rewinds at its end or when it leaves, pauses when the window goes
// inactive or reduced motion is turned on while it is shown, and shows "视频暂时无法播放" with both buttons disabled when the file is missing
// or this desktop cannot decode it.
class OnboardingMovieView : public QWidget {
    Q_OBJECT
public:
    OnboardingMovieView(OnboardingStoryStage stage, std::optional<QString> movieFile, QWidget* parent = nullptr);
    ~OnboardingMovieView() override;

    // Another stage's movie in the same player and video output, from its start (playing
    // when shown and motion is not reduced).
    void setStage(OnboardingStoryStage stage, std::optional<QString> movieFile);

    OnboardingStoryStage stage() const { return m_stage; }
    bool isPlaying() const { return m_playing; }
    bool showsFallback() const;
    QMediaPlayer* player() const { return m_player; }
    QAbstractButton* playButton() const { return m_play; }
    QAbstractButton* replayButton() const { return m_replay; }
    QLabel* fallbackLabel() const { return m_fallback; }
    void play();
    void pause();
    void replay();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void load(std::optional<QString> movieFile);
    void showFallback();
    void layoutMovie();
    void refreshControls();

    OnboardingStoryStage m_stage;
    // Made before the player and kept until it is gone (the destructor deletes the player).
    ProcessMemory::MoviePlaybackMemory m_playbackMemory;
    QMediaPlayer* m_player = nullptr;
    MovieFrameSurface* m_video = nullptr;
    QLabel* m_fallback = nullptr;
    QWidget* m_area = nullptr;
    QAbstractButton* m_play = nullptr;
    QAbstractButton* m_replay = nullptr;
    bool m_playing = false;
    bool m_unplayable = false;
    // Set by a stage switch: the previous movie's buffers are returned once the next one opened.
    bool m_returnsFreedMemory = false;
};
