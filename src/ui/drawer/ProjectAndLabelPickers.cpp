#include "ui/drawer/ProjectAndLabelPickers.h"
#include "ui/controls/FocusRing.h"

#include "ui/drawer/DrawerPainting.h"
#include "ui/shell/DesktopCompositing.h"
#include "ui/drawer/DrawerSymbol.h"
#include "ui/drawer/LabelPresentation.h"
#include "ui/drawer/ProjectSelectionModal.h"
#include "ui/shell/WindowSheetHost.h"
#include "ui/drawer/SemanticAssignmentPill.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

ProjectPickerButton::ProjectPickerButton(Inputs inputs, QWidget* parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_face = new SemanticAssignmentPill(QStringLiteral("Project"), QStringLiteral("cube"), false, this);
    m_face->setValue(m_inputs.value, m_inputs.colorToken);
    m_face->setToolTip(toolTipFor(m_inputs.value));
    layout->addWidget(m_face, 0, Qt::AlignLeft);
    connect(m_face, &QAbstractButton::clicked, this, &ProjectPickerButton::present);
}

ProjectPickerButton::~ProjectPickerButton()
{
    dismiss();
}

QString ProjectPickerButton::toolTipFor(const std::optional<QString>& value)
{
    if (value)
        return QStringLiteral("更改 Project：") + *value;
    return QStringLiteral("添加 Project");
}

void ProjectPickerButton::present()
{
    if (m_sheet)
        return;
    ProjectSelectionModal::Callbacks callbacks;
    callbacks.onSelect = [self = QPointer(this), select = m_inputs.onSelect](std::optional<QUuid> id) {
        if (self)
            self->dismiss();
        if (select)
            select(id);
    };
    callbacks.onCreate = [self = QPointer(this), create = m_inputs.onCreate](const QString& name) {
        if (self)
            self->dismiss();
        if (create)
            create(name);
    };
    callbacks.close = [self = QPointer(this)] {
        if (self)
            self->dismiss();
    };
    auto* sheet = new ProjectSelectionModal(
        m_inputs.selectedThemeID, m_inputs.themes, m_inputs.recommendations, std::move(callbacks));
    m_sheet = sheet;
    // Inside the window, over its scrim; the sheet paints its own panel.
    WindowSheetHost::Options options;
    options.drawsCard = false;
    WindowSheetHost::present(this, sheet, options);
}

void ProjectPickerButton::dismiss()
{
    if (m_sheet)
        m_sheet->closeSheet();
    m_sheet = nullptr;
}

LabelSelectionRow::LabelSelectionRow(const QString& title, QString icon, bool isSelected, QWidget* parent)
    : QAbstractButton(parent)
    , m_icon(std::move(icon))
    , m_selected(isSelected)
{
    setText(title);
    setAccessibleName(title);
    setFont(DrawerPainting::font(AppUIFontSize::meta, QFont::Medium));
    setFixedHeight(rowHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize LabelSelectionRow::sizeHint() const
{
    return { 200, rowHeight };
}

void LabelSelectionRow::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void LabelSelectionRow::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void LabelSelectionRow::paintOutlinedShape(QPainter& painter) const
{
    const QColor fill = m_selected ? AppColor::controlSelected() : m_hovered ? AppColor::controlTrack() : QColor();
    DrawerPainting::roundedRect(
        painter, QRectF(rect()), AppRadius::small, fill, m_selected ? AppColor::controlBorder() : QColor());
}

void LabelSelectionRow::paintEvent(QPaintEvent*)
{
    if (m_selected)
        keepOutlineBehind(this);
    QPainter painter(this);
    const QRectF bounds = QRectF(rect());
    paintOutlinedShape(painter);
    FocusRing::paint(painter, this, bounds, AppRadius::small);
    qreal x = AppSpacing::x2;
    const qreal glyph = AppUIFontSize::caption;
    DrawerSymbol::paint(painter, m_icon, QRectF(x + (18 - glyph) / 2, bounds.center().y() - glyph / 2, glyph, glyph),
        m_selected ? AppColor::textSecondary() : AppColor::textFaint());
    x += 18 + AppSpacing::x2;
    qreal right = bounds.width() - AppSpacing::x2;
    if (m_selected) {
        const qreal check = AppUIFontSize::caption;
        DrawerSymbol::paint(painter, QStringLiteral("checkmark"),
            QRectF(right - check, bounds.center().y() - check / 2, check, check), AppColor::textSecondary());
        right -= check + AppSpacing::x2;
    }
    // The row's spacing before the flexible space of at least x1 (and after it, before the checkmark).
    right -= AppSpacing::x2 + AppSpacing::x1;
    painter.setFont(font());
    painter.setPen(AppColor::textSecondary());
    painter.drawText(QRectF(x, 0, right - x, bounds.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

namespace {

class PopoverHeaderGlyph : public QWidget {
public:
    explicit PopoverHeaderGlyph(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(AppUIFontSize::body, AppUIFontSize::body);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        DrawerSymbol::paint(painter, QStringLiteral("tag"), QRectF(rect()), AppColor::textMuted());
    }
};

QWidget* popoverSeparator(QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* pad = new QVBoxLayout(holder);
    pad->setContentsMargins(0, AppSpacing::x1, 0, AppSpacing::x1);
    pad->addWidget(DrawerPainting::hairline(AppColor::borderSoft(), holder));
    return holder;
}

// The popup window that holds the label list: the list's surface with its arrow on the face's
// bottom edge (or on its top edge, above the face, when the screen has no room below). A press on
// the picker's own face closes it without reopening it.
class LabelPopup : public QWidget {
public:
    static constexpr int arrow = 7;
    LabelPopup(QWidget* face, QWidget* parent)
        : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
        , m_face(face)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_DeleteOnClose);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, arrow, 0, 0);
    }
    void place()
    {
        adjustSize();
        const DrawerPainting::ArrowPlacement placement = DrawerPainting::arrowPlacement(m_face, size(), 2);
        m_arrowOnTop = placement.arrowOnTop;
        // The arrow's room on its edge; the list keeps its own inset and the height stays.
        layout()->setContentsMargins(0, m_arrowOnTop ? arrow : 0, 0, m_arrowOnTop ? 0 : arrow);
        m_tipX = placement.tipX;
        move(placement.at);
        reshape();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        DrawerPainting::arrowPopover(painter, rect(), arrow, m_tipX, m_arrowOnTop, AppColor::raisedSurface());
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        reshape();
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (m_face && !rect().contains(event->position().toPoint())) {
            const QPoint local = m_face->mapFromGlobal(event->globalPosition().toPoint());
            if (m_face->rect().contains(local))
                setAttribute(Qt::WA_NoMouseReplay);
        }
        QWidget::mousePressEvent(event);
    }

private:
    void reshape()
    {
        DesktopCompositing::shapeWhereNotBlended(this, DrawerPainting::arrowPopoverPath(rect(), arrow, m_tipX, m_arrowOnTop));
    }

    QPointer<QWidget> m_face;
    qreal m_tipX = 0;
    bool m_arrowOnTop = true;
};

} // namespace

LabelSelectionPopover::LabelSelectionPopover(
    TimeBlockLabel selectedLabel, std::function<void(TimeBlockLabel)> onSelect, QWidget* parent)
    : QWidget(parent)
{
    setFixedWidth(popoverWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(AppSpacing::x2, AppSpacing::x2, AppSpacing::x2, AppSpacing::x2);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    header->setFixedHeight(38);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(AppSpacing::x2, 0, AppSpacing::x2, 0);
    headerRow->setSpacing(AppSpacing::x2);
    headerRow->addWidget(new PopoverHeaderGlyph(header));
    headerRow->addWidget(DrawerPainting::label(
        QStringLiteral("选择标签"), AppUIFontSize::title, QFont::DemiBold, AppColor::textPrimary(), header));
    headerRow->addStretch(1);
    column->addWidget(header);
    column->addWidget(popoverSeparator(this));

    auto* rows = new QVBoxLayout();
    rows->setSpacing(AppSpacing::x1);
    auto addRow = [&](TimeBlockLabel label, const QString& title, const QString& icon) {
        auto* row = new LabelSelectionRow(title, icon, label == selectedLabel, this);
        connect(row, &QAbstractButton::clicked, this, [onSelect, label] {
            if (onSelect)
                onSelect(label);
        });
        row->installEventFilter(this);
        rows->addWidget(row);
        m_rows.emplace_back(label, row);
    };
    addRow(TimeBlockLabel::unclear, QStringLiteral("未设置"), QStringLiteral("tag.slash"));
    rows->addWidget(popoverSeparator(this));
    for (const TimeBlockLabel label : selectableTimeBlockLabels)
        addRow(label, LabelPresentation::displayText(label), LabelPresentation::icon(label));
    column->addLayout(rows);
}

void LabelSelectionPopover::focusChoice()
{
    if (m_rows.empty())
        return;
    const auto chosen = std::find_if(m_rows.begin(), m_rows.end(), [](const auto& row) { return row.second->isSelected(); });
    (chosen == m_rows.end() ? m_rows.front() : *chosen).second->setFocus(Qt::PopupFocusReason);
}

bool LabelSelectionPopover::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() != Qt::Key_Up && key->key() != Qt::Key_Down) || key->modifiers() & ~Qt::KeypadModifier)
        return QWidget::eventFilter(watched, event);
    const auto at = std::find_if(m_rows.begin(), m_rows.end(), [watched](const auto& row) { return row.second == watched; });
    if (at == m_rows.end())
        return QWidget::eventFilter(watched, event);
    // Round the ends, as a menu does.
    const auto count = std::ptrdiff_t(m_rows.size());
    const std::ptrdiff_t index = at - m_rows.begin();
    const std::ptrdiff_t next = (index + (key->key() == Qt::Key_Down ? 1 : count - 1)) % count;
    m_rows[std::size_t(next)].second->setFocus(Qt::TabFocusReason);
    return true;
}

LabelPickerButton::LabelPickerButton(TimeBlockLabel label, std::function<void(TimeBlockLabel)> onSelect, QWidget* parent)
    : QWidget(parent)
    , m_label(label)
    , m_onSelect(std::move(onSelect))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_face = new SemanticAssignmentPill(QStringLiteral("标签"), QStringLiteral("tag"), true, this);
    m_face->setValue(label == TimeBlockLabel::unclear ? std::nullopt
                                                      : std::optional(LabelPresentation::displayText(label)),
        std::nullopt);
    m_face->setToolTip(LabelPresentation::pickerToolTip(label));
    m_face->setAccessibleName(QStringLiteral("标签"));
    m_face->setAccessibleDescription(LabelPresentation::displayText(label));
    m_face->setObjectName(QStringLiteral("time-block-label-picker"));
    m_face->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_face->installEventFilter(this);
    layout->addWidget(m_face, 0, Qt::AlignLeft);
    connect(m_face, &QAbstractButton::clicked, this, &LabelPickerButton::toggle);
    refreshOutline();
}

LabelPickerButton::~LabelPickerButton()
{
    if (m_popup) {
        m_popup->disconnect(this);
        delete m_popup.data();
    }
}

LabelSelectionPopover* LabelPickerButton::popover() const
{
    return m_popup ? m_popup->findChild<LabelSelectionPopover*>() : nullptr;
}

QColor LabelPickerButton::outlineColor() const
{
    if (m_popup)
        return AppColor::controlFocus();
    if (m_hovered)
        return AppColor::controlBorder();
    return AppColor::border();
}

void LabelPickerButton::refreshOutline()
{
    m_face->setOutlineOverride(outlineColor());
}

bool LabelPickerButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_face) {
        if (event->type() == QEvent::Enter) {
            m_hovered = true;
            refreshOutline();
        } else if (event->type() == QEvent::Leave) {
            m_hovered = false;
            refreshOutline();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void LabelPickerButton::toggle()
{
    if (m_popup) {
        closePopover();
        return;
    }
    auto* popup = new LabelPopup(m_face, this);
    auto* list = new LabelSelectionPopover(m_label, [self = QPointer(this), select = m_onSelect](TimeBlockLabel label) {
        if (self)
            self->closePopover();
        if (select)
            select(label);
    }, popup);
    popup->layout()->addWidget(list);
    popup->place();
    connect(popup, &QObject::destroyed, this, [this] { QTimer::singleShot(0, this, [this] { refreshOutline(); }); });
    m_popup = popup;
    popup->show();
    list->focusChoice();
    refreshOutline();
}

void LabelPickerButton::closePopover()
{
    if (m_popup)
        m_popup->close();
    m_popup = nullptr;
    refreshOutline();
}
