#include "ui/weekplan/DurationInput.h"

#include "ui/dayplan/DayPlanControls.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/shell/ShellButton.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppUIFontSize.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>

#include <algorithm>

DurationInput::DurationInput(Range range, DurationText::UnitStyle style, QWidget* parent)
    : QWidget(parent)
    , m_range(range)
    , m_style(style)
{
    setObjectName(QStringLiteral("durationInput"));
    setFixedHeight(32);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto makeStep = [this](bool up) {
        auto* button = DayPlanControls::iconButton(up ? QStringLiteral("plus") : QStringLiteral("minus"),
            QStringLiteral("%1 %2 分钟").arg(up ? QStringLiteral("增加") : QStringLiteral("减少")).arg(m_range.step), 32,
            AppColor::textSecondary(), QColor(), this, AppUIFontSize::caption);
        button->setFixedSize(34, 32);
        button->setAccessibleName(up ? QStringLiteral("增加时长") : QStringLiteral("减少时长"));
        connect(button, &QAbstractButton::clicked, this, [this, up] { step(up); });
        return button;
    };
    auto divider = [this] {
        auto* line = DrawerPainting::hairline(AppColor::controlBorder(), this);
        line->setFixedSize(1, 20);
        return line;
    };
    m_minus = makeStep(false);
    row->addWidget(m_minus);
    row->addWidget(divider(), 0, Qt::AlignVCenter);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("durationField"));
    m_field->setAccessibleName(QStringLiteral("时长"));
    m_field->setPlaceholderText(QStringLiteral("时长"));
    m_field->setFrame(false);
    m_field->setAlignment(Qt::AlignCenter);
    m_field->setFont(DrawerPainting::font(AppUIFontSize::meta, QFont::Normal, true));
    m_field->setFixedWidth(style == DurationText::UnitStyle::compact ? 64 : 78);
    QPalette palette = m_field->palette();
    palette.setColor(QPalette::Text, AppColor::textPrimary());
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::PlaceholderText, AppColor::textFaint());
    m_field->setPalette(palette);
    m_field->installEventFilter(this);
    row->addWidget(m_field);
    row->addWidget(divider(), 0, Qt::AlignVCenter);
    m_plus = makeStep(true);
    row->addWidget(m_plus);
    showValue();
}

void DurationInput::setValue(std::int64_t minutes)
{
    m_value = minutes;
    if (!m_field->hasFocus())
        showValue();
}

void DurationInput::showValue()
{
    m_field->setText(m_field->hasFocus() ? DurationText::decimalHours(m_value) : DurationText::display(m_value, m_style));
    m_field->setModified(false);
}

void DurationInput::write(std::int64_t minutes)
{
    m_value = std::clamp(minutes, m_range.minimum, m_range.maximum);
    Q_EMIT valueEdited(m_value);
}

void DurationInput::commitEdit()
{
    // Text the field wrote itself is not read back: a rounded "1.7" would change 100 into 102.
    if (m_field->isModified()) {
        if (const auto minutes = DurationText::parse(m_field->text()))
            write(*minutes);
    }
    showValue();
}

void DurationInput::step(bool up)
{
    if (m_field->hasFocus())
        commitEdit();
    // Saturating: the bounds are well inside 64 bits.
    write(up ? m_value + m_range.step : m_value - m_range.step);
    showValue();
}

bool DurationInput::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field) {
        switch (event->type()) {
        case QEvent::FocusIn:
            m_field->setText(DurationText::decimalHours(m_value));
            m_field->setModified(false);
            QTimer::singleShot(0, m_field, [field = m_field] {
                if (field->hasFocus())
                    field->selectAll();
            });
            break;
        case QEvent::FocusOut:
            commitEdit();
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                commitEdit();
                m_field->clearFocus();
                Q_EMIT submitted();
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DurationInput::paintOutlinedShape(QPainter& painter) const
{
    DrawerPainting::roundedRect(painter, QRectF(rect()), AppRadius::small, AppColor::controlTrack(), AppColor::controlBorder());
}

void DurationInput::paintEvent(QPaintEvent*)
{
    keepOutlineBehind(this);
    QPainter painter(this);
    paintOutlinedShape(painter);
}
