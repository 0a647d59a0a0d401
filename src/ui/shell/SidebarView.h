#pragma once

#include "core/ShellSection.h"
#include "ui/controls/OutlinedControl.h"

#include <QWidget>

#include <map>
#include <optional>

class ShellButton;
class QLabel;
class SidebarAccountPopover;
class GettingStartedSidebarEntry;

// The fixed 200-pixel column at the left of the main window: the account button, the
// getting-started card and the eight section rows. It keeps no state beyond hovering; a
// row click is reported, and the shell turns it into the store's section operation.
class SidebarView : public QWidget {
    Q_OBJECT
public:
    explicit SidebarView(QWidget* parent = nullptr);

    // The section the window shows; the rail lights the matching row (Day Plan for the
    // daily close, none for sections without a row).
    void setDisplayedSection(ShellSection section);
    void setAccountEmail(const std::optional<QString>& email);
    // A build without account settings says so in the popover.
    void setAccountConfigured(bool configured);
    void setNextTopicTitle(const std::optional<QString>& title);
    void setGettingStartedPresented(bool presented);

    std::optional<ShellSection> highlightedSection() const { return m_highlighted; }
    ShellButton* rowButton(ShellSection section) const;
    ShellButton* accountButton() const { return m_accountButton; }
    GettingStartedSidebarEntry* gettingStartedEntry() const { return m_entry; }
    // Opens the account popover under its button (what a click does).
    void showAccountPopover();
    SidebarAccountPopover* accountPopover() const { return m_popover; }

Q_SIGNALS:
    void sectionClicked(ShellSection section);
    void gettingStartedClicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyleRows();

    std::map<ShellSection, ShellButton*> m_rows;
    std::optional<ShellSection> m_highlighted;
    ShellButton* m_accountButton = nullptr;
    SidebarAccountPopover* m_popover = nullptr;
    GettingStartedSidebarEntry* m_entry = nullptr;
    std::optional<QString> m_email;
};

// The small dark popover under the account button: "账户", a line, "已登录" and the
// account's e-mail address (shortened in the middle).
class SidebarAccountPopover : public QWidget {
    Q_OBJECT
public:
    explicit SidebarAccountPopover(QWidget* parent = nullptr);
    void setEmail(const std::optional<QString>& email);
    void setConfigured(bool configured);
    QString detailText() const;
    QString statusText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_status = nullptr;
    QLabel* m_mark = nullptr;
    QLabel* m_detail = nullptr;
    QString m_fullDetail;
    std::optional<QString> m_email;
    bool m_configured = true;
};

// The card that names the next topic of the getting-started guide.
class GettingStartedSidebarEntry : public QWidget, public OutlinedControl {
    Q_OBJECT
public:
    explicit GettingStartedSidebarEntry(QWidget* parent = nullptr);
    void setNextTopicTitle(const std::optional<QString>& title);
    void setPresented(bool presented);
    QString subtitle() const;
    void paintOutlinedShape(QPainter& painter) const override;

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* m_subtitle = nullptr;
    QString m_subtitleText; // the whole subtitle, before any ellipsis
    bool m_presented = false;
    bool m_hovered = false;
};
