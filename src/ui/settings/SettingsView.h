#pragma once

#include "app/agent/CodexAgentSettings.h"
#include "app/update/AppUpdateController.h"
#include "core/settings/SettingsViewState.h"
#include "timeline/TimeBlockGranularityProfile.h"

#include <QPointer>
#include <QRectF>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>

class AppStore;
class DangerActionRow;
class NotchHoverDelayRow;
class QComboBox;
class QLabel;
class QVariantAnimation;
class QRadioButton;
class QScrollArea;
class QVBoxLayout;
class ReadonlyRow;
class SettingsActionRow;
class SettingsButton;
class SettingsCategoryList;
class SettingsSection;
class ToggleRow;

enum class SettingsConfirmation { clearToday };

// What the settings page asks of the world outside the store (tests replace them).
struct SettingsViewServices {
    std::function<AppUpdateManualCheckResult()> checkForUpdates;
    std::function<bool(const QUrl&)> openURL;
    // The global shortcuts (absent: the running application's; none: not available).
    std::function<class GlobalShortcutRegistry*()> shortcuts;
    // The coding-agent reminders (absent: the application's one controller).
    class CodexCompletionController* reminders = nullptr;
    // Starts a program without a shell (absent: QProcess::startDetached).
    std::function<bool(const QString& program, const QStringList& arguments)> startDetached;
    // Folders searched for the agent's desktop entry, each holding "applications".
    std::function<QStringList()> dataFolders;
    // Where the diagnostic archive goes; none: the user cancelled (absent: a save dialog).
    std::function<std::optional<QString>(const QString& suggestedName)> chooseArchiveLocation;
    // The database the archive copies (absent: the store's file).
    std::function<std::optional<QString>()> databasePath;
    // Shows the written file in the file manager (absent: FileManager1, else its folder).
    std::function<void(const QString& file)> reveal;
};

// The settings page inside the main window: the category list beside a scrolling document
// of the four chapters. It reads the store's published state and calls one store operation
// per control; the chapter the list highlights follows the scroll position.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    // The shell's remembered chapter, read at opening and written as the highlight moves.
    struct CategoryBinding {
        std::function<SettingsCategory()> get;
        std::function<void(SettingsCategory)> set;
    };
    using Services = SettingsViewServices;

    SettingsView(
        AppStore& store, CategoryBinding selectedCategory, Services services = {}, QWidget* parent = nullptr);
    ~SettingsView() override;

    // Scrolls so the chapter's top meets the viewport's top (0.25 s, none under reduced motion).
    void navigate(SettingsCategory category);
    // The same without animation.
    void restore(SettingsCategory category);
    // Opens on the 视觉辅助 row instead of the remembered chapter (the guide's way in).
    void revealVisualAssist() { m_revealsVisualAssist = true; }
    QWidget* visualAssistSection() const { return m_visualSection; }

    SettingsCategoryList* categoryList() const { return m_list; }
    QScrollArea* scrollArea() const { return m_scroll; }
    QWidget* chapter(SettingsCategory category) const;
    // The chapters' frames in the viewport's coordinates (y down from its top).
    std::map<SettingsCategory, QRectF> chapterFrames() const;
    bool isAnimatingScroll() const;

    // View state.
    const QString& notice() const { return m_notice; }
    std::optional<SettingsConfirmation> pendingConfirmation() const { return m_pendingConfirmation; }
    std::optional<bool> skillPromptCopySucceeded() const { return m_skillPromptCopySucceeded; }
    QWidget* confirmationSheet() const { return m_confirmationSheet; }
    QWidget* exportSheet() const { return m_exportSheet; }

    // Carries out a confirmed action.
    void performConfirmation(SettingsConfirmation confirmation);
    // Finds a control by its accessible name (tests and the screenshot script).
    template <typename T> T* control(const QString& accessibleName) const
    {
        for (T* widget : findChildren<T*>()) {
            if (widget->accessibleName() == accessibleName)
                return widget;
        }
        return nullptr;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildRecording();
    QWidget* buildTopStatus();
    QWidget* buildShortcuts();
    QWidget* buildData();
    QWidget* chapterBlock(SettingsCategory category, QWidget* sections);

    void refreshRecording();
    void refreshTopStatus();
    void refreshData();
    void setNotice(const QString& notice);
    void framesChanged();
    void presentConfirmation();
    void presentExportSheet();
    void copySkillPrompt();
    void refreshShortcuts();
    void refreshReminders();
    void setRemindersEnabled(bool enabled);
    void presentTrustGuidance();
    void openCodex();

public:
    // Asks where to write the archive and writes it on a worker thread.
    void exportDiagnosticBundle(bool complete, const QDateTime& start, const QDateTime& end);
    bool isExportingDiagnostics() const { return m_isExportingDiagnostics; }
    const std::optional<QString>& reminderLaunchError() const { return m_launchError; }
    QWidget* trustGuidanceSheet() const { return m_trustSheet; }

private:
    AppStore& m_store;
    CategoryBinding m_selected;
    Services m_services;
    SettingsCategoryList* m_list = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_document = nullptr;
    std::map<SettingsCategory, QWidget*> m_chapters;
    std::map<SettingsCategory, QRectF> m_lastFrames;
    int m_restoreRetries = 0;
    bool m_didRestoreCategory = false;
    QVariantAnimation* m_animation = nullptr;

    // view state
    QString m_notice;
    std::optional<SettingsConfirmation> m_pendingConfirmation;
    std::optional<bool> m_skillPromptCopySucceeded;
    bool m_isExportingDiagnostics = false;
    QPointer<QWidget> m_confirmationSheet;
    QPointer<QWidget> m_exportSheet;

    // recording
    SettingsSection* m_launchSection = nullptr;
    ToggleRow* m_launchRow = nullptr;
    QWidget* m_launchFooter = nullptr;
    QLabel* m_launchFooterText = nullptr;
    SettingsActionRow* m_captureRow = nullptr;
    std::vector<ReadonlyRow*> m_sessionRows;
    std::map<TimeBlockGranularityProfile, QRadioButton*> m_granularity;
    ToggleRow* m_visualRow = nullptr;
    QWidget* m_visualSection = nullptr;
    bool m_revealsVisualAssist = false;

    // top status
    QComboBox* m_presentation = nullptr;
    QLabel* m_presentationExplanation = nullptr;
    QLabel* m_presentationPlatformLine = nullptr;
    SettingsSection* m_notchSection = nullptr;
    SettingsSection* m_menuBarSection = nullptr;
    ToggleRow* m_compactRow = nullptr;
    ToggleRow* m_hoverRow = nullptr;
    QWidget* m_delaySeparator = nullptr;
    NotchHoverDelayRow* m_delayRow = nullptr;
    QComboBox* m_menuBarStyle = nullptr;

    // shortcuts
    struct ShortcutRow {
        QString name;
        class QKeySequenceEdit* recorder = nullptr;
        QLabel* status = nullptr;
    };
    std::vector<ShortcutRow> m_shortcutRows;
    SettingsSection* m_shortcutSection = nullptr;
    SettingsButton* m_restoreShortcuts = nullptr;
    QLabel* m_shortcutsUnavailable = nullptr;

    // reminders
    ToggleRow* m_remindersRow = nullptr;
    QWidget* m_reminderButtons = nullptr;
    QLabel* m_setupMessage = nullptr;
    QLabel* m_launchErrorLabel = nullptr;
    std::optional<QString> m_launchError;
    QPointer<QWidget> m_trustSheet;

    // data
    SettingsSection* m_dataSection = nullptr;
    ReadonlyRow* m_locationRow = nullptr;
    SettingsActionRow* m_exportRow = nullptr;
    SettingsButton* m_copyButton = nullptr;
    QLabel* m_copyFailure = nullptr;
    QLabel* m_noticeLabel = nullptr;
};
