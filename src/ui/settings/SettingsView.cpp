#include "ui/settings/SettingsView.h"
#include "ui/controls/PaintedAccessibility.h"

#include "app/agent/CodexAgentSettings.h"
#include "app/agent/CodexCompletionController.h"
#include "app/agent/CodexDesktopLaunch.h"
#include "app/diagnostics/DiagnosticBundleExporter.h"
#include "app/shell/ShellStoreOperations.h"
#include "app/shortcuts/GlobalShortcutRegistry.h"
#include "app/store/AppStore.h"
#include "persistence/SQLiteZedeRiviRepository.h"
#include "platform/linux/desktop/ReducedMotion.h"
#include "ui/controls/AppSwitch.h"
#include "ui/notch/TrayHostWatch.h"
#include "ui/settings/DiagnosticBundleExportSheet.h"
#include "ui/settings/SettingsControls.h"
#include "ui/settings/SettingsPresentation.h"
#include "ui/shell/ShellPainting.h"
#include "ui/shell/WindowSheetHost.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppEasing.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QComboBox>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

QWidget* insetBox(QWidget* parent, QVBoxLayout** layout, int spacing = AppSpacing::x3)
{
    auto* box = new QWidget(parent);
    *layout = new QVBoxLayout(box);
    (*layout)->setContentsMargins(AppSpacing::x4, AppSpacing::x4, AppSpacing::x4, AppSpacing::x4);
    (*layout)->setSpacing(spacing);
    return box;
}

// A chapter block: its top inset of 32 and, except the first, a line over its top edge.
class ChapterBlock : public QWidget {
public:
    ChapterBlock(bool drawsTopLine, QWidget* parent)
        : QWidget(parent)
        , m_line(drawsTopLine)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_line)
            return;
        QPainter painter(this);
        painter.fillRect(QRect(0, 0, width(), 1), AppColor::border());
    }

private:
    bool m_line;
};

// The document column: at most 680 wide, centred, inset 32 at the sides and 48 below.
class DocumentColumn : public QWidget {
public:
    explicit DocumentColumn(QWidget* parent)
        : QWidget(parent)
    {
        setAutoFillBackground(false);
    }
};

// The scrolled document paints the canvas itself, whatever the style says.
class CanvasWidget : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), AppColor::canvas());
    }
};

} // namespace

SettingsView::SettingsView(
    AppStore& store, CategoryBinding selectedCategory, Services services, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_selected(std::move(selectedCategory))
    , m_services(std::move(services))
{
    if (!m_services.checkForUpdates)
        m_services.checkForUpdates = [] { return AppUpdateController::shared().checkForUpdates(); };
    if (!m_services.openURL)
        m_services.openURL = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    if (!m_services.shortcuts)
        m_services.shortcuts = [] { return GlobalShortcutRegistry::shared(); };
    if (!m_services.reminders)
        m_services.reminders = &CodexCompletionController::shared();
    if (!m_services.startDetached)
        m_services.startDetached = [](const QString& program, const QStringList& arguments) {
            return QProcess::startDetached(program, arguments);
        };
    if (!m_services.dataFolders)
        m_services.dataFolders = [] { return CodexDesktopLaunch::dataFolders(); };
    if (!m_services.databasePath)
        m_services.databasePath = [this]() -> std::optional<QString> {
            if (const auto repository = m_store.repository())
                return repository->filePath();
            return std::nullopt;
        };
    if (!m_services.chooseArchiveLocation)
        m_services.chooseArchiveLocation = [this](const QString& suggested) -> std::optional<QString> {
            QFileDialog dialog(window(), QStringLiteral("生成排查包"), QDir::home().filePath(suggested),
                QStringLiteral("Zip 压缩包 (*.zip)"));
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setDefaultSuffix(QStringLiteral("zip"));
            dialog.setWindowModality(Qt::WindowModal);
            if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
                return std::nullopt;
            return dialog.selectedFiles().constFirst();
        };
    if (!m_services.reveal)
        m_services.reveal = [this](const QString& file) {
            QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                QStringLiteral("/org/freedesktop/FileManager1"),
                QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
            call << QStringList { QUrl::fromLocalFile(file).toString() } << QString();
            const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 1000);
            if (reply.type() != QDBusMessage::ReplyMessage)
                m_services.openURL(QUrl::fromLocalFile(QFileInfo(file).absolutePath()));
        };
    setObjectName(QStringLiteral("settings-page"));
    applySettingsLook(this);
    // A click lends the page the keys (Escape returns); Tab passes the page itself by.
    setFocusPolicy(Qt::ClickFocus);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_list = new SettingsCategoryList(this);
    row->addWidget(m_list);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFocusPolicy(Qt::NoFocus); // Tab goes to the rows it holds
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(true);
    row->addWidget(m_scroll, 1);

    m_document = new CanvasWidget;
    m_document->setAutoFillBackground(false);
    auto* outer = new QHBoxLayout(m_document);
    outer->setContentsMargins(AppSpacing::x8, 0, AppSpacing::x8, AppSpacing::x12);
    outer->setSpacing(0);
    outer->addStretch(1);
    auto* column = new DocumentColumn(m_document);
    column->setMaximumWidth(680);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* chapters = new QVBoxLayout(column);
    chapters->setContentsMargins(0, 0, 0, 0);
    chapters->setSpacing(AppSpacing::x12);
    outer->addWidget(column, 1000);
    outer->addStretch(1);

    chapters->addWidget(chapterBlock(SettingsCategory::recordingPrivacy, buildRecording()));
    chapters->addWidget(chapterBlock(SettingsCategory::notch, buildTopStatus()));
    chapters->addWidget(chapterBlock(SettingsCategory::shortcuts, buildShortcuts()));
    chapters->addWidget(chapterBlock(SettingsCategory::dataStorage, buildData()));
    chapters->addStretch(1);
    m_scroll->setWidget(m_document);
    m_document->setAutoFillBackground(false);
    m_scroll->viewport()->setObjectName(QStringLiteral("settings-viewport"));
    m_document->setObjectName(QStringLiteral("settings-document"));

    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(250);
    m_animation->setEasingCurve(AppEasing::easeInOut());
    connect(m_animation, &QVariantAnimation::valueChanged, this,
        [this](const QVariant& value) { m_scroll->verticalScrollBar()->setValue(value.toInt()); });

    m_list->setSelectedCategory(m_selected.get ? m_selected.get() : SettingsCategory::recordingPrivacy);
    connect(m_list, &SettingsCategoryList::navigate, this, &SettingsView::navigate);
    connect(m_list, &SettingsCategoryList::returnToApp, this,
        [this] { ShellStoreOperations::closeSettings(m_store); });
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &SettingsView::framesChanged);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, &SettingsView::framesChanged);
    m_scroll->viewport()->installEventFilter(this);
    m_document->installEventFilter(this);

    connect(&m_store.settings(), &SettingsStore::launchAtLoginStatusChanged, this, &SettingsView::refreshRecording);
    connect(&m_store.settings(), &SettingsStore::launchAtLoginErrorChanged, this, &SettingsView::refreshRecording);
    connect(&m_store.timeline(), &TimelineStore::isTrackingPausedChanged, this, &SettingsView::refreshRecording);
    connect(&m_store.timeline(), &TimelineStore::activityCaptureStatusChanged, this, &SettingsView::refreshRecording);
    connect(&m_store.timeline(), &TimelineStore::timeBlockGranularityChanged, this, &SettingsView::refreshRecording);
    connect(&m_store.settings(), &SettingsStore::settingsChanged, this, [this] {
        refreshRecording();
        refreshTopStatus();
        refreshData();
    });
    connect(&m_store, &AppStore::persistenceStateChanged, this, &SettingsView::refreshData);
    connect(&m_store.settings(), &SettingsStore::trayAvailableChanged, this, &SettingsView::refreshTopStatus);
    connect(&m_store.timeline(), &TimelineStore::activityCaptureStatusChanged, this, &SettingsView::refreshData);
    refreshRecording();
    refreshTopStatus();
    refreshData();
    refreshShortcuts();
    refreshReminders();
}

SettingsView::~SettingsView()
{
    // Sheets belong to the window, not to the page: they go with it.
    if (m_confirmationSheet)
        WindowSheetHost::dismiss(m_confirmationSheet);
    if (m_exportSheet)
        WindowSheetHost::dismiss(m_exportSheet);
}

QWidget* SettingsView::chapterBlock(SettingsCategory category, QWidget* sections)
{
    auto* block = new ChapterBlock(category != SettingsCategory::recordingPrivacy, nullptr);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, AppSpacing::x8, 0, 0);
    column->setSpacing(AppSpacing::x8);
    // Read by tools as a heading: the role is set before the text, as tools keep the face
    // they first made.
    auto* header = settingsLabel(QString(), 30, QFont::DemiBold, AppColor::textPrimary(), false, block);
    PaintedAccessibility::setRole(header, QAccessible::Heading);
    header->setText(SettingsCategories::title(category));
    header->setAccessibleName(SettingsCategories::title(category));
    column->addWidget(header);
    sections->setParent(block);
    column->addWidget(sections);
    block->setAccessibleName(SettingsCategories::title(category));
    m_chapters[category] = block;
    return block;
}

QWidget* SettingsView::chapter(SettingsCategory category) const
{
    const auto found = m_chapters.find(category);
    return found == m_chapters.end() ? nullptr : found->second;
}

// --- recording and privacy ---

QWidget* SettingsView::buildRecording()
{
    auto* sections = new QWidget;
    auto* stack = new QVBoxLayout(sections);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(AppSpacing::x6);

    m_launchSection = new SettingsSection(QStringLiteral("开机启动"), QString(), sections);
    m_launchRow = new ToggleRow(
        QStringLiteral("登录后打开 Pallamo"), SettingsPresentation::launchAtLoginDetail, m_launchSection);
    m_launchSection->addRow(m_launchRow);
    connect(m_launchRow, &ToggleRow::toggled, this, [this](bool on) { m_store.settings().setLaunchAtLoginEnabled(on); });
    auto* footer = new QWidget;
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(0, 0, 0, 0);
    footerRow->setSpacing(10);
    m_launchFooterText = settingsLabel(
        QString(), AppUIFontSize::caption, QFont::Normal, AppColor::textMuted(), true, footer);
    footerRow->addWidget(m_launchFooterText, 1);
    // The row's 10 on both sides of the flexible spacer before the button.
    footerRow->addSpacing(10);
    auto* openSettings
        = new SettingsButton(QStringLiteral("打开设置"), SettingsButton::Role::primary, footer);
    footerRow->addWidget(openSettings);
    connect(openSettings, &QAbstractButton::clicked, this, [this] { m_store.settings().openLaunchAtLoginSettings(); });
    m_launchFooter = m_launchSection->addFooter(footer);
    stack->addWidget(m_launchSection);

    auto* capture = new SettingsSection(QStringLiteral("活动采集"), std::nullopt, sections);
    m_captureRow = new SettingsActionRow(
        QString(), QString(), QString(), AppColor::success(),
        [this] {
            if (SettingsPresentation::capture(m_store.timeline().isTrackingPaused(), m_store.timeline().activityCaptureStatus())
                    .action
                == SettingsPresentation::CaptureAction::resume)
                m_store.timeline().resumeTracking();
            else
                m_store.timeline().pauseTracking();
        },
        capture);
    capture->addRow(m_captureRow);
    for (const char* title : { "窗口标题", "视觉上下文", "浏览器 URL" }) {
        auto* row = new ReadonlyRow(QString::fromUtf8(title), QString(), capture);
        capture->addRow(row);
        m_sessionRows.push_back(row);
    }
    stack->addWidget(capture);

    auto* granularity = new SettingsSection(QStringLiteral("分块倾向"), std::nullopt, sections);
    QVBoxLayout* options = nullptr;
    granularity->content()->addWidget(insetBox(granularity, &options));
    options->setContentsMargins(AppSpacing::x4 - 4, AppSpacing::x4, AppSpacing::x4, AppSpacing::x4);
    auto* group = new QButtonGroup(granularity);
    for (const auto& option : SettingsPresentation::granularityOptions()) {
        auto* choice = new QWidget(granularity);
        auto* choiceColumn = new QVBoxLayout(choice);
        // 4 of the box's 16 lie inside the choice, room for the radio's ring.
        choiceColumn->setContentsMargins(4, AppSpacing::x2, 0, AppSpacing::x2);
        choiceColumn->setSpacing(AppSpacing::x1);
        auto* radio = new QRadioButton(option.title, choice);
        radio->setFont(ShellPainting::font(AppUIFontSize::body, QFont::Medium));
        radio->setAccessibleName(option.title);
        settingsKeyboardRing(radio);
        choiceColumn->addWidget(radio, 0, Qt::AlignLeft);
        auto* description = settingsLabel(
            option.description, AppUIFontSize::meta, QFont::Normal, AppColor::textMuted(), true, choice);
        description->setContentsMargins(26, 0, 0, 0);
        choiceColumn->addWidget(description);
        options->addWidget(choice);
        group->addButton(radio);
        m_granularity[option.profile] = radio;
        const TimeBlockGranularityProfile profile = option.profile;
        connect(radio, &QRadioButton::toggled, this, [this, profile](bool on) {
            if (on)
                m_store.timeline().updateTimeBlockGranularity(profile);
        });
    }
    stack->addWidget(granularity);

    auto* visual = new SettingsSection(QStringLiteral("视觉辅助"), std::nullopt, sections);
    m_visualSection = visual;
    m_visualRow = new ToggleRow(SettingsPresentation::visualAssistTitle, QString(), visual);
    visual->addRow(m_visualRow);
    connect(m_visualRow, &ToggleRow::toggled, this, [this](bool on) { m_store.settings().setVisualContextEnabled(on); });
    stack->addWidget(visual);
    return sections;
}

void SettingsView::refreshRecording()
{
    if (!m_launchRow)
        return;
    const LaunchAtLoginStatus status = m_store.settings().launchAtLoginStatus();
    m_launchSection->setNote(SettingsPresentation::launchAtLoginNote(status));
    m_launchRow->setOn(status == LaunchAtLoginStatus::enabled);
    const auto& error = m_store.settings().launchAtLoginError();
    m_launchFooter->setVisible(SettingsPresentation::showsLaunchAtLoginFooter(status, error));
    m_launchFooterText->setText(error.value_or(SettingsPresentation::launchAtLoginHelp));

    const auto capture
        = SettingsPresentation::capture(m_store.timeline().isTrackingPaused(), m_store.timeline().activityCaptureStatus());
    m_captureRow->titleLabel()->setText(capture.title);
    m_captureRow->detailLabel()->setText(capture.detail);
    m_captureRow->dot()->setColor(SettingsPresentation::toneColor(capture.tone));
    m_captureRow->button()->setText(capture.buttonTitle);
    m_captureRow->button()->setAccessibleName(capture.buttonTitle);
    m_captureRow->button()->updateGeometry();

    const auto session = m_store.settings().desktopSession();
    const auto rows = SettingsPresentation::sessionRows(m_store.settings().settings().permissions, session);
    for (size_t i = 0; i < m_sessionRows.size() && i < rows.size(); ++i) {
        m_sessionRows[i]->setValue(rows[i].value);
        m_sessionRows[i]->setDetail(rows[i].detail);
    }

    if (QRadioButton* selected = m_granularity[m_store.timeline().timeBlockGranularity()]) {
        const QSignalBlocker quiet(selected);
        selected->setChecked(true);
    }
    m_visualRow->setOn(m_store.settings().settings().visualContext.enabled);
    m_visualRow->setDetail(SettingsPresentation::visualAssistDetail(session));
    m_visualRow->toggle()->setEnabled(SettingsPresentation::visualAssistEnabled(session));
}

// --- top status ---

QWidget* SettingsView::buildTopStatus()
{
    auto* sections = new QWidget;
    auto* stack = new QVBoxLayout(sections);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(AppSpacing::x6);

    auto* codex = new SettingsSection(QStringLiteral("Codex 桌面 App"), std::nullopt, sections);
    m_remindersRow = new ToggleRow(QStringLiteral("Codex 提醒"), std::nullopt, codex);
    codex->addRow(m_remindersRow);
    connect(m_remindersRow, &ToggleRow::toggled, this, &SettingsView::setRemindersEnabled);
    m_reminderButtons = new QWidget(codex);
    auto* reminderLine = new QHBoxLayout(m_reminderButtons);
    reminderLine->setContentsMargins(AppSpacing::x4, 0, AppSpacing::x4, 0);
    reminderLine->setSpacing(AppSpacing::x4);
    auto* trust = new SettingsButton(
        QStringLiteral("确认 Hook 信任"), SettingsButton::Role::plain, m_reminderButtons);
    auto* reinstall = new SettingsButton(
        QStringLiteral("更新提醒接入"), SettingsButton::Role::plain, m_reminderButtons);
    reminderLine->addWidget(trust);
    reminderLine->addWidget(reinstall);
    reminderLine->addStretch(1);
    codex->content()->addWidget(m_reminderButtons);
    connect(trust, &QAbstractButton::clicked, this, &SettingsView::presentTrustGuidance);
    connect(reinstall, &QAbstractButton::clicked, this, [this] { setRemindersEnabled(true); });
    m_setupMessage
        = settingsLabel(QString(), AppUIFontSize::meta, QFont::Normal, AppColor::textMuted(), true, codex);
    m_setupMessage->setContentsMargins(AppSpacing::x4, AppSpacing::x4, AppSpacing::x4, AppSpacing::x4);
    // Read by its text; the name is for finding it only.
    m_setupMessage->setObjectName(QStringLiteral("codex-setup-message"));
    codex->content()->addWidget(m_setupMessage);
    m_launchErrorLabel
        = settingsLabel(QString(), AppUIFontSize::meta, QFont::Normal, AppColor::warning(), true, codex);
    m_launchErrorLabel->setContentsMargins(AppSpacing::x4, AppSpacing::x4, AppSpacing::x4, AppSpacing::x4);
    codex->content()->addWidget(m_launchErrorLabel);
    if (m_services.reminders)
        connect(
            m_services.reminders, &CodexCompletionController::changed, this, &SettingsView::refreshReminders);
    stack->addWidget(codex);

    auto* place = new SettingsSection(QStringLiteral("显示位置"), std::nullopt, sections);
    QVBoxLayout* placeBox = nullptr;
    place->content()->addWidget(insetBox(place, &placeBox));
    m_presentation = new QComboBox(place);
    m_presentation->setAccessibleName(QStringLiteral("显示位置"));
    m_presentation->setFixedWidth(180);
    settingsKeyboardRing(m_presentation);
    for (const auto& choice : SettingsPresentation::presentationChoices())
        m_presentation->addItem(choice.title, int(choice.presentation));
    placeBox->addWidget(m_presentation);
    m_presentationExplanation
        = settingsLabel(QString(), AppUIFontSize::meta, QFont::Normal, AppColor::textMuted(), true, place);
    placeBox->addWidget(m_presentationExplanation);
    m_presentationPlatformLine
        = settingsLabel(QString(), AppUIFontSize::meta, QFont::Normal, AppColor::warning(), true, place);
    placeBox->addWidget(m_presentationPlatformLine);
    connect(m_presentation, &QComboBox::activated, this, [this](int index) {
        m_store.settings().updateTopStatusPresentation(TopStatusPresentation(m_presentation->itemData(index).toInt()));
    });
    stack->addWidget(place);

    m_notchSection = new SettingsSection(QStringLiteral("灵动岛"), std::nullopt, sections);
    m_compactRow = new ToggleRow(QStringLiteral("全屏时显示折叠态"), std::nullopt, m_notchSection);
    m_notchSection->addRow(m_compactRow);
    m_hoverRow = new ToggleRow(QStringLiteral("悬停时展开面板"), std::nullopt, m_notchSection);
    m_notchSection->addRow(m_hoverRow);
    m_delaySeparator = new RowSeparator(m_notchSection);
    m_notchSection->content()->addWidget(m_delaySeparator);
    m_delayRow = new NotchHoverDelayRow(m_notchSection);
    m_notchSection->content()->addWidget(m_delayRow);
    connect(m_compactRow, &ToggleRow::toggled, this, [this](bool on) {
        m_store.settings().updateNotchSettings([on](NotchSettings& n) { n.compactAlwaysOnTop = on; });
    });
    connect(m_hoverRow, &ToggleRow::toggled, this,
        [this](bool on) { m_store.settings().updateNotchSettings([on](NotchSettings& n) { n.hoverExpand = on; }); });
    connect(m_delayRow, &NotchHoverDelayRow::delayChanged, this, [this](double seconds) {
        m_store.settings().updateNotchSettings([seconds](NotchSettings& n) { n.hoverEntryDelay = seconds; });
    });
    stack->addWidget(m_notchSection);

    m_menuBarSection = new SettingsSection(QStringLiteral("菜单栏"), std::nullopt, sections);
    QVBoxLayout* menuBox = nullptr;
    m_menuBarSection->content()->addWidget(insetBox(m_menuBarSection, &menuBox));
    // The picker is 240 wide with its label: the menu takes what the label leaves.
    auto* stylePicker = new QWidget(m_menuBarSection);
    stylePicker->setFixedWidth(240);
    auto* styleLine = new QHBoxLayout(stylePicker);
    styleLine->setContentsMargins(0, 0, 0, 0);
    styleLine->setSpacing(AppSpacing::x3);
    styleLine->addWidget(settingsLabel(QStringLiteral("显示内容"), AppUIFontSize::body, QFont::Normal,
        AppColor::textPrimary(), false, stylePicker));
    m_menuBarStyle = new QComboBox(stylePicker);
    m_menuBarStyle->setAccessibleName(QStringLiteral("显示内容"));
    m_menuBarStyle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    settingsKeyboardRing(m_menuBarStyle);
    for (const MenuBarDisplayStyle style : Json::allCases<MenuBarDisplayStyle>())
        m_menuBarStyle->addItem(SettingsPresentation::menuBarStyleTitle(style), int(style));
    styleLine->addWidget(m_menuBarStyle, 1);
    menuBox->addWidget(stylePicker);
    menuBox->addWidget(settingsLabel(QStringLiteral("专注和休息显示时间；普通记录不显示持续计时。"),
        AppUIFontSize::meta, QFont::Normal, AppColor::textMuted(), true, m_menuBarSection));
    connect(m_menuBarStyle, &QComboBox::activated, this, [this](int index) {
        m_store.settings().updateMenuBarDisplayStyle(MenuBarDisplayStyle(m_menuBarStyle->itemData(index).toInt()));
    });
    stack->addWidget(m_menuBarSection);
    return sections;
}

void SettingsView::refreshTopStatus()
{
    if (!m_presentation)
        return;
    const NotchSettings& notch = m_store.settings().settings().notch;
    m_presentation->setCurrentIndex(m_presentation->findData(int(notch.topStatusPresentation)));
    m_presentationExplanation->setText(
        SettingsPresentation::presentationExplanation(notch.topStatusPresentation));
    QString platformLine;
    const std::optional<bool>& followedTray = m_store.settings().trayAvailable();
    if (notch.topStatusPresentation == TopStatusPresentation::menuBar
        && !(followedTray ? *followedTray : TrayHostWatch::availableNow()))
        platformLine = SettingsPresentation::noTrayText;
    else if (notch.topStatusPresentation == TopStatusPresentation::notch
        && m_store.settings().desktopSession() == SettingsPermissions::Session::wayland)
        platformLine = SettingsPresentation::waylandPanelText;
    m_presentationPlatformLine->setText(platformLine);
    m_presentationPlatformLine->setVisible(!platformLine.isEmpty());
    m_notchSection->setVisible(notch.topStatusPresentation == TopStatusPresentation::notch);
    m_menuBarSection->setVisible(notch.topStatusPresentation == TopStatusPresentation::menuBar);
    m_compactRow->setOn(notch.compactAlwaysOnTop);
    m_hoverRow->setOn(notch.hoverExpand);
    m_delaySeparator->setVisible(notch.hoverExpand);
    m_delayRow->setVisible(notch.hoverExpand);
    m_delayRow->setDelay(notch.hoverEntryDelay);
    m_menuBarStyle->setCurrentIndex(m_menuBarStyle->findData(int(notch.menuBarDisplayStyle)));
}

// --- shortcuts ---

QWidget* SettingsView::buildShortcuts()
{
    auto* sections = new QWidget;
    auto* stack = new QVBoxLayout(sections);
    stack->setContentsMargins(0, 0, 0, 0);
    m_shortcutSection = new SettingsSection(QStringLiteral("全局操作"), std::nullopt, sections);
    const std::pair<const char*, const char*> rows[] = {
        { "新建 Todo", GlobalShortcutRegistry::newTodo },
        { "随手记", GlobalShortcutRegistry::quickTimeBlockNote },
    };
    for (const auto& [title, name] : rows) {
        auto* row = new QWidget(m_shortcutSection);
        auto* rowColumn = new QVBoxLayout(row);
        rowColumn->setContentsMargins(AppSpacing::x4, 0, AppSpacing::x4, 0);
        rowColumn->setSpacing(0);
        auto* holder = new QWidget(row);
        holder->setMinimumHeight(42);
        auto* line = new QHBoxLayout(holder);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(AppSpacing::x4);
        line->addWidget(settingsLabel(QString::fromUtf8(title), AppUIFontSize::meta, QFont::Medium,
            AppColor::textSecondary(), false, holder));
        // The row's 16 on both sides of a spacer of at least 16 (a spacer takes none of its own).
        line->addSpacing(16 + 16);
        line->addStretch(1);
        auto* recorder = new QKeySequenceEdit(holder);
        recorder->setAccessibleName(QString::fromUtf8(title));
        // The keyboard lands in the recorder's own field: it carries the row's name, and says in
        // the interface's language what it waits for.
        if (auto* field = recorder->findChild<QLineEdit*>()) {
            field->setAccessibleName(QString::fromUtf8(title) + QStringLiteral(" 快捷键"));
            field->setAccessibleDescription(QStringLiteral("按下新的组合键"));
        }
        recorder->setFixedWidth(160);
        line->addWidget(recorder);
        rowColumn->addWidget(holder);
        auto* status
            = settingsLabel(QString(), AppUIFontSize::caption, QFont::Normal, AppColor::warning(), true, row);
        status->setContentsMargins(0, 0, 0, AppSpacing::x2);
        rowColumn->addWidget(status);
        m_shortcutSection->addRow(row);
        const QString shortcutName = QString::fromLatin1(name);
        m_shortcutRows.push_back({ shortcutName, recorder, status });
        connect(recorder, &QKeySequenceEdit::editingFinished, this, [this, recorder, status, shortcutName] {
            GlobalShortcutRegistry* registry = m_services.shortcuts();
            if (!registry)
                return;
            // One combination per shortcut: later chords of the recording are dropped.
            const QKeySequence recorded = recorder->keySequence();
            const QKeySequence single = recorded.isEmpty() ? QKeySequence() : QKeySequence(recorded[0]);
            const auto refusal = registry->setShortcut(shortcutName, single);
            refreshShortcuts();
            if (refusal) {
                status->setText(*refusal);
                status->setVisible(true);
            }
        });
    }
    auto* footer = new QWidget;
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(0, 0, 0, 0);
    m_shortcutsUnavailable = settingsLabel(QStringLiteral("全局快捷键在应用启动后可用。"),
        AppUIFontSize::caption, QFont::Normal, AppColor::textMuted(), true, footer);
    footerRow->addWidget(m_shortcutsUnavailable, 1);
    footerRow->addStretch(1);
    m_restoreShortcuts
        = new SettingsButton(QStringLiteral("恢复默认"), SettingsButton::Role::secondary, footer);
    footerRow->addWidget(m_restoreShortcuts);
    connect(m_restoreShortcuts, &QAbstractButton::clicked, this, [this] {
        if (GlobalShortcutRegistry* registry = m_services.shortcuts())
            registry->restoreDefaults();
        refreshShortcuts();
    });
    m_shortcutSection->addFooter(footer);
    stack->addWidget(m_shortcutSection);
    if (GlobalShortcutRegistry* registry = m_services.shortcuts())
        connect(registry, &GlobalShortcutRegistry::shortcutChanged, this, &SettingsView::refreshShortcuts);
    return sections;
}

void SettingsView::refreshShortcuts()
{
    GlobalShortcutRegistry* registry = m_services.shortcuts();
    m_shortcutSection->setNote(registry ? std::nullopt : std::optional<QString>(QStringLiteral("不可用")));
    m_shortcutsUnavailable->setVisible(!registry);
    m_restoreShortcuts->setEnabled(registry);
    for (const ShortcutRow& row : m_shortcutRows) {
        row.recorder->setEnabled(registry);
        if (!registry) {
            row.status->setVisible(false);
            continue;
        }
        const QSignalBlocker quiet(row.recorder);
        row.recorder->setKeySequence(registry->shortcut(row.name));
        const QString text = GlobalShortcutRegistry::statusText(registry->status(row.name));
        row.status->setText(text);
        row.status->setVisible(!text.isEmpty());
    }
}

// --- coding-agent reminders ---

void SettingsView::refreshReminders()
{
    CodexCompletionController* reminders = m_services.reminders;
    m_remindersRow->toggle()->setEnabled(reminders);
    const bool on = reminders && reminders->enabled();
    m_remindersRow->setOn(on);
    m_reminderButtons->setVisible(on);
    const QString message = reminders ? reminders->setupMessage() : QStringLiteral("Codex 提醒不可用。");
    m_setupMessage->setText(message);
    m_setupMessage->setVisible(!message.isEmpty());
    m_launchErrorLabel->setText(m_launchError.value_or(QString()));
    m_launchErrorLabel->setVisible(m_launchError.has_value());
}

void SettingsView::setRemindersEnabled(bool enabled)
{
    m_launchError.reset();
    CodexCompletionController* reminders = m_services.reminders;
    const bool ok = reminders && reminders->setEnabled(enabled);
    refreshReminders();
    if (enabled && ok)
        presentTrustGuidance();
}

void SettingsView::presentTrustGuidance()
{
    if (m_trustSheet)
        return;
    auto* sheet = new QWidget;
    applySettingsLook(sheet);
    sheet->setAccessibleName(QStringLiteral("请在 Codex 中信任提醒 Hook"));
    sheet->setFixedWidth(440);
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    column->addWidget(settingsLabel(QStringLiteral("请在 Codex 中信任提醒 Hook"), AppUIFontSize::heading,
        QFont::DemiBold, AppColor::textPrimary(), false, sheet));
    const QString message
        = QStringLiteral("在 Codex 的 Settings → Hooks 中，检查命令指向 Pallamo 程序，并信任以下三项：\n\n")
        + QStringLiteral("Pallamo Codex completion reminder") + QStringLiteral("\n")
        + QStringLiteral("Pallamo Codex reminder lifecycle") + QStringLiteral("\n")
        + QStringLiteral("Pallamo Codex approval reminder")
        + QStringLiteral("\n\n已信任的条目无需重复操作。信任由你在 Codex 中确认，Pallamo 不会代为授权。");
    column->addWidget(
        settingsLabel(message, AppUIFontSize::body, QFont::Normal, AppColor::textSecondary(), true, sheet));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    auto* later = new SettingsButton(QStringLiteral("稍后"), SettingsButton::Role::secondary, sheet);
    auto* open = new SettingsButton(QStringLiteral("打开 Codex"), SettingsButton::Role::primary, sheet);
    buttons->addWidget(later);
    buttons->addWidget(open);
    column->addLayout(buttons);
    sheet->adjustSize();
    m_trustSheet = sheet;
    if (!WindowSheetHost::present(this, sheet))
        return;
    connect(later, &QAbstractButton::clicked, sheet, [sheet] { WindowSheetHost::dismiss(sheet); });
    connect(open, &QAbstractButton::clicked, this, [this, sheet] {
        WindowSheetHost::dismiss(sheet);
        openCodex();
    });
}

void SettingsView::openCodex()
{
    const auto id = CodexAgentSettings::desktopApplicationID();
    std::optional<QString> file;
    if (id && !id->isEmpty()) {
        const QString entry
            = id->endsWith(QLatin1String(".desktop")) ? *id : *id + QStringLiteral(".desktop");
        for (const QString& folder : m_services.dataFolders()) {
            const QString candidate = QDir(folder).filePath(QStringLiteral("applications/") + entry);
            if (QFileInfo(candidate).isFile()) {
                file = candidate;
                break;
            }
        }
    }
    if (!file) {
        m_launchError = QStringLiteral("未找到 Codex 桌面 App。安装后，请在其 Settings → Hooks 中确认信任。");
    } else if (!m_services.startDetached(QStringLiteral("gio"), { QStringLiteral("launch"), *file })) {
        m_launchError = QStringLiteral("未能打开 Codex，请手动打开并在 Settings → Hooks 中确认信任。");
    }
    refreshReminders();
}

// --- data and about ---

QWidget* SettingsView::buildData()
{
    auto* sections = new QWidget;
    auto* stack = new QVBoxLayout(sections);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(AppSpacing::x6);

    auto* external = new SettingsSection(QStringLiteral("连接外部 AI"), std::nullopt, sections);
    QVBoxLayout* externalBox = nullptr;
    external->content()->addWidget(insetBox(external, &externalBox));
    externalBox->addWidget(settingsLabel(QStringLiteral("Pallamo Skill"), AppUIFontSize::body, QFont::Medium,
        AppColor::textPrimary(), false, external));
    externalBox->addWidget(
        settingsLabel(QStringLiteral("授权后，所选记录可由外部 AI 服务处理。只读，不包含截图或原始 OCR。"),
            AppUIFontSize::meta, QFont::Normal, AppColor::textMuted(), true, external));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(AppSpacing::x3);
    m_copyButton = new SettingsButton(QString(), SettingsButton::Role::primary, external);
    m_copyButton->setToolTip(QStringLiteral("复制安装提示词，发给你的 Agent"));
    m_copyButton->setLabelFrameWidth(116);
    buttons->addWidget(m_copyButton);
    auto* github = new SettingsButton(QStringLiteral("GitHub"), SettingsButton::Role::secondary, external);
    github->setSymbol(QStringLiteral("arrow.up.right"));
    buttons->addWidget(github);
    buttons->addStretch(1);
    externalBox->addLayout(buttons);
    m_copyFailure = settingsLabel(QStringLiteral("未能复制，请重试。"), AppUIFontSize::meta, QFont::Normal,
        AppColor::textMuted(), false, external);
    externalBox->addWidget(m_copyFailure);
    connect(m_copyButton, &QAbstractButton::clicked, this, &SettingsView::copySkillPrompt);
    connect(github, &QAbstractButton::clicked, this,
        [this] { m_services.openURL(QUrl(SettingsPresentation::skillRepositoryAddress)); });
    stack->addWidget(external);

    m_dataSection = new SettingsSection(QStringLiteral("本地数据"), QString(), sections);
    m_locationRow = new ReadonlyRow(QStringLiteral("位置"), QString(), m_dataSection);
    m_dataSection->addRow(m_locationRow);
    m_exportRow = new SettingsActionRow(
        QStringLiteral("生成排查包"), QStringLiteral("开发者请你协助排查时使用；生成后由你手动发送"),
        QStringLiteral("生成排查包…"), std::nullopt, [this] { presentExportSheet(); }, m_dataSection);
    m_dataSection->addRow(m_exportRow);
    stack->addWidget(m_dataSection);

    auto* about = new SettingsSection(QStringLiteral("Pallamo"), std::nullopt, sections);
    about->addRow(new ReadonlyRow(QStringLiteral("版本"), AppUpdateController::versionDescription(), about));
    // A build without an update service answers the check with its notice.
    auto* updateRow = new SettingsActionRow(QStringLiteral("检查更新"), QStringLiteral("每天自动检查；有新版本时会提示。"),
        QStringLiteral("检查更新"),
        std::nullopt, [this] { setNotice(SettingsPresentation::updateNotice(m_services.checkForUpdates())); }, about);
    updateRow->setObjectName(QStringLiteral("settings-update-row"));
    about->addRow(updateRow);
    stack->addWidget(about);

    auto* danger = new SettingsSection(QStringLiteral("危险操作"), std::nullopt, sections);
    danger->addRow(new DangerActionRow(
        SettingsPresentation::clearTodayTitle, QStringLiteral("时间块保留"),
        [this] {
            m_pendingConfirmation = SettingsConfirmation::clearToday;
            presentConfirmation();
        },
        danger));
    stack->addWidget(danger);

    m_noticeLabel
        = settingsLabel(QString(), AppUIFontSize::meta, QFont::Normal, AppColor::textMuted(), true, sections);
    m_noticeLabel->setObjectName(QStringLiteral("settings-notice")); // tools read its text
    m_noticeLabel->setVisible(false);
    stack->addWidget(m_noticeLabel);
    return sections;
}

void SettingsView::refreshData()
{
    if (!m_dataSection)
        return;
    m_dataSection->setNote(
        SettingsPresentation::databaseNote(m_store.persistenceState(), m_store.timeline().activityCaptureStatus()));
    m_locationRow->setValue(m_store.settings().settings().dataStorage.dataLocation);
    m_exportRow->setEnabled(!m_isExportingDiagnostics);
    m_exportRow->button()->setText(
        m_isExportingDiagnostics ? QStringLiteral("正在生成…") : QStringLiteral("生成排查包…"));
    m_copyButton->setText(SettingsPresentation::copyButtonTitle(m_skillPromptCopySucceeded));
    m_copyButton->setAccessibleName(QStringLiteral("复制安装提示词"));
    m_copyButton->setSymbol(SettingsPresentation::copyButtonSymbol(m_skillPromptCopySucceeded));
    m_copyFailure->setVisible(m_skillPromptCopySucceeded == false);
}

void SettingsView::setNotice(const QString& notice)
{
    m_notice = notice;
    m_noticeLabel->setText(notice);
    m_noticeLabel->setVisible(!notice.isEmpty());
}

void SettingsView::copySkillPrompt()
{
    QClipboard* clipboard = QApplication::clipboard();
    const QString prompt = SettingsPresentation::skillPrompt();
    clipboard->clear();
    clipboard->setText(prompt);
    // Read back: a clipboard without an owner on this desktop keeps nothing.
    m_skillPromptCopySucceeded = clipboard->text() == prompt;
    refreshData();
}

// --- confirmation and export sheets ---

void SettingsView::presentConfirmation()
{
    if (!m_pendingConfirmation || m_confirmationSheet)
        return;
    auto* sheet = new QWidget;
    applySettingsLook(sheet);
    sheet->setAccessibleName(SettingsPresentation::clearTodayTitle);
    sheet->setFixedWidth(400);
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    column->addWidget(settingsLabel(SettingsPresentation::clearTodayTitle, AppUIFontSize::heading,
        QFont::DemiBold, AppColor::textPrimary(), false, sheet));
    column->addWidget(settingsLabel(SettingsPresentation::clearTodayMessage, AppUIFontSize::body,
        QFont::Normal, AppColor::textSecondary(), true, sheet));
    column->addSpacing(8);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    auto* cancel = new SettingsButton(QStringLiteral("取消"), SettingsButton::Role::secondary, sheet);
    auto* confirm = new SettingsButton(QStringLiteral("确认"), SettingsButton::Role::danger, sheet);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    column->addLayout(buttons);
    sheet->adjustSize();
    m_confirmationSheet = sheet;
    WindowSheetHost* host = WindowSheetHost::present(this, sheet);
    if (!host) {
        m_pendingConfirmation.reset();
        return;
    }
    // Any way of closing the sheet clears what was pending.
    connect(host, &WindowSheetHost::closed, this, [this] { m_pendingConfirmation.reset(); });
    connect(cancel, &QAbstractButton::clicked, sheet, [sheet] { WindowSheetHost::dismiss(sheet); });
    connect(confirm, &QAbstractButton::clicked, this, [this, sheet] {
        const auto pending = m_pendingConfirmation;
        WindowSheetHost::dismiss(sheet);
        if (pending)
            performConfirmation(*pending);
    });
    cancel->setFocus();
}

void SettingsView::performConfirmation(SettingsConfirmation confirmation)
{
    m_pendingConfirmation.reset();
    switch (confirmation) {
    case SettingsConfirmation::clearToday:
        setNotice(m_store.timeline().clearTodayCapturedEvents() ? SettingsPresentation::clearedNotice
                                                     : SettingsPresentation::clearFailedNotice);
        break;
    }
}

void SettingsView::presentExportSheet()
{
    if (m_exportSheet || m_isExportingDiagnostics)
        return;
    auto* sheet = new DiagnosticBundleExportSheet(m_store.now(), m_store.calendar());
    applySettingsLook(sheet);
    m_exportSheet = sheet;
    connect(sheet, &DiagnosticBundleExportSheet::exportChosen, this,
        [this, sheet](const DiagnosticBundleExportSheet::Scope& scope) {
            // The sheet goes first; the save dialog opens once it is gone.
            WindowSheetHost::dismiss(sheet);
            QTimer::singleShot(
                0, this, [this, scope] { exportDiagnosticBundle(scope.complete, scope.start, scope.end); });
        });
    if (!WindowSheetHost::present(this, sheet, { false, true, true, 24 }))
        return;
    connect(
        sheet, &DiagnosticBundleExportSheet::cancelled, sheet, [sheet] { WindowSheetHost::dismiss(sheet); });
}

void SettingsView::exportDiagnosticBundle(bool complete, const QDateTime& start, const QDateTime& end)
{
    if (m_isExportingDiagnostics)
        return;
    const DiagnosticPackageScope scope
        = complete ? DiagnosticPackageScope::complete() : DiagnosticPackageScope::selectedDay(start, end);
    const QDateTime now = m_store.now();
    const auto destination
        = m_services.chooseArchiveLocation(DiagnosticBundleExporter::suggestedFileName(scope, now));
    if (!destination || destination->isEmpty())
        return;
    m_isExportingDiagnostics = true;
    setNotice(QStringLiteral("正在生成排查包…"));
    refreshData();
    const auto finish = [this](const QString& notice) {
        setNotice(notice);
        m_isExportingDiagnostics = false;
        refreshData();
    };
    const QString failed = QStringLiteral("导出失败，请检查保存位置和可用空间后重试。");
    std::optional<DiagnosticBundleExporter> exporter;
    try {
        exporter.emplace(m_services.databasePath(), scope, DiagnosticBundleExporter::Facts::current(),
            RuntimeDiagnostics::shared(), now);
    } catch (...) {
        finish(failed);
        return;
    }
    auto* watcher = new QFutureWatcher<DiagnosticExportOutcome>(this);
    const QString file = *destination;
    connect(watcher, &QFutureWatcher<DiagnosticExportOutcome>::finished, this,
        [this, watcher, finish, failed, file, complete] {
            watcher->deleteLater();
            DiagnosticExportOutcome outcome;
            try {
                outcome = watcher->result();
            } catch (...) {
                finish(failed);
                return;
            }
            if (outcome.error || !outcome.status) {
                const bool kept = outcome.error
                    && outcome.error->kind()
                        == DiagnosticBundleExportError::Kind::partialCannotReplaceExisting;
                finish(
                    kept ? QStringLiteral("数据库未能导出。已有文件已保留，请换一个文件名重试。") : failed);
                return;
            }
            QString notice;
            if (*outcome.status == DiagnosticDatabaseStatus::included)
                notice
                    = complete ? QStringLiteral("完整诊断包已生成。") : QStringLiteral("常规排查包已生成。");
            else
                notice = QStringLiteral("基础排查包已生成；数据库未能导出，此文件不能用于恢复数据。");
            m_services.reveal(file);
            finish(notice);
        });
    watcher->setFuture(exporter->exportInBackground(file));
}

// --- scrolling ---

std::map<SettingsCategory, QRectF> SettingsView::chapterFrames() const
{
    std::map<SettingsCategory, QRectF> frames;
    for (const auto& [category, block] : m_chapters) {
        const QPoint topLeft = block->mapTo(m_scroll->viewport(), QPoint(0, 0));
        frames[category] = QRectF(topLeft, QSizeF(block->size()));
    }
    return frames;
}

void SettingsView::framesChanged()
{
    const auto frames = chapterFrames();
    if (frames == m_lastFrames)
        return;
    m_lastFrames = frames;
    if (frames.size() < m_chapters.size() || !isVisible())
        return;
    if (!m_didRestoreCategory) {
        // Restore once the document is laid out and its scroll range follows it.
        const SettingsCategory remembered
            = m_selected.get ? m_selected.get() : SettingsCategory::recordingPrivacy;
        QScrollBar* bar = m_scroll->verticalScrollBar();
        const bool revealsRow = m_revealsVisualAssist && m_visualSection;
        const int target = (revealsRow ? m_visualSection : chapter(remembered))->mapTo(m_document, QPoint(0, 0)).y();
        const int reachable = std::max(0, m_document->height() - m_scroll->viewport()->height());
        for (const auto& [category, frame] : frames) {
            if (frame.height() <= 0)
                return;
        }
        // The row lies below the chapter's top once its section is laid out.
        if (bar->maximum() < std::min(target, reachable) || (revealsRow && target <= 0)) {
            // The scroll range follows the layout a turn later: look again then (a few turns).
            if (m_restoreRetries++ < 20) {
                m_lastFrames.clear();
                QTimer::singleShot(0, this, &SettingsView::framesChanged);
            }
            return;
        }
        m_didRestoreCategory = true;
        restore(remembered);
        if (revealsRow) {
            m_revealsVisualAssist = false;
            bar->setValue(std::clamp(target, bar->minimum(), bar->maximum()));
        }
        return;
    }
    const auto choice = SettingsPresentation::selectedCategory(m_scroll->viewport()->height(), frames);
    if (!choice)
        return;
    m_list->setSelectedCategory(*choice);
    if (m_selected.get && m_selected.set && m_selected.get() != *choice)
        m_selected.set(*choice);
}

void SettingsView::navigate(SettingsCategory category)
{
    QWidget* block = chapter(category);
    if (!block)
        return;
    QScrollBar* bar = m_scroll->verticalScrollBar();
    const int target = std::clamp(block->mapTo(m_document, QPoint(0, 0)).y(), bar->minimum(), bar->maximum());
    m_animation->stop();
    if (ReducedMotion::isReduced()) {
        bar->setValue(target);
        return;
    }
    m_animation->setStartValue(bar->value());
    m_animation->setEndValue(target);
    m_animation->start();
}

void SettingsView::restore(SettingsCategory category)
{
    QWidget* block = chapter(category);
    if (!block)
        return;
    m_animation->stop();
    QScrollBar* bar = m_scroll->verticalScrollBar();
    bar->setValue(std::clamp(block->mapTo(m_document, QPoint(0, 0)).y(), bar->minimum(), bar->maximum()));
    m_list->setSelectedCategory(category);
}

bool SettingsView::isAnimatingScroll() const { return m_animation->state() == QAbstractAnimation::Running; }

bool SettingsView::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_scroll->viewport() || watched == m_document)
        && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        QTimer::singleShot(0, this, &SettingsView::framesChanged);
    return QWidget::eventFilter(watched, event);
}

void SettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_store.settings().recheckLaunchAtLogin();
    QTimer::singleShot(0, this, &SettingsView::framesChanged);
}

void SettingsView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppColor::canvas());
}
