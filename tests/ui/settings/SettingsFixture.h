#pragma once

#include "app/store/StoreTestSupport.h"
#include "platform/linux/desktop/ReducedMotion.h"
#include "ui/settings/SettingsControls.h"
#include "ui/settings/SettingsView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

// The settings page over a real store (temporary database file, in-memory preferences, fake
// sampler) inside a window of its own, so sheets have a window to cover.
class SettingsPageFixture : public StoreFixture {
public:
    void SetUp() override
    {
        StoreFixture::SetUp();
        ReducedMotion::setOverride(true);
    }
    void TearDown() override
    {
        page = nullptr;
        window.reset();
        store.reset();
        ReducedMotion::setOverride(std::nullopt);
    }

    void open(AppStore::Environment e)
    {
        e.openURL = [this](const QUrl& url) {
            openedURLs.push_back(url);
            return true;
        };
        store = std::make_unique<AppStore>(std::move(e));
        window = std::make_unique<QWidget>();
        window->resize(1100, 760);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        SettingsView::CategoryBinding binding { [this] { return remembered; }, [this](SettingsCategory c) { remembered = c; } };
        SettingsView::Services services;
        services.checkForUpdates = [] { return AppUpdateManualCheckResult::notConfigured; };
        services.openURL = [this](const QUrl& url) {
            openedURLs.push_back(url);
            return true;
        };
        page = new SettingsView(*store, binding, services, window.get());
        layout->addWidget(page);
        window->show();
        settle();
    }
    void open() { open(environment()); }

    static void settle()
    {
        for (int i = 0; i < 4; ++i) {
            QApplication::processEvents();
            QTest::qWait(5);
        }
    }

    template <typename T>
    T* named(const QString& name) const
    {
        T* found = page->control<T>(name);
        EXPECT_TRUE(found) << qPrintable(name);
        return found;
    }

    SettingsActionRow* captureRow() const
    {
        for (auto* row : page->findChildren<SettingsActionRow*>()) {
            if (row->button()->text().contains(QStringLiteral("采集")))
                return row;
        }
        return nullptr;
    }

    std::unique_ptr<AppStore> store;
    std::unique_ptr<QWidget> window;
    SettingsView* page = nullptr;
    SettingsCategory remembered = SettingsCategory::recordingPrivacy;
    std::vector<QUrl> openedURLs;
};
