#pragma once

// What the keyboard tests of the window share: showing the window and a section as the
// sidebar does, and walking the Tab stops once round.
#include "core/ShellSection.h"
#include "ui/shell/AppShellView.h"
#include "ui/shell/SidebarView.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace ShellKeyboard {

// Shows the window at the size these tests use and waits until it holds the keyboard.
inline bool showActive(QWidget& shell)
{
    shell.resize(1280, 800);
    shell.show();
    shell.activateWindow();
    return QTest::qWaitForWindowActive(&shell);
}

// Shows `section` as a click on its sidebar entry does, once its page is the one in front.
inline void showSection(AppShellView& shell, ShellSection section)
{
    QPointer<QWidget> previous = shell.currentPage();
    Q_EMIT shell.sidebar()->sectionClicked(section);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return shell.pageSection() == section && shell.currentPage() && (!previous || previous == shell.currentPage());
    }));
    QApplication::processEvents();
}

// Presses Tab from the first stop at or after `start`; `visit` hears each stop reached, in
// order, until the walk comes round, a stop keeps the keyboard, or nothing holds it.
inline void tabRound(QWidget* start, const std::function<void(QWidget*)>& visit)
{
    while (!(start->focusPolicy() & Qt::TabFocus) || !start->isVisible())
        start = start->nextInFocusChain();
    start->setFocus(Qt::TabFocusReason);
    QWidget* first = nullptr;
    for (int step = 0; step < 400; ++step) {
        QWidget* before = QApplication::focusWidget();
        if (!before)
            return;
        QTest::keyClick(before, Qt::Key_Tab);
        QWidget* stop = QApplication::focusWidget();
        if (!stop || stop == first || stop == before)
            return;
        if (!first)
            first = stop;
        visit(stop);
    }
}

} // namespace ShellKeyboard
