#pragma once

#include "app/update/AppUpdateController.h"
#include "core/settings/SettingsViewState.h"
#include "timeline/TimeBlockGranularityProfile.h"

#include <QPointer>
#include <QRectF>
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
class QPropertyAnimation;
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
    // What the page asks of the world outside the store (tests replace them).
    struct Services {
        std::function<AppUpdateManualCheckResult()> checkForUpdates;
        std::function<bool(const QUrl&)> openURL;
    };

    SettingsView(AppStore& store, CategoryBinding selectedCategory, Services services = {}, QWidget* parent = nullptr);
    ~SettingsView() override;

    // Scrolls so the chapter's top meets the viewport's top (0.25 s, none under reduced motion).
    void navigate(SettingsCategory category);
    // The same without animation.
    void restore(SettingsCategory category);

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
    template <typename T>
    T* control(const QString& accessibleName) const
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

    AppStore& m_store;
    CategoryBinding m_selected;
    Services m_services;
    SettingsCategoryList* m_list = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_document = nullptr;
    std::map<SettingsCategory, QWidget*> m_chapters;
    std::map<SettingsCategory, QRectF> m_lastFrames;
    bool m_didRestoreCategory = false;
    QPropertyAnimation* m_animation = nullptr;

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

    // data
    SettingsSection* m_dataSection = nullptr;
    ReadonlyRow* m_locationRow = nullptr;
    SettingsActionRow* m_exportRow = nullptr;
    SettingsButton* m_copyButton = nullptr;
    QLabel* m_copyFailure = nullptr;
    QLabel* m_noticeLabel = nullptr;
};
