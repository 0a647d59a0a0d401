#include "ui/drawer/DrawerSearchField.h"

#include "ui/drawer/DrawerButtons.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/drawer/DrawerSymbol.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>

namespace {

class SearchGlyph : public QWidget {
public:
    SearchGlyph(int side, QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        DrawerSymbol::paint(painter, QStringLiteral("magnifyingglass"), QRectF(rect()), AppColor::textFaint());
    }
};

} // namespace

DrawerSearchField::DrawerSearchField(
    const QString& placeholder, int fieldHeight, bool hasClearButton, int symbolSide, QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(fieldHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(AppSpacing::x3, 0, AppSpacing::x3, 0);
    row->setSpacing(AppSpacing::x2);
    row->addWidget(new SearchGlyph(symbolSide, this));
    m_edit = new QLineEdit(this);
    m_edit->setFrame(false);
    m_edit->setPlaceholderText(placeholder);
    m_edit->setAccessibleName(placeholder);
    m_edit->setFont(DrawerPainting::font(AppUIFontSize::meta, QFont::Normal));
    QPalette palette = m_edit->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, AppColor::textPrimary());
    palette.setColor(QPalette::PlaceholderText, AppColor::textFaint());
    palette.setColor(QPalette::Highlight, AppColor::temporalSignalMuted());
    m_edit->setPalette(palette);
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    row->addWidget(m_edit, 1);
    if (hasClearButton) {
        // A plain button: its symbol alone, the keyboard's ring outside it.
        m_clear = new DrawerSymbolButton(
            QStringLiteral("xmark.circle.fill"), symbolSide, symbolSide, AppColor::textFaint(), this);
        m_clear->setToolTip(QStringLiteral("清除搜索"));
        m_clear->setAccessibleName(QStringLiteral("清除搜索"));
        m_clear->setVisible(false);
        row->addWidget(m_clear);
        connect(m_clear, &QAbstractButton::clicked, this, [this] { m_edit->clear(); });
    }
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_clear)
            m_clear->setVisible(!text.isEmpty());
        update();
        Q_EMIT textChanged(text);
    });
}

QString DrawerSearchField::text() const
{
    return m_edit->text();
}

void DrawerSearchField::setText(const QString& text)
{
    m_edit->setText(text);
}

void DrawerSearchField::paintOutlinedShape(QPainter& painter) const
{
    DrawerPainting::roundedRect(painter, QRectF(rect()), AppRadius::small, AppColor::tint3(), AppColor::border());
}

void DrawerSearchField::paintEvent(QPaintEvent*)
{
    keepOutlineBehind(this);
    QPainter painter(this);
    paintOutlinedShape(painter);
}
