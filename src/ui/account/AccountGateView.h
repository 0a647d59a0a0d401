#pragma once

#include "ui/account/AccountGatePresentation.h"

#include <QPixmap>
#include <QWidget>

#include <optional>

class AccountSessionController;
class ShellButton;
class QLabel;
class QVBoxLayout;

// The full-window sign-in gate: the icon, a headline, the state of the sign-in with the
// one action that fits it, and the privacy note. It keeps no state of its own and redraws
// from the session's phase whenever the session changes.
class AccountGateView : public QWidget {
    Q_OBJECT
public:
    AccountGateView(
        AccountSessionController& session, std::optional<QPixmap> accountIcon, QWidget* parent = nullptr);

    const AccountGatePresentation::Content& shownContent() const { return m_content; }
    QLabel* headlineLabel() const { return m_headline; }
    QLabel* subtitleLabel() const { return m_subtitle; }
    QLabel* iconLabel() const { return m_icon; }
    // Present only in the phases that show them.
    ShellButton* primaryButton() const { return m_primary; }
    ShellButton* cancelButton() const { return m_cancel; }
    QLabel* messageLabel() const { return m_message; }
    // The line under the message when the desktop's keyring is missing or locked.
    QLabel* keyringNoteLabel() const { return m_keyringNote; }
    QLabel* progressLabel() const { return m_progress; }
    QWidget* privacyNote() const { return m_privacy; }
    QWidget* actionArea() const { return m_actionArea; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void rebuildActionArea();
    QWidget* progressRow(const QString& text);

    AccountSessionController& m_session;
    AccountGatePresentation::Content m_content;
    QLabel* m_icon = nullptr;
    QLabel* m_headline = nullptr;
    QLabel* m_subtitle = nullptr;
    QWidget* m_actionArea = nullptr;
    QVBoxLayout* m_actionLayout = nullptr;
    ShellButton* m_primary = nullptr;
    ShellButton* m_cancel = nullptr;
    QLabel* m_message = nullptr;
    QLabel* m_keyringNote = nullptr;
    QLabel* m_progress = nullptr;
    QWidget* m_privacy = nullptr;
    bool m_built = false;
};
