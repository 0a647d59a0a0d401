#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class ShellButton;

// A confirmation drawn inside the window over a scrim: a title, a message, the action and
// "取消". Either button closes it; only the action runs `onConfirm`.
class ProjectConfirmationSheet : public QWidget {
    Q_OBJECT
public:
    struct Content {
        QString title;
        QString message;
        QString actionTitle;
        bool destructive = false;
    };
    ProjectConfirmationSheet(
        const Content& content, std::function<void()> onConfirm, QWidget* parent = nullptr);

    static ProjectConfirmationSheet* present(
        QWidget* anchor, const Content& content, std::function<void()> onConfirm);

    // For a message that follows what it describes while the sheet is open.
    void setMessage(const QString& message);
    QString message() const;
    ShellButton* actionButton() const { return m_action; }
    ShellButton* cancelButton() const { return m_cancel; }

private:
    void finish(bool confirmed);
    std::function<void()> m_onConfirm;
    ShellButton* m_action = nullptr;
    ShellButton* m_cancel = nullptr;
    QLabel* m_message = nullptr;
};
