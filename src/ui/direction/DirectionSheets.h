#pragma once

#include "ui/controls/OutlinedControl.h"

#include <QUuid>
#include <QWidget>

#include <functional>
#include <vector>

class ProjectsStore;
class AppSwitch;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class ShellButton;

// The sheet that creates a direction from a name (colour `focus`, kind `invest`). A created
// direction goes to `onCreated` before the sheet closes; a refusal leaves it open as it was.
class NewDirectionSheet : public QWidget, public OutlinedControl {
    Q_OBJECT
public:
    using Created = std::function<void(const QUuid&)>;
    NewDirectionSheet(ProjectsStore& store, Created onCreated, QWidget* parent = nullptr);
    // Shows a new sheet over `anchor`'s window, the name field focused.
    static NewDirectionSheet* present(ProjectsStore& store, QWidget* anchor, Created onCreated);

    QString trimmedName() const;
    // True when a direction was created (the sheet then closes).
    bool create();

    QLineEdit* nameField() const { return m_name; }
    ShellButton* createButton() const { return m_create; }
    ShellButton* cancelButton() const { return m_cancel; }
    ShellButton* closeButton() const { return m_close; }

    void paintOutlinedShape(QPainter& painter) const override;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void close();

    ProjectsStore& m_store;
    Created m_onCreated;
    QLineEdit* m_name = nullptr;
    ShellButton* m_create = nullptr;
    ShellButton* m_cancel = nullptr;
    ShellButton* m_close = nullptr;
};

// "Label 设置": per built-in label, how many directions use it and two switches, "专注" (focus
// inference) and "休息检测" (automatic breaks), each applied by the store at once.
class LabelManagerSheet : public QWidget, public OutlinedControl {
    Q_OBJECT
public:
    struct Row {
        QUuid labelID;
        QLabel* name = nullptr;
        QLabel* desc = nullptr;
        QLabel* usage = nullptr;
        AppSwitch* focus = nullptr;
        AppSwitch* breakDetection = nullptr;
    };
    explicit LabelManagerSheet(ProjectsStore& store, QWidget* parent = nullptr);
    static LabelManagerSheet* present(ProjectsStore& store, QWidget* anchor);

    const std::vector<Row>& rows() const { return m_rows; }
    ShellButton* closeButton() const { return m_close; }
    void refresh();

    void paintOutlinedShape(QPainter& painter) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ProjectsStore& m_store;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    std::vector<Row> m_rows;
    std::vector<QUuid> m_shownIDs;
    ShellButton* m_close = nullptr;
};
