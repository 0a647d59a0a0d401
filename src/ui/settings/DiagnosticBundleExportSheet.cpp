#include "ui/settings/DiagnosticBundleExportSheet.h"

#include "ui/controls/AppCalendar.h"
#include "ui/icons/AppIcons.h"
#include "ui/settings/SettingsControls.h"
#include "ui/settings/SettingsPresentation.h"
#include "ui/shell/ShellPainting.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppUIFontSize.h"

#include <QCheckBox>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QLocale>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

DiagnosticBundleExportSheet::DiagnosticBundleExportSheet(const QDateTime& selectedDate, Calendar calendar,
    std::function<void(const Scope&)> onExport, QWidget* parent)
    : QWidget(parent)
    , m_calendar(std::move(calendar))
    , m_selected(selectedDate)
{
    setFixedSize(520, 390);
    setAccessibleName(QStringLiteral("生成排查包"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(18);

    auto* header = new QVBoxLayout;
    header->setSpacing(6);
    header->addWidget(settingsLabel(
        QStringLiteral("生成排查包"), 18, QFont::DemiBold, AppColor::textPrimary(), false, this));
    header->addWidget(settingsLabel(QStringLiteral("默认只包含问题当天的相关记录，另附最近 7 天的运行日志。"),
        AppUIFontSize::meta, QFont::Normal, AppColor::textMuted(), true, this));
    column->addLayout(header);

    m_complete = new QCheckBox(QStringLiteral("包含完整本地数据库"), this);
    m_complete->setAccessibleName(m_complete->text());
    m_complete->setFont(ShellPainting::font(AppUIFontSize::body, QFont::Medium));
    m_complete->setStyleSheet(QStringLiteral("QCheckBox { color: %1; }").arg(AppColor::textSecondary().name()));
    settingsKeyboardRing(m_complete);
    column->addWidget(m_complete, 0, Qt::AlignLeft); // its ring hugs the box and label

    m_completeText
        = settingsLabel(QStringLiteral("将包含所有日期的活动、时间块、Project、Todo、反馈及其他填写内容。"),
            AppUIFontSize::meta, QFont::Normal, AppColor::textMuted(), true, this);
    column->addWidget(m_completeText);

    m_dayPart = new QWidget(this);
    auto* day = new QVBoxLayout(m_dayPart);
    day->setContentsMargins(0, 0, 0, 0);
    // The three lines stand as far apart as the sheet's own items.
    day->setSpacing(18);
    auto* dateLine = new QHBoxLayout;
    dateLine->setSpacing(12);
    dateLine->addWidget(settingsLabel(QStringLiteral("问题日期"), AppUIFontSize::body, QFont::Medium,
        AppColor::textSecondary(), false, m_dayPart));
    // The line's spacing stands on both sides of the flexible spacer.
    dateLine->addSpacing(12);
    dateLine->addStretch(1);
    m_date = new QDateEdit(m_dayPart);
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // The popup is the program's calendar.
    m_date->setLocale(QLocale(QLocale::Chinese, QLocale::China));
    auto* picker = new AppCalendar(AppColor::raisedSurface());
    m_date->setCalendarWidget(picker);
    m_date->setAccessibleName(QStringLiteral("问题日期"));
    const Calendar::Fields fields = m_calendar.fields(selectedDate);
    m_date->setDate(QDate(fields.year, fields.month, fields.day));
    // The sheet opens on the day it is opened.
    picker->setToday(m_date->date());
    dateLine->addWidget(m_date);
    day->addLayout(dateLine);
    m_range = settingsLabel(
        QString(), AppUIFontSize::caption, QFont::Normal, AppColor::textMuted(), false, m_dayPart);
    day->addWidget(m_range);
    day->addWidget(
        settingsLabel(QStringLiteral("可能包含窗口标题、域名、描述及相关 Project 名称；不是匿名数据。"),
            AppUIFontSize::caption, QFont::Normal, AppColor::textMuted(), true, m_dayPart));
    column->addWidget(m_dayPart);

    auto* divider = new QWidget(this);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette palette = divider->palette();
    palette.setColor(QPalette::Window, AppColor::border());
    divider->setPalette(palette);
    column->addWidget(divider);

    auto* privacy = new QHBoxLayout;
    privacy->setSpacing(6);
    auto* shield = new QLabel(this);
    shield->setPixmap(
        AppIcons::symbol(QStringLiteral("checkmark.shield"), AppColor::textMuted(), AppUIFontSize::caption, devicePixelRatioF()));
    privacy->addWidget(shield, 0, Qt::AlignTop);
    privacy->addWidget(
        settingsLabel(QStringLiteral("不包含截图、原始 OCR、键盘或鼠标输入、账号凭证；不会自动上传。"),
            AppUIFontSize::caption, QFont::Normal, AppColor::textMuted(), true, this),
        1);
    column->addLayout(privacy);
    // The column's 18 on both sides of the flexible space above the buttons (a spacer takes
    // none of its own).
    column->addSpacing(18);
    column->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    m_cancel = new SettingsButton(QStringLiteral("取消"), SettingsButton::Role::secondary, this);
    m_export = new SettingsButton(QStringLiteral("选择保存位置"), SettingsButton::Role::primary, this);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_export);
    column->addLayout(buttons);

    connect(m_cancel, &QAbstractButton::clicked, this, &DiagnosticBundleExportSheet::cancelled);
    connect(m_export, &QAbstractButton::clicked, this, [this, onExport] {
        if (onExport)
            onExport(resolvedScope());
        Q_EMIT exportChosen(resolvedScope());
    });
    connect(m_complete, &QCheckBox::toggled, this, &DiagnosticBundleExportSheet::refresh);
    connect(m_date, &QDateEdit::dateChanged, this, [this](const QDate& date) {
        if (const auto moment = m_calendar.date(date.year(), date.month(), date.day(), 12))
            m_selected = *moment;
        refresh();
    });
    refresh();
}

DiagnosticBundleExportSheet::Scope DiagnosticBundleExportSheet::resolvedScope() const
{
    if (m_complete->isChecked())
        return { true, {}, {} };
    const auto day = SettingsPresentation::exportDay(m_selected, m_calendar);
    return { false, day.start, day.end };
}

QString DiagnosticBundleExportSheet::rangeText() const
{
    const Scope scope = resolvedScope();
    if (scope.complete)
        return {};
    return SettingsPresentation::exportRangeText({ scope.start, scope.end }, m_calendar);
}

void DiagnosticBundleExportSheet::refresh()
{
    const bool complete = m_complete->isChecked();
    m_completeText->setVisible(complete);
    m_dayPart->setVisible(!complete);
    m_range->setText(QStringLiteral("时间范围：") + rangeText());
}

void DiagnosticBundleExportSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppColor::panel());
}
