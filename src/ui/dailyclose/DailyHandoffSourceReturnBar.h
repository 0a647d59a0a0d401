#pragma once

#include <QWidget>

class DailyCloseStore;
class ClampedTextLabel;

// The bar above the workbench while a close's source is looked at in the full time flow:
// "正在查看线索来源", the source's label, and "返回收好今天" back to the close. It shows
// itself only while a close is composed and the trip is in the full time flow.
class DailyHandoffSourceReturnBar : public QWidget {
    Q_OBJECT

public:
    explicit DailyHandoffSourceReturnBar(DailyCloseStore& store, QWidget* parent = nullptr);

    static bool isShown(const DailyCloseStore& store);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    DailyCloseStore& m_store;
    ClampedTextLabel* m_label = nullptr;
};
