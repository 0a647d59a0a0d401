#include "ui/focus/FocusHeroes.h"
#include "ui/controls/PaintedAccessibility.h"
#include "ui/controls/ClampedTextLabel.h"
#include "ui/controls/OverlaidLine.h"

#include "ui/drawer/DrawerPainting.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppLayout.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

// A filled circle in one colour.
class FocusStatusDot : public QWidget {
public:
    FocusStatusDot(int diameter, QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(diameter, diameter);
        // The colour beside a text that says the same.
        PaintedAccessibility::hide(this);
    }
    void setColor(const QColor& color)
    {
        m_color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawEllipse(QRectF(rect()));
    }

private:
    QColor m_color;
};

namespace {
// As wide as the column offers, up to the widget's own maximum, and centred in it.
void addCentred(QVBoxLayout* column, QWidget* widget)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    row->addWidget(widget, 1000);
    row->addStretch(1);
    column->addLayout(row);
}
} // namespace

// --- FocusTopBar ---

FocusTopBar::FocusTopBar(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(72);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void FocusTopBar::setDateTitle(const QString& dateTitle)
{
    const QString text = FocusScreenPresentation::topBarDate(dateTitle);
    if (text == m_date)
        return;
    m_date = text;
    update();
}

void FocusTopBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppColor::canvas());
    painter.fillRect(QRect(0, height() - 1, width(), 1), AppColor::borderSoft());
    const int gutter = AppLayout::gutterContent;
    const QFont title = DrawerPainting::font(AppUIFontSize::heading, QFont::DemiBold);
    const QFont meta = DrawerPainting::font(AppUIFontSize::meta, QFont::Normal);
    const QString titleText = QStringLiteral("专注");
    const QString subtitle = QStringLiteral("进入一段想投入的时间");
    const int titleWidth = QFontMetrics(title).horizontalAdvance(titleText);
    painter.setFont(title);
    painter.setPen(AppColor::textPrimary());
    painter.drawText(QRect(gutter, 0, titleWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, titleText);
    painter.setFont(meta);
    painter.setPen(AppColor::textMuted());
    const int subtitleX = gutter + titleWidth + AppSpacing::x4;
    const int dateWidth = QFontMetrics(meta).horizontalAdvance(m_date);
    // The bar's spacing of 16 on both sides of a gap of at least 16 before the date.
    const int subtitleRoom = width() - gutter - dateWidth - (AppSpacing::x4 + AppSpacing::x4 + AppSpacing::x4) - subtitleX;
    painter.drawText(QRect(subtitleX, 0, std::max(0, subtitleRoom), height()), Qt::AlignVCenter | Qt::AlignLeft,
        QFontMetrics(meta).elidedText(subtitle, Qt::ElideRight, std::max(0, subtitleRoom)));
    painter.setPen(AppColor::textFaint());
    painter.drawText(QRect(0, 0, width() - gutter, height()), Qt::AlignVCenter | Qt::AlignRight, m_date);
}

// --- ReadyHero ---

ReadyHero::ReadyHero(Actions actions, FocusSoundChooserModel::Host sound, QWidget* parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, AppSpacing::x12, 0, AppSpacing::x12);
    column->setSpacing(0);

    // One line, cut at its end where the column is too narrow.
    m_activity = DrawerPainting::oneLineLabel({}, AppUIFontSize::meta, QFont::Normal, AppColor::textMuted(), this);
    m_activity->setAlignment(Qt::AlignCenter);
    m_activity->setObjectName(QStringLiteral("focus-activity"));
    column->addWidget(m_activity);

    column->addSpacing(AppSpacing::x4);
    m_intention = new QLineEdit(this);
    m_intention->setObjectName(QStringLiteral("focus-intention"));
    m_intention->setPlaceholderText(QStringLiteral("写下这次专注的目标（可选）"));
    m_intention->setAccessibleName(m_intention->placeholderText());
    m_intention->setAlignment(Qt::AlignCenter);
    m_intention->setFont(DrawerPainting::font(AppUIFontSize::heading, QFont::DemiBold));
    m_intention->setMaximumWidth(520);
    m_intention->setMinimumWidth(200);
    m_intention->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_intention->setFrame(false);
    m_intention->setStyleSheet(QStringLiteral(
        "QLineEdit { background: transparent; border: none; padding: %1px 0;"
        " color: %2; selection-background-color: %3; }")
                                   .arg(AppSpacing::x2)
                                   .arg(AppColor::textPrimary().name(), AppColor::temporalSignalMuted().name()));
    // Over the field's bottom edge, not a border row that adds to its height.
    new OverlaidLine(m_intention, AppColor::border(), Qt::BottomEdge);
    QPalette palette = m_intention->palette();
    palette.setColor(QPalette::PlaceholderText, AppColor::textFaint());
    m_intention->setPalette(palette);
    connect(m_intention, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_actions.intentionEdited)
            m_actions.intentionEdited(text);
    });
    connect(m_intention, &QLineEdit::returnPressed, this, [this] {
        if (m_actions.start)
            m_actions.start();
    });
    addCentred(column, m_intention);

    column->addSpacing(AppSpacing::x6);
    QFont clockFont = DrawerPainting::font(64, QFont::Normal, true);
    m_clock = new QLabel(this);
    m_clock->setObjectName(QStringLiteral("focus-clock"));
    m_clock->setTextFormat(Qt::PlainText);
    m_clock->setFont(clockFont);
    m_clock->setAlignment(Qt::AlignCenter);
    DrawerPainting::setLabelColor(m_clock, AppColor::textPrimary());
    column->addWidget(m_clock);

    column->addSpacing(AppSpacing::x1);
    m_caption = DrawerPainting::label({}, AppUIFontSize::caption, QFont::Normal, AppColor::textFaint(), this);
    m_caption->setAlignment(Qt::AlignCenter);
    column->addWidget(m_caption);

    column->addSpacing(AppSpacing::x6);
    m_duration = new FocusDurationMenu([this](FocusDuration d) {
        if (m_actions.selectDuration)
            m_actions.selectDuration(d);
    }, this);
    column->addWidget(m_duration, 0, Qt::AlignHCenter);

    column->addSpacing(AppSpacing::x8);
    m_chooser = new FocusSoundHierarchy(std::move(sound), false, this);
    m_chooser->setObjectName(QStringLiteral("ready-sound-chooser"));
    addCentred(column, m_chooser);

    column->addSpacing(AppSpacing::x8);
    m_start = FocusStyles::button({}, QStringLiteral("play.fill"), FocusStyles::start(), this);
    m_start->setObjectName(QStringLiteral("focus-start"));
    connect(m_start, &QAbstractButton::clicked, this, [this] {
        if (m_actions.start)
            m_actions.start();
    });
    column->addWidget(m_start, 0, Qt::AlignHCenter);
    column->addSpacing(AppSpacing::x1);
    m_break = FocusStyles::button(
        QStringLiteral("休息 5 分钟"), QStringLiteral("cup.and.saucer"), FocusStyles::quietAction(), this);
    m_break->setObjectName(QStringLiteral("focus-break"));
    connect(m_break, &QAbstractButton::clicked, this, [this] {
        const auto& action = m_restRunning ? m_actions.endBreak : m_actions.startBreak;
        if (action)
            action();
    });
    column->addWidget(m_break, 0, Qt::AlignHCenter);
}

void ReadyHero::setContent(const QString& activityText, SoundMode sound, FocusDuration duration)
{
    m_activity->setText(activityText);
    m_clock->setText(FocusScreenPresentation::durationClock(duration));
    m_caption->setText(FocusScreenPresentation::durationCaption(duration));
    if (m_duration->selected() != duration || m_duration->text().isEmpty())
        m_duration->setSelected(duration);
    const QString start = FocusScreenPresentation::startButtonText(sound);
    if (m_start->text() != start) {
        m_start->setText(start);
        m_start->updateGeometry();
    }
}

void ReadyHero::setRest(bool running, const QString& text)
{
    m_restRunning = running;
    m_break->setAccessibleName(running ? QStringLiteral("结束休息") : text);
    if (m_break->text() != text) {
        m_break->setText(text);
        m_break->updateGeometry();
    }
}

void ReadyHero::setIntention(const QString& intention)
{
    if (m_intention->text() != intention)
        m_intention->setText(intention);
}

// --- FocusHero ---

FocusHero::FocusHero(Actions actions, std::function<QDateTime()> clock, Calendar calendar, QWidget* parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
    , m_clock(std::move(clock))
    , m_calendar(std::move(calendar))
{
    setObjectName(QStringLiteral("focus-hero"));
    m_main = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_main->setContentsMargins(AppSpacing::x8, AppSpacing::x8, AppSpacing::x8, AppSpacing::x8);
    m_main->setSpacing(AppSpacing::x12);
    // The layout holds the dial's 188 square; the dial itself stands over it, reaching past it.
    m_dialSlot = new QWidget(this);
    m_dialSlot->setFixedSize(FocusDialWidget::diameter, FocusDialWidget::diameter);
    m_dialSlot->installEventFilter(this);
    m_main->addWidget(m_dialSlot, 0, Qt::AlignVCenter | Qt::AlignLeft);
    m_dial = new FocusDialWidget(this);

    auto* detail = new QWidget(this);
    auto* column = new QVBoxLayout(detail);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::x3);

    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(AppSpacing::x2);
    m_dot = new FocusStatusDot(6, detail);
    statusRow->addWidget(m_dot);
    m_status = DrawerPainting::label({}, AppUIFontSize::caption, QFont::Medium, AppColor::textMuted(), detail);
    statusRow->addWidget(m_status);
    statusRow->addStretch(1);
    column->addLayout(statusRow);

    m_intention = new ClampedTextLabel(QString(), DrawerPainting::font(AppUIFontSize::heading, QFont::DemiBold),
        AppColor::textPrimary(), 2, ClampedTextLabel::Elide::end, 0, detail);
    m_intention->setObjectName(QStringLiteral("focus-hero-intention"));
    column->addWidget(m_intention);

    m_projectRow = new QWidget(detail);
    auto* projectLine = new QHBoxLayout(m_projectRow);
    projectLine->setContentsMargins(0, 0, 0, 0);
    projectLine->setSpacing(6);
    m_projectDot = new FocusStatusDot(7, m_projectRow);
    projectLine->addWidget(m_projectDot);
    m_projectName
        = DrawerPainting::oneLineLabel({}, AppUIFontSize::caption, QFont::Medium, AppColor::textSecondary(), m_projectRow);
    projectLine->addWidget(m_projectName, 1);
    column->addWidget(m_projectRow);

    m_detail = new ClampedTextLabel(QString(), DrawerPainting::font(AppUIFontSize::body, QFont::Normal),
        AppColor::textSecondary(), 2, ClampedTextLabel::Elide::end, 0, detail);
    m_detail->setObjectName(QStringLiteral("focus-hero-detail"));
    m_detail->setMaximumWidth(460);
    column->addWidget(m_detail);

    m_chips = new QWidget(detail);
    m_chipsLayout = new QBoxLayout(QBoxLayout::LeftToRight, m_chips);
    m_chipsLayout->setContentsMargins(0, 0, 0, 0);
    m_chipsLayout->setSpacing(6);
    column->addWidget(m_chips);

    auto* controls = new QHBoxLayout;
    controls->setContentsMargins(0, AppSpacing::x1, 0, 0);
    controls->setSpacing(AppSpacing::x2);
    m_pause = FocusStyles::button(QStringLiteral("暂停"), QStringLiteral("pause.fill"), FocusStyles::ghost(), detail);
    m_pause->setObjectName(QStringLiteral("focus-pause"));
    m_resume = FocusStyles::button(QStringLiteral("继续"), QStringLiteral("play.fill"), FocusStyles::primary(), detail);
    m_resume->setObjectName(QStringLiteral("focus-resume"));
    m_end = FocusStyles::button(QStringLiteral("结束专注"), QStringLiteral("stop.fill"), FocusStyles::ghost(), detail);
    m_end->setObjectName(QStringLiteral("focus-end"));
    connect(m_pause, &QAbstractButton::clicked, this, [this] { m_actions.pause(); });
    connect(m_resume, &QAbstractButton::clicked, this, [this] { m_actions.resume(); });
    connect(m_end, &QAbstractButton::clicked, this, [this] { m_actions.end(); });
    controls->addWidget(m_pause);
    controls->addWidget(m_resume);
    controls->addWidget(m_end);
    controls->addStretch(1);
    column->addLayout(controls);

    m_main->addWidget(detail, 1, Qt::AlignVCenter);

    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &FocusHero::tick);
    m_timer->start();
}

QColor FocusHero::accent() const
{
    return m_content.phase == FocusPhase::paused ? AppColor::textFaint() : AppColor::temporalSignal();
}

void FocusHero::setContent(const Content& content)
{
    m_content = content;
    const bool paused = content.phase == FocusPhase::paused;
    m_dot->setColor(accent());
    m_status->setText(FocusScreenPresentation::statusText(content.phase));
    m_intention->setText(FocusScreenPresentation::heroIntention(content.intention));
    m_projectRow->setVisible(content.project.has_value());
    if (content.project) {
        m_projectDot->setColor(AppColor::projectColor(content.project->colorToken));
        m_projectName->setText(content.project->name);
    }
    const QString detail = FocusScreenPresentation::detailText(content.session, m_calendar);
    m_detail->setText(detail);
    m_detail->setVisible(!detail.isEmpty());
    const QStringList chips = FocusScreenPresentation::evidenceChips(content.session, content.activityNames);
    if (chips != m_chipTexts) {
        m_chipTexts = chips;
        while (QLayoutItem* item = m_chipsLayout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const QString& text : chips)
            m_chipsLayout->addWidget(new EvidenceChip(text, m_chips));
        m_chipsLayout->addStretch(1);
    }
    m_chips->setVisible(!chips.isEmpty());
    // The button shown in place of the pressed one keeps its keyboard.
    ShellButton* shown = paused ? m_resume : m_pause;
    ShellButton* gone = paused ? m_pause : m_resume;
    const bool held = gone->hasFocus();
    shown->setVisible(true);
    if (held)
        shown->setFocus(Qt::OtherFocusReason);
    gone->setVisible(false);
    m_dial->setSession(content.session, content.phase);
    m_dial->update();
    tick();
    arrange();
    update();
}

void FocusHero::tick() { m_dial->tick(m_clock()); }

QStringList FocusHero::chipTexts() const { return m_chipTexts; }

bool FocusHero::isStacked() const { return m_main->direction() == QBoxLayout::TopToBottom; }

int FocusHero::chipsRowWidth() const
{
    int width = 0;
    int count = 0;
    for (int i = 0; i < m_chipsLayout->count(); ++i) {
        if (auto* w = m_chipsLayout->itemAt(i)->widget()) {
            width += w->sizeHint().width();
            ++count;
        }
    }
    // 6 between neighbouring chips, none after the last.
    return width + 6 * std::max(0, count - 1);
}

int FocusHero::idealDetailWidth() const
{
    // The column's widest row, each on one line: what the column asks for before anything wraps.
    const auto advance = [](const QLabel* label) { return DrawerPainting::textWidth(label->font(), label->text()); };
    const auto whole = [](const ClampedTextLabel* label) { return DrawerPainting::textWidth(label->font(), label->text()); };
    int widest = 6 + AppSpacing::x2 + advance(m_status);
    widest = std::max(widest, whole(m_intention));
    if (m_content.project)
        widest = std::max(widest, 7 + 6 + advance(m_projectName));
    if (!m_detail->text().isEmpty())
        widest = std::max(widest, std::min(460, whole(m_detail)));
    if (!m_chipTexts.isEmpty())
        widest = std::max(widest, chipsRowWidth());
    const ShellButton* first = m_content.phase == FocusPhase::paused ? m_resume : m_pause;
    widest = std::max(widest, first->sizeHint().width() + AppSpacing::x2 + m_end->sizeHint().width());
    return widest;
}

void FocusHero::arrange()
{
    // Side by side when the dial, the gap and the detail column's ideal width fit; else stacked.
    const int inner = width() - 2 * AppSpacing::x8;
    const int chipsWidth = chipsRowWidth();
    const bool side = inner >= 188 + AppSpacing::x12 + idealDetailWidth();
    m_main->setDirection(side ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_main->setSpacing(side ? AppSpacing::x12 : AppSpacing::x6);
    const int detailWidth = side ? inner - 188 - AppSpacing::x12 : inner;
    m_chipsLayout->setDirection(chipsWidth <= detailWidth ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

bool FocusHero::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_dialSlot && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        m_dial->move(m_dialSlot->pos() - QPoint(FocusDialWidget::overhang, FocusDialWidget::overhang));
    return QWidget::eventFilter(watched, event);
}

void FocusHero::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void FocusHero::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), AppRadius::large, AppRadius::large);
    painter.setClipPath(card);
    painter.fillPath(card, AppColor::workbench());
    painter.fillRect(QRectF(0, 0, 2, height()), accent());
}
