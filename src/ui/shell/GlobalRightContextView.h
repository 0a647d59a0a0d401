#pragma once

#include "app/shell/GlobalRightContextPolicy.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>

class PreferenceStore;
class QVariantAnimation;
class QLabel;
class QVBoxLayout;
class ShellButton;

// The narrow column of source buttons at the right edge of a context panel. It can be
// collapsed to icons or expanded with titles. Selecting a source is reported; the host
// owns the selection and hands it back.
class GlobalRightContextRail : public QWidget {
    Q_OBJECT
public:
    static constexpr int collapsedWidth = 52;
    static constexpr int expandedWidth = 132;

    GlobalRightContextRail(std::vector<GlobalRightContextItem> items, bool allowsExpansion,
        bool showsLabelsWhenExpanded, QWidget* parent = nullptr);

    void setSelectedSource(const QString& source);
    void setAvailableSources(const QSet<QString>& sources);
    void setCollapsed(bool collapsed);
    bool isCollapsed() const { return m_collapsed; }
    bool isVisuallyCompact() const { return m_collapsed || !m_showsLabels; }
    int railWidth() const;

    ShellButton* sourceButton(const QString& source) const;
    ShellButton* collapseButton() const { return m_collapse; }

Q_SIGNALS:
    void sourceSelected(const QString& source);
    // The collapse button was pressed; the new flag is the toggled one.
    void collapseToggled(bool collapsed);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();

    std::vector<GlobalRightContextItem> m_items;
    bool m_allowsExpansion;
    bool m_showsLabels;
    bool m_collapsed = true;
    QString m_selected;
    QSet<QString> m_available;
    ShellButton* m_collapse = nullptr;
    std::map<QString, ShellButton*> m_buttons;
    std::vector<QWidget*> m_dividers;
};

// A context panel: an optional title row over the host's content, beside the rail. The
// collapse state starts from the given flag, else collapsed without expansion, else from
// the user's remembered choice and the launch count.
class GlobalRightContextView : public QWidget {
    Q_OBJECT
public:
    struct Options {
        int width = 400; // the whole view's width while the rail shows no titles
        std::optional<QString> title;
        std::optional<qreal> contentContainerRadius;
        std::vector<GlobalRightContextItem> items;
        std::optional<QSet<QString>> availableSources; // none: every item's source
        bool allowsExpansion = true;
        std::optional<bool> initiallyCollapsed;
        bool showsLabelsWhenExpanded = true;
        bool persistsCollapsePreference = true;
    };

    // `defaults` holds the rail preference (the standard suite in the program); it may be
    // null, in which case nothing is read, counted or remembered.
    GlobalRightContextView(Options options, PreferenceStore* defaults, QWidget* parent = nullptr);

    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }
    void setSelectedSource(const QString& source);
    void setTitle(const std::optional<QString>& title);
    std::optional<QString> title() const { return m_options.title; }
    // None: the content fills the area unframed.
    void setContentContainerRadius(std::optional<qreal> radius);
    std::optional<qreal> contentContainerRadius() const { return m_options.contentContainerRadius; }
    void setAvailableSources(const std::optional<QSet<QString>>& sources);
    bool isRailCollapsed() const { return m_collapsed; }
    int totalWidth() const;
    GlobalRightContextRail* rail() const { return m_rail; }

Q_SIGNALS:
    void sourceSelected(const QString& source);
    void collapseStateChanged(bool collapsed);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyCollapse(bool collapsed);
    void applyWidth();
    void glideWidths(int fromView, int fromRail);

    Options m_options;
    PreferenceStore* m_defaults;
    bool m_collapsed = true;
    GlobalRightContextRail* m_rail = nullptr;
    QWidget* m_column = nullptr;
    QVBoxLayout* m_columnLayout = nullptr;
    QWidget* m_titleRow = nullptr;
    QLabel* m_titleLabel = nullptr;
    QVBoxLayout* m_surface = nullptr;
    QWidget* m_card = nullptr;
    QVBoxLayout* m_cardLayout = nullptr;
    QWidget* m_content = nullptr;
    QPointer<QVariantAnimation> m_widthGlide;
};
