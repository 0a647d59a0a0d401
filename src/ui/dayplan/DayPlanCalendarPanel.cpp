#include "ui/dayplan/DayPlanCalendarPanel.h"
#include "ui/controls/OverlaidLine.h"

#include "app/preferences/PreferenceStore.h"
#include "app/store/StoreContext.h"
#include "platform/linux/calendar/ICalendarLocalCalendarReader.h"
#include "ui/controls/AppLoadingIndicator.h"
#include "ui/dayplan/DayPlanControls.h"
#include "ui/dayplan/DayPlanTaskCard.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/shell/WindowSheetHost.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"

#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

ShellButton::Look borderedLook()
{
    ShellButton::Look look;
    look.foreground = AppColor::textSecondary();
    look.fill = AppColor::action();
    look.fillHover = AppColor::actionHover();
    look.fillPressed = AppColor::actionActive();
    look.border = AppColor::controlBorder();
    look.radius = AppRadius::small;
    look.font = DrawerPainting::font(AppUIFontSize::meta, QFont::Medium);
    look.iconSize = AppUIFontSize::body;
    look.fixedHeight = 32;
    return look;
}

// The in-window chooser of calendar sources: the desktop's calendar file first, then a
// file or a folder picked in the system's file chooser.
QWidget* sourceChooser(QWidget* anchor, std::function<void(std::optional<QStringList>)> answer)
{
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("calendarSourceChooser"));
    sheet->setFixedWidth(420);
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(AppSpacing::x6, AppSpacing::x5, AppSpacing::x6, AppSpacing::x5);
    column->setSpacing(AppSpacing::x3);
    column->addWidget(DrawerPainting::label(QStringLiteral("连接本地日历"), AppUIFontSize::title,
        QFont::DemiBold, AppColor::textPrimary(), sheet));
    QLabel* hint = DrawerPainting::label(
        QStringLiteral("选择一个 iCalendar (.ics) 文件或存放它们的文件夹。Pallamo 只读取你选择的内容。"),
        AppUIFontSize::meta, QFont::Normal, AppColor::textMuted(), sheet);
    hint->setWordWrap(true);
    column->addWidget(hint);
    auto shared = std::make_shared<std::function<void(std::optional<QStringList>)>>(std::move(answer));
    auto finish = [sheet, shared](std::optional<QStringList> choice) {
        if (*shared) {
            auto callback = std::move(*shared);
            *shared = nullptr;
            WindowSheetHost::dismiss(sheet);
            callback(std::move(choice));
        }
    };
    auto option = [&](const QString& title, const QString& name, std::function<void()> act) {
        auto* button = new ShellButton(title, QString(), borderedLook(), sheet);
        button->setObjectName(name);
        QObject::connect(button, &QAbstractButton::clicked, sheet, std::move(act));
        column->addWidget(button);
        return button;
    };
    if (const auto desktop = ICalendarLocalCalendarReader::desktopCalendarFile()) {
        option(QStringLiteral("使用桌面日历"), QStringLiteral("chooseDesktopCalendar"),
            [finish, path = *desktop] { finish(QStringList { path }); })
            ->setToolTip(*desktop);
    }
    option(QStringLiteral("选择 .ics 文件…"), QStringLiteral("chooseCalendarFile"), [sheet, finish] {
        const QString file = QFileDialog::getOpenFileName(sheet->window(), QStringLiteral("选择日历文件"),
            QDir::homePath(), QStringLiteral("iCalendar (*.ics)"));
        if (!file.isEmpty())
            finish(QStringList { file });
    });
    option(QStringLiteral("选择文件夹…"), QStringLiteral("chooseCalendarFolder"), [sheet, finish] {
        const QString folder = QFileDialog::getExistingDirectory(
            sheet->window(), QStringLiteral("选择日历文件夹"), QDir::homePath());
        if (!folder.isEmpty())
            finish(QStringList { folder });
    });
    auto* cancel = new ShellButton(QStringLiteral("取消"), QString(), borderedLook(), sheet);
    cancel->setObjectName(QStringLiteral("chooseCalendarCancel"));
    QObject::connect(cancel, &QAbstractButton::clicked, sheet, [finish] { finish(std::nullopt); });
    column->addWidget(cancel);
    if (WindowSheetHost* host = WindowSheetHost::present(anchor, sheet))
        QObject::connect(host, &WindowSheetHost::closed, sheet, [finish] { finish(std::nullopt); });
    return sheet;
}

} // namespace

DayPlanCalendarModel* DayPlanCalendarPanel::makeModel(StoreContext& store, QWidget* anchor, QObject* parent)
{
    PreferenceStore* defaults = &store.userDefaults();
    const QString key = QString::fromLatin1(sourcesKey);
    ICalendarLocalCalendarReader::Hooks hooks;
    hooks.sources = [defaults, key] {
        const auto value = defaults->value(key);
        const QStringList* list = value ? std::get_if<QStringList>(&*value) : nullptr;
        return list ? *list : QStringList();
    };
    hooks.keepSources = [defaults, key](const QStringList& chosen) { defaults->setValue(key, chosen); };
    QPointer<QWidget> where(anchor);
    hooks.choose = [where](std::function<void(std::optional<QStringList>)> answer) {
        if (!where) {
            answer(std::nullopt);
            return;
        }
        sourceChooser(where, std::move(answer));
    };
    auto reader = std::make_shared<ICalendarLocalCalendarReader>(hooks);
    return new DayPlanCalendarModel(
        reader, [&store] { return store.now(); }, store.calendar(), hooks.sources, parent);
}

DayPlanCalendarPanel::DayPlanCalendarPanel(
    StoreContext& store, const QDateTime& selectedDate, DayPlanCalendarModel* model, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_selectedDate(selectedDate)
    , m_model(model ? model : makeModel(store, this, this))
{
    setObjectName(QStringLiteral("dayPlanCalendarPanel"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    connect(m_model, &DayPlanCalendarModel::stateChanged, this, &DayPlanCalendarPanel::rebuild);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            m_model->refresh();
    });
    rebuild();
}

void DayPlanCalendarPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_model->refresh();
}

void DayPlanCalendarPanel::rebuild()
{
    if (m_content)
        m_content->deleteLater();
    m_content = new QWidget(this);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_column->addWidget(m_content);
    const Calendar cal = m_store.calendar();
    if (!cal.isSameDay(m_selectedDate, m_store.now())) {
        column->addWidget(DayPlanControls::reservedState(QStringLiteral("日历仅显示今天的安排"), m_content));
        return;
    }
    const auto& state = m_model->state();
    using Kind = DayPlanCalendarPanelState::Kind;
    switch (state.kind) {
    case Kind::notConnected: {
        column->setContentsMargins(0, AppSpacing::x2, 0, 0);
        column->setSpacing(AppSpacing::x4);
        QLabel* text = DrawerPainting::label(QStringLiteral("查看今天已经安排的会议、预约和行程。"),
            AppUIFontSize::body, QFont::Normal, AppColor::textSecondary(), m_content);
        text->setWordWrap(true);
        column->addWidget(text);
        auto* connectButton = new ShellButton(
            QStringLiteral("连接本地日历"), QStringLiteral("calendar.badge.plus"), borderedLook(), m_content);
        connectButton->setObjectName(QStringLiteral("connectCalendar"));
        connect(connectButton, &QAbstractButton::clicked, this, [this] { m_model->connectCalendar(); });
        column->addWidget(connectButton, 0, Qt::AlignLeft);
        break;
    }
    case Kind::loading: {
        auto* row = new QWidget(m_content);
        row->setMinimumHeight(160);
        auto* line = new QHBoxLayout(row);
        line->setSpacing(AppSpacing::x3);
        line->addStretch(1);
        line->addWidget(new AppLoadingIndicator(AppControlSize::small, row));
        line->addWidget(DrawerPainting::label(QStringLiteral("正在读取今天的安排"), AppUIFontSize::meta,
            QFont::Normal, AppColor::textFaint(), row));
        line->addStretch(1);
        column->addWidget(row);
        break;
    }
    case Kind::empty:
        column->addWidget(DayPlanControls::reservedState(QStringLiteral("今天没有定时安排"), m_content));
        break;
    case Kind::unavailable:
        column->addWidget(DayPlanControls::reservedState(QStringLiteral("未获得日历访问权限"), m_content));
        break;
    case Kind::failed: {
        column->setSpacing(AppSpacing::x4);
        column->addWidget(DayPlanControls::reservedState(DayPlanControls::withShortClausesWhole(state.failedMessage()), m_content));
        // Borderless: the bordered look's label alone, without its bezel, its inset or its hover
        // and press fills.
        const ShellButton::Look bordered = borderedLook();
        ShellButton::Look look = ShellButton::plainLook(bordered.foreground, bordered.font);
        look.radius = bordered.radius;
        look.iconSize = bordered.iconSize;
        look.paddingLeft = look.paddingRight = 0;
        look.fixedHeight = 0;
        auto* retry = new ShellButton(QStringLiteral("重试"), QString(), look, m_content);
        retry->setObjectName(QStringLiteral("retryCalendar"));
        connect(retry, &QAbstractButton::clicked, this, [this] { m_model->refresh(); });
        column->addWidget(retry, 0, Qt::AlignHCenter);
        break;
    }
    case Kind::events: {
        // The list's line and each row's are drawn over their edges: a row is its insets and text.
        auto* list = new QWidget(m_content);
        list->setObjectName(QStringLiteral("calendarEventList"));
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        new OverlaidLine(list, AppColor::borderSoft(), Qt::TopEdge);
        for (const LocalCalendarEvent& event : state.events) {
            auto* row = new QWidget(list);
            row->setObjectName(QStringLiteral("calendarEventRow"));
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, AppSpacing::x4, 0, AppSpacing::x4);
            line->setSpacing(AppSpacing::x4);
            QLabel* time = DrawerPainting::label(DayPlanCalendarProjection::timeRange(event, cal),
                AppUIFontSize::meta, QFont::Normal, AppColor::textSecondary(), row);
            time->setFont(DrawerPainting::font(AppUIFontSize::meta, QFont::Normal, true));
            time->setFixedWidth(88);
            time->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            line->addWidget(time, 0, Qt::AlignTop);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(AppSpacing::x1);
            QLabel* title = DrawerPainting::label(
                event.title, AppUIFontSize::body, QFont::Normal, AppColor::textPrimary(), row);
            title->setWordWrap(true);
            texts->addWidget(title);
            // One line, cut at the tail with an ellipsis.
            QLabel* calendarTitle = DayPlanTaskCard::elidedLabel(
                event.calendarTitle, AppUIFontSize::meta, QFont::Normal, AppColor::textFaint(), row);
            calendarTitle->setObjectName(QStringLiteral("calendarEventCalendar"));
            texts->addWidget(calendarTitle);
            line->addLayout(texts, 1);
            row->setAccessibleName(
                DayPlanCalendarProjection::timeRange(event, cal) + QLatin1Char(' ') + event.title);
            new OverlaidLine(row, AppColor::borderSoft(), Qt::BottomEdge);
            rows->addWidget(row);
        }
        column->addWidget(list);
        break;
    }
    }
    // The sources that could not be read, or not wholly, beside what the others hold.
    if (state.kind == Kind::events || state.kind == Kind::empty) {
        for (const QString& note : state.notes) {
            QLabel* said = DrawerPainting::label(DayPlanControls::withShortClausesWhole(note), AppUIFontSize::meta,
                QFont::Normal, AppColor::textFaint(), m_content);
            said->setObjectName(QStringLiteral("calendarSourceNote"));
            said->setWordWrap(true);
            said->setAccessibleName(note);
            column->addWidget(said);
        }
    }
}
