#pragma once

#include "core/ShellSection.h"

#include <QDialog>
#include <QSet>

#include <functional>
#include <map>

class PreferenceStore;
class ShellButton;

// The getting-started guide as a sheet of the main window: the nine topics in the order
// the guide leads through them, each with a way to its page and a mark for "understood",
// kept in the preferences under "gettingStarted.completedTopicIDs".
class GettingStartedSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* completedTopicIDsKey = "gettingStarted.completedTopicIDs";

    GettingStartedSheet(PreferenceStore& defaults, std::function<void(ShellSection)> navigate, QWidget* parent = nullptr);

    // The page a topic leads to.
    static ShellSection destination(const QString& topicID);
    static QSet<QString> completedTopicIDs(const PreferenceStore& defaults);

    ShellButton* understoodButton(const QString& topicID) const;
    ShellButton* openButton(const QString& topicID) const;

Q_SIGNALS:
    void progressChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setUnderstood(const QString& topicID, bool understood);
    void restyle();

    PreferenceStore& m_defaults;
    std::function<void(ShellSection)> m_navigate;
    std::map<QString, ShellButton*> m_understood;
    std::map<QString, ShellButton*> m_open;
};
