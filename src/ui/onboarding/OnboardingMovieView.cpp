#include "ui/onboarding/OnboardingMovieView.h"
#include "ui/controls/FocusRing.h"

#include "platform/linux/MovieDecoding.h"
#include "platform/linux/ProcessMemory.h"
#include "platform/linux/desktop/ReducedMotion.h"
#include "ui/icons/AppIcons.h"
#include "ui/onboarding/MovieFrameSurface.h"
#include "ui/shell/ShellPainting.h"
#include "ui/style/AppColor.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaPlayer>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>

namespace {

class SymbolButton : public QAbstractButton {
public:
    explicit SymbolButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        setFixedSize(24, 24);
        setFocusPolicy(Qt::StrongFocus);
    }
    void setSymbol(const QString& symbol)
    {
        m_symbol = symbol;
        update();
    }
    QString symbolName() const { return m_symbol; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setOpacity(isEnabled() ? 1.0 : 0.4);
        // No size is given for these symbols: the body size, centred in the 24-point frame.
        painter.drawPixmap(QPointF(5.5, 5.5), AppIcons::symbol(m_symbol, AppColor::textSecondary(), 13, devicePixelRatioF()));
        FocusRing::paint(painter, this, QRectF(rect()), 4);
    }

private:
    QString m_symbol;
};

} // namespace

OnboardingMovieView::OnboardingMovieView(OnboardingStoryStage stage, std::optional<QString> movieFile, QWidget* parent)
    : QWidget(parent)
    , m_stage(stage)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_area = new QWidget(this);
    m_area->setAccessibleName(OnboardingModel::stageTitle(stage) + QStringLiteral("演示视频"));
    column->addWidget(m_area, 1);
    m_fallback = new QLabel(QStringLiteral("视频暂时无法播放"), m_area);
    m_fallback->setAlignment(Qt::AlignCenter);
    m_fallback->setFont(ShellPainting::font(13));
    QPalette palette = m_fallback->palette();
    palette.setColor(QPalette::WindowText, AppColor::textMuted());
    m_fallback->setPalette(palette);
    m_fallback->hide();
    auto* controls = new QHBoxLayout;
    controls->setSpacing(16);
    controls->addStretch(1);
    auto* play = new SymbolButton(this);
    auto* replay = new SymbolButton(this);
    replay->setSymbol(QStringLiteral("arrow.counterclockwise"));
    replay->setToolTip(QStringLiteral("重新播放"));
    replay->setAccessibleName(QStringLiteral("重新播放视频"));
    m_play = play;
    m_replay = replay;
    controls->addWidget(play);
    controls->addWidget(replay);
    controls->addStretch(1);
    column->addLayout(controls);
    connect(m_play, &QAbstractButton::clicked, this, [this] { m_playing ? pause() : this->play(); });
    connect(m_replay, &QAbstractButton::clicked, this, &OnboardingMovieView::replay);

    // No audio output is attached: the movies play muted. One player and one video output
    // serve every stage: a switch changes only the source. Its decoder's threads are bounded
    // before the first pipeline is built.
    MovieDecoding::limitDecoderThreads();
    m_player = new QMediaPlayer(this);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::LoadedMedia && m_returnsFreedMemory) {
            // The previous source's decoder is gone by now; its frames were freed together.
            m_returnsFreedMemory = false;
            ProcessMemory::returnFreedMemory();
        }
        if (status == QMediaPlayer::EndOfMedia) {
            pause();
            m_player->setPosition(0);
        } else if (status == QMediaPlayer::LoadedMedia && m_playing
            && m_player->playbackState() != QMediaPlayer::PlayingState) {
            // Asked to play while the file was still opening: it starts now, from its start.
            m_player->play();
        } else if (status == QMediaPlayer::InvalidMedia) {
            showFallback();
        }
    });
    connect(m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error, const QString&) {
        if (error != QMediaPlayer::NoError)
            showFallback();
    });
    load(std::move(movieFile));
    connect(&ReducedMotion::notifier(), &ReducedMotionNotifier::changed, this, [this](bool reduced) {
        // Only a change to reduced motion while shown acts; turning it off again leaves the movie as it is.
        if (reduced && isVisible())
            pause();
    });
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            pause();
    });
    refreshControls();
}

OnboardingMovieView::~OnboardingMovieView()
{
    // The player and its pipeline go first, while the movie's allocator settings still hold.
    if (!m_player)
        return;
    m_player->disconnect(this);
    m_player->stop();
    delete m_player;
    m_player = nullptr;
}

void OnboardingMovieView::load(std::optional<QString> movieFile)
{
    m_unplayable = false;
    m_playing = false;
    m_fallback->hide();
    if (!movieFile) {
        m_player->setSource(QUrl());
        showFallback();
        return;
    }
    if (!m_video) {
        m_video = new MovieFrameSurface(m_area);
        m_video->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_player->setVideoSink(m_video->sink());
        layoutMovie();
    }
    m_video->show();
    m_player->setSource(QUrl::fromLocalFile(*movieFile));
}

void OnboardingMovieView::setStage(OnboardingStoryStage stage, std::optional<QString> movieFile)
{
    m_stage = stage;
    m_area->setAccessibleName(OnboardingModel::stageTitle(stage) + QStringLiteral("演示视频"));
    m_player->stop();
    m_returnsFreedMemory = true;
    load(std::move(movieFile));
    refreshControls();
    if (isVisible() && !ReducedMotion::isReduced() && !m_unplayable)
        play();
}

bool OnboardingMovieView::showsFallback() const
{
    return m_unplayable;
}

void OnboardingMovieView::showFallback()
{
    // A missing file or one this desktop cannot decode: said plainly, no dead controls.
    m_unplayable = true;
    m_playing = false;
    if (m_player)
        m_player->stop();
    if (m_video)
        m_video->hide();
    m_fallback->show();
    refreshControls();
}

void OnboardingMovieView::play()
{
    if (m_unplayable)
        return;
    m_playing = true;
    // A play before the file is open would leave the first frame standing on some backends;
    // it is carried out once the file has loaded.
    if (m_player->mediaStatus() != QMediaPlayer::LoadingMedia)
        m_player->play();
    refreshControls();
}

void OnboardingMovieView::pause()
{
    if (!m_unplayable && m_player)
        m_player->pause();
    m_playing = false;
    refreshControls();
}

void OnboardingMovieView::replay()
{
    if (m_unplayable)
        return;
    m_player->setPosition(0);
    play();
}

void OnboardingMovieView::refreshControls()
{
    auto* play = static_cast<SymbolButton*>(m_play);
    play->setSymbol(m_playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"));
    play->setToolTip(m_playing ? QStringLiteral("暂停") : QStringLiteral("播放"));
    play->setAccessibleName(m_playing ? QStringLiteral("暂停视频") : QStringLiteral("播放视频"));
    m_play->setEnabled(!m_unplayable);
    m_replay->setEnabled(!m_unplayable);
}

void OnboardingMovieView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    layoutMovie();
    if (!ReducedMotion::isReduced() && !m_unplayable) {
        if (m_player->position() != 0)
            m_player->setPosition(0);
        play();
    }
}

void OnboardingMovieView::hideEvent(QHideEvent* event)
{
    pause();
    if (!m_unplayable && m_player->position() != 0)
        m_player->setPosition(0);
    QWidget::hideEvent(event);
}

void OnboardingMovieView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutMovie();
}

void OnboardingMovieView::layoutMovie()
{
    const QSize area = m_area->size();
    QSize fitted = QSize(16, 10).scaled(area, Qt::KeepAspectRatio);
    const QRect movie(QPoint((area.width() - fitted.width()) / 2, (area.height() - fitted.height()) / 2), fitted);
    if (m_video)
        m_video->setGeometry(movie);
    m_fallback->setGeometry(movie);
    update();
}

void OnboardingMovieView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QSize area = m_area->size();
    const QSize fitted = QSize(16, 10).scaled(area, Qt::KeepAspectRatio);
    painter.fillRect(QRect(m_area->pos() + QPoint((area.width() - fitted.width()) / 2, (area.height() - fitted.height()) / 2),
                         fitted),
        Qt::black);
}
