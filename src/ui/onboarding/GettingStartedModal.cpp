#include "ui/controls/SpacedPlainText.h"
#include "ui/onboarding/GettingStartedModal.h"
#include "ui/controls/OutlinedControl.h"

#include "app/onboarding/GettingStartedProgressStore.h"
#include "platform/linux/desktop/ReducedMotion.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/icons/AppIcons.h"
#include "ui/onboarding/GettingStartedDiagrams.h"
#include "ui/onboarding/OnboardingButton.h"
#include "ui/controls/FocusRing.h"
#include "ui/controls/FocusRingOverlay.h"
#include "ui/onboarding/OnboardingMotion.h"
#include "ui/shell/ShellPainting.h"
#include "ui/style/AppColor.h"

#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace {

QLabel* label(const QString& value, int size, QFont::Weight weight, const QColor& color, QWidget* parent)
{
    auto* text = new QLabel(value, parent);
    text->setTextFormat(Qt::PlainText);
    text->setFont(ShellPainting::font(size, weight));
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, color);
    text->setPalette(palette);
    return text;
}

// A row-wide plain button: its text, flexible space, and a symbol that may turn.
class PlainRowButton : public QAbstractButton {
public:
    PlainRowButton(const QString& text, int size, QFont::Weight weight, const QColor& color, QString symbol,
        int symbolSize, QColor symbolColor, QWidget* parent)
        : QAbstractButton(parent)
        , m_size(size)
        , m_weight(weight)
        , m_color(color)
        , m_symbol(std::move(symbol))
        , m_symbolSize(symbolSize)
        , m_symbolColor(std::move(symbolColor))
    {
        setText(text);
        setFocusPolicy(Qt::StrongFocus);
    }
    // Degrees the symbol is turned by (the chevron turns 180 while its topic opens).
    void setTurn(qreal degrees)
    {
        m_turn = degrees;
        update();
    }
    qreal turn() const { return m_turn; }
    void setTrailingSymbolAfterText(bool after) { m_afterText = after; }
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(ShellPainting::font(m_size, m_weight));
        const int textWidth = int(std::ceil(metrics.horizontalAdvance(text())));
        return { textWidth + symbolReserve(), std::max(int(std::ceil(metrics.height())), m_minimumHeight) };
    }
    QSize minimumSizeHint() const override
    {
        // A symbol that follows the text keeps the whole text: it is never cut.
        return m_afterText ? sizeHint() : QAbstractButton::minimumSizeHint();
    }
    int m_minimumHeight = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QFont font = ShellPainting::font(m_size, m_weight);
        painter.setFont(font);
        painter.setPen(m_color);
        const QFontMetricsF metrics(font);
        const qreal reserve = symbolReserve();
        const QString shown = metrics.elidedText(text(), Qt::ElideRight, width() - reserve);
        painter.drawText(QRectF(0, 0, width() - reserve, height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
        const qreal symbolX = m_afterText ? metrics.horizontalAdvance(shown) + 8 : width() - m_symbolSize;
        painter.translate(symbolX + m_symbolSize / 2.0, height() / 2.0);
        painter.rotate(m_turn);
        painter.drawPixmap(QPointF(-m_symbolSize / 2.0, -m_symbolSize / 2.0),
            AppIcons::symbol(m_symbol, m_symbolColor, m_symbolSize, devicePixelRatioF()));
        // The focus ring is drawn around the header, outside it (FocusRingOverlay).
    }

private:
    // The symbol and its gap: 8 after the text, at least 16 before a trailing one.
    // After the text: 8 apart. At the trailing edge: the row's 16 on both sides of a space of at least 16.
    int symbolReserve() const { return m_symbolSize + (m_afterText ? 8 : 16 + 16 + 16); }

    int m_size;
    QFont::Weight m_weight;
    QColor m_color;
    QString m_symbol;
    int m_symbolSize;
    QColor m_symbolColor;
    qreal m_turn = 0;
    bool m_afterText = false;
};

class CloseButton : public QAbstractButton {
public:
    explicit CloseButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        setFixedSize(32, 32);
        setToolTip(QStringLiteral("关闭"));
        setAccessibleName(QStringLiteral("关闭开始使用指南"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // A plain button: no fill under the pointer or the press.
        QPainter painter(this);
        painter.drawPixmap(QPointF(9.5, 9.5), AppIcons::symbol(QStringLiteral("xmark"), AppColor::textMuted(), 13, devicePixelRatioF()));
        FocusRing::paint(painter, this, QRectF(rect()), 6);
    }
};

class SectionBox : public OutlinedBox {
public:
    explicit SectionBox(QWidget* parent)
        : OutlinedBox(6, AppColor::workbench(), AppColor::borderSoft(), parent)
    {
    }
};

QWidget* divider(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, AppColor::borderSoft());
    line->setPalette(palette);
    return line;
}

} // namespace

class GettingStartedProgressBar : public QWidget {
public:
    explicit GettingStartedProgressBar(QWidget* parent)
        : QWidget(parent)
    {
        setFixedHeight(3);
        setAccessibleName(QStringLiteral("开始使用进度"));
    }
    void setFraction(double fraction, int done, int total)
    {
        m_fraction = fraction;
        setAccessibleDescription(QStringLiteral("已了解 %1 项，共 %2 项").arg(done).arg(total));
        update();
    }
    double fraction() const { return m_fraction; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        ShellPainting::fillRounded(painter, rect(), 1.5, AppColor::meterTrack());
        if (m_fraction > 0)
            ShellPainting::fillRounded(painter, QRectF(0, 0, width() * m_fraction, height()), 1.5, AppColor::meterFill());
    }

private:
    double m_fraction = 0;
};

GettingStartedModal::GettingStartedModal(
    GettingStartedProgressStore& progress, std::function<void(ShellSection)> selectSection, QWidget* parent)
    : QWidget(parent)
    , m_progress(progress)
    , m_selectSection(std::move(selectSection))
    , m_expanded(QStringLiteral("visual-assistance"))
{
    // 920 × 720 where the window has room; in a smaller window the sheet shrinks to the
    // host's margins and its topics scroll.
    setMinimumSize(420, 320);
    resize(sizeHint());
    setAccessibleName(QStringLiteral("开始使用"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    header->setFixedHeight(64);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(24, 0, 24, 0);
    headerRow->addWidget(label(QStringLiteral("开始使用"), 17, QFont::DemiBold, AppColor::textPrimary(), header));
    headerRow->addStretch(1);
    m_close = new CloseButton(header);
    headerRow->addWidget(m_close);
    connect(m_close, &QAbstractButton::clicked, this, &GettingStartedModal::dismissRequested);
    column->addWidget(header);

    auto* summary = new QWidget(this);
    auto* summaryColumn = new QVBoxLayout(summary);
    summaryColumn->setContentsMargins(48, 0, 48, 20);
    summaryColumn->setSpacing(12);
    auto* line = new QHBoxLayout;
    line->setSpacing(12);
    m_summary = label(QString(), 11, QFont::Medium, AppColor::textMuted(), summary);
    // The line stands on its texts' first baseline: the 11-point count is lowered by what the
    // 13-point texts beside it rise above it.
    const int baselineDrop = QFontMetrics(ShellPainting::font(13, QFont::DemiBold)).ascent()
        - QFontMetrics(ShellPainting::font(11, QFont::Medium)).ascent();
    m_summary->setContentsMargins(0, baselineDrop, 0, 0);
    m_summary->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    line->addWidget(m_summary, 0, Qt::AlignTop);
    // The line's spacing stands on both sides of the flexible space (a spacer takes none of its own).
    line->addSpacing(12);
    line->addStretch(1);
    auto* next = new PlainRowButton(QString(), 13, QFont::DemiBold, AppColor::textPrimary(),
        QStringLiteral("arrow.down"), 11, AppColor::textPrimary(), summary);
    next->setTrailingSymbolAfterText(true);
    next->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    next->setToolTip(QStringLiteral("展开下一项"));
    next->setAccessibleDescription(QStringLiteral("展开指南中的下一项"));
    m_next = next;
    FocusRingOverlay::attach(next, 6);
    line->addWidget(m_next, 0, Qt::AlignTop);
    m_allDone = label(QStringLiteral("已经全部了解"), 13, QFont::Medium, AppColor::textSecondary(), summary);
    m_allDone->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    line->addWidget(m_allDone, 0, Qt::AlignTop);
    summaryColumn->addLayout(line);
    m_bar = new GettingStartedProgressBar(summary);
    summaryColumn->addWidget(m_bar);
    column->addWidget(summary);
    column->addWidget(divider(this));
    connect(m_next, &QAbstractButton::clicked, this, [this] {
        if (const auto topic = m_progress.nextTopic())
            expand(topic->id, true);
    });

    QScrollArea* scroll = DrawerPainting::scrollArea(this, true); // the dark thin scroll bar
    // Its rows take the keyboard; the area itself has nothing to say.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    auto* outer = new QHBoxLayout(content);
    outer->setContentsMargins(48, 32, 48, 32);
    auto* sections = new QVBoxLayout;
    sections->setSpacing(32);
    outer->addStretch(1);
    outer->addLayout(sections, 0);
    outer->addStretch(1);
    for (const auto& section : GettingStartedGuideContent::sections()) {
        auto* sectionColumn = new QVBoxLayout;
        sectionColumn->setSpacing(12);
        sectionColumn->addWidget(label(section.title, 12, QFont::DemiBold, AppColor::textMuted(), content));
        auto* box = new SectionBox(content);
        box->setFixedWidth(700);
        auto* rows = new QVBoxLayout(box);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        for (std::size_t i = 0; i < section.topics.size(); ++i) {
            const GettingStartedGuideTopic& topic = section.topics[i];
            if (i > 0)
                rows->addWidget(divider(box));
            Row row;
            auto* rowLine = new QHBoxLayout;
            rowLine->setContentsMargins(20, 0, 20, 0);
            rowLine->setSpacing(16);
            row.checkbox = new QCheckBox(box);
            row.checkbox->setAccessibleName(QStringLiteral("已了解：") + topic.title);
            FocusRingOverlay::attach(row.checkbox, 4);
            rowLine->addWidget(row.checkbox);
            auto* title = new PlainRowButton(topic.title, 13, QFont::Medium, AppColor::textPrimary(),
                QStringLiteral("chevron.down"), 11, AppColor::textMuted(), box);
            title->m_minimumHeight = 58;
            title->setMinimumHeight(58);
            title->setAccessibleName(topic.title);
            title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            FocusRingOverlay::attach(title, 6);
            row.title = title;
            rowLine->addWidget(title, 1);
            rows->addLayout(rowLine);
            row.body = new QWidget(box);
            auto* body = new QVBoxLayout(row.body);
            body->setContentsMargins(20, 0, 20, 20);
            body->setSpacing(16);
            auto* detail = label(topic.detail, 13, QFont::Normal, AppColor::textSecondary(), row.body);
            setSpacedPlainText(detail, topic.detail, 3);
            detail->setWordWrap(true);
            body->addWidget(detail);
            if (topic.id == QLatin1String("day-plan"))
                body->addWidget(new GettingStartedDiagram(GettingStartedDiagram::Kind::dayPlanSources, row.body));
            else if (topic.id == QLatin1String("time-block"))
                body->addWidget(new GettingStartedDiagram(GettingStartedDiagram::Kind::manualTimeBlock, row.body));
            else if (topic.id == QLatin1String("daily-review"))
                body->addWidget(new GettingStartedDiagram(GettingStartedDiagram::Kind::dailyReviewLocation, row.body));
            row.action = new OnboardingButton(topic.actionTitle, OnboardingButton::Kind::filled, row.body);
            row.action->setFilledLook(AppColor::temporalSignalMuted(), AppColor::textPrimary(), 40, 16, 13);
            row.action->setShowsPress(false); // a plain button on its fill: nothing while pressed
            body->addWidget(row.action, 0, Qt::AlignLeft);
            rows->addWidget(row.body);
            const QString id = topic.id;
            const ShellSection destination = topic.destination;
            connect(row.checkbox, &QCheckBox::clicked, this, [this, id](bool checked) { m_progress.setCompleted(checked, id); });
            connect(title, &QAbstractButton::clicked, this, [this, id] {
                expand(m_expanded == id ? std::nullopt : std::optional(id), true);
            });
            connect(row.action, &QAbstractButton::clicked, this, [this, destination] {
                if (m_selectSection)
                    m_selectSection(destination);
                Q_EMIT dismissRequested();
            });
            m_rows.emplace(id, row);
        }
        sectionColumn->addWidget(box);
        sections->addLayout(sectionColumn);
    }
    sections->addStretch(1);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);
    connect(&m_progress, &GettingStartedProgressStore::changed, this, &GettingStartedModal::refresh);
    m_expansion = new QVariantAnimation(this);
    m_expansion->setDuration(160);
    m_expansion->setEasingCurve(OnboardingMotion::easeInOut());
    m_expansion->setStartValue(0.0);
    m_expansion->setEndValue(1.0);
    connect(m_expansion, &QVariantAnimation::valueChanged, this,
        [this](const QVariant& value) { showExpansion(value.toDouble()); });
    connect(m_expansion, &QVariantAnimation::finished, this, &GettingStartedModal::settleExpansion);
    refresh();
    setExpandedTopicID(m_expanded);
}

void GettingStartedModal::setExpandedTopicID(const std::optional<QString>& topicID)
{
    expand(topicID, false);
}

void GettingStartedModal::expand(const std::optional<QString>& topicID, bool animated)
{
    const std::optional<QString> previous = m_expanded;
    m_expanded = topicID;
    for (auto& [id, row] : m_rows)
        row.title->setAccessibleDescription(m_expanded == id ? QStringLiteral("已展开") : QStringLiteral("已收起"));
    m_expansion->stop();
    settleExpansion();
    if (!animated || previous == topicID || !isVisible() || ReducedMotion::isReduced())
        return;
    // The topic that closes shows its old state until the animation moves it.
    m_opening = topicID;
    m_closing = previous;
    m_openingHeight = m_closingHeight = 0;
    if (const Row* row = this->row(m_opening)) {
        row->body->setVisible(true);
        m_openingHeight = naturalHeight(row->body);
    }
    if (const Row* row = this->row(m_closing)) {
        row->body->setVisible(true);
        m_closingHeight = naturalHeight(row->body);
    }
    showExpansion(0);
    m_expansion->start();
}

bool GettingStartedModal::isAnimatingExpansion() const
{
    return m_expansion->state() == QAbstractAnimation::Running;
}

const GettingStartedModal::Row* GettingStartedModal::row(const std::optional<QString>& topicID) const
{
    if (!topicID)
        return nullptr;
    const auto found = m_rows.find(*topicID);
    return found == m_rows.end() ? nullptr : &found->second;
}

int GettingStartedModal::naturalHeight(QWidget* body)
{
    QLayout* layout = body->layout();
    // A body never shown has no width of its own yet; it spans its section's box.
    const int width = body->parentWidget() ? body->parentWidget()->contentsRect().width() : body->width();
    return layout && layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : body->sizeHint().height();
}

void GettingStartedModal::showExpansion(double progress)
{
    // The opening body fades in as it moves down from the top edge; the closing one leaves the same way.
    const auto place = [](const Row* row, double shown, int height) {
        if (!row)
            return;
        auto* fade = qobject_cast<QGraphicsOpacityEffect*>(row->body->graphicsEffect());
        if (!fade) {
            fade = new QGraphicsOpacityEffect(row->body);
            row->body->setGraphicsEffect(fade);
        }
        fade->setOpacity(shown);
        // It comes down from its own height above its place, in the room it has so far.
        row->body->layout()->setContentsMargins(20, -int(std::lround((1.0 - shown) * height)), 20, 20);
        row->body->setMaximumHeight(int(std::lround(shown * height)));
        static_cast<PlainRowButton*>(row->title)->setTurn(180.0 * shown);
    };
    place(row(m_opening), progress, m_openingHeight);
    place(row(m_closing), 1.0 - progress, m_closingHeight);
}

void GettingStartedModal::settleExpansion()
{
    m_opening.reset();
    m_closing.reset();
    for (auto& [id, row] : m_rows) {
        const bool open = m_expanded == id;
        row.body->setGraphicsEffect(nullptr);
        row.body->layout()->setContentsMargins(20, 0, 20, 20);
        row.body->setMaximumHeight(QWIDGETSIZE_MAX);
        row.body->setVisible(open);
        static_cast<PlainRowButton*>(row.title)->setTurn(open ? 180 : 0);
    }
}

QString GettingStartedModal::summaryText() const
{
    return m_summary->text();
}

QAbstractButton* GettingStartedModal::nextStepButton() const
{
    return m_next->isHidden() ? nullptr : m_next;
}

QAbstractButton* GettingStartedModal::closeButton() const
{
    return m_close;
}

QCheckBox* GettingStartedModal::checkbox(const QString& topicID) const
{
    const auto found = m_rows.find(topicID);
    return found == m_rows.end() ? nullptr : found->second.checkbox;
}

QAbstractButton* GettingStartedModal::titleButton(const QString& topicID) const
{
    const auto found = m_rows.find(topicID);
    return found == m_rows.end() ? nullptr : found->second.title;
}

QAbstractButton* GettingStartedModal::actionButton(const QString& topicID) const
{
    const auto found = m_rows.find(topicID);
    return found == m_rows.end() ? nullptr : found->second.action;
}

QWidget* GettingStartedModal::topicBody(const QString& topicID) const
{
    const auto found = m_rows.find(topicID);
    return found == m_rows.end() ? nullptr : found->second.body;
}

void GettingStartedModal::refresh()
{
    const int total = GettingStartedGuideContent::topicCount();
    m_summary->setText(QStringLiteral("已了解 %1 / %2").arg(m_progress.completedCount()).arg(total));
    m_bar->setFraction(m_progress.progressFraction(), m_progress.completedCount(), total);
    const auto next = m_progress.nextTopic();
    m_next->setVisible(next.has_value());
    m_allDone->setVisible(!next);
    if (next) {
        m_next->setText(QStringLiteral("下一步：") + next->title);
        m_next->setAccessibleName(m_next->text());
        m_next->updateGeometry();
    }
    for (auto& [id, row] : m_rows)
        row.checkbox->setChecked(m_progress.isCompleted(id));
}

void GettingStartedModal::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    ShellPainting::fillRounded(painter, rect(), 12, AppColor::panel());
}
