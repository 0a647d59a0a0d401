#pragma once

#include "core/ivra/IvraConversationProjection.h"
#include "core/ivra/IvraSurfaceContext.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>

#include <functional>

#include <map>

class IvraRuntime;
class QAbstractButton;
class ClampedTextLabel;
class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QHBoxLayout;
class QVBoxLayout;
class QVariantAnimation;
class IvraMessageRow;

// The composer's editor: Ctrl+Return (any further modifiers) sends while sending is
// possible; a plain Return is a new line.
class IvraComposerEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    using QPlainTextEdit::QPlainTextEdit;
    std::function<bool()> trySend; // true when the key was used

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

Q_SIGNALS:
    void focusChanged(bool focused);
};

// The card in which the user talks to Ivra, placed at the bottom-leading corner of the area
// it is given. Compact: the question prompt, the composer and three suggested questions.
// Expanded: the title with its actions over the transcript and composer, or the saved
// conversations. It owns no conversation data: every action is one runtime operation, and
// `setProjection` shows what the runtime published. The composer text, the history flag,
// the title field and the prompts are its own and survive publications.
class IvraConversationPanel : public QWidget {
    Q_OBJECT
public:
    IvraConversationPanel(IvraRuntime& runtime, const IvraConversationProjection& projection,
        const IvraSurfaceContext& surface, bool initiallyShowsHistory, QWidget* parent = nullptr);

    void setProjection(const IvraConversationProjection& projection, const IvraSurfaceContext& surface);
    const IvraConversationProjection& projection() const { return m_projection; }

    bool isExpanded() const;
    bool showsHistory() const { return m_showsHistory; }
    bool isRenaming() const { return m_isRenaming; }
    QString composerText() const;
    void setComposerText(const QString& text);
    // The panel's send: trims, then hands the text to the runtime; the composer is emptied
    // only when a turn began.
    void send(const QString& text);
    void beginRenaming();
    // The card's rectangle in this widget.
    QRect cardGeometry() const;
    // Places the card for the current size at once.
    void relayout() { layoutCard(false); }

    // Parts, for checks and the keyboard.
    IvraComposerEdit* composer() const { return m_editor; }
    QToolButton* sendButton() const { return m_sendButton; }
    QLabel* composerPlaceholder() const { return m_placeholder; }
    QLabel* composerKeyHint() const { return m_keyHint; }
    QLabel* storageMessage() const { return m_storageMessage; }
    QLabel* noRouteMessage() const { return m_noRouteMessage; }
    ClampedTextLabel* titleLabel() const { return m_titleLabel; }
    QLineEdit* titleField() const { return m_titleField; }
    QToolButton* menuButton() const { return m_menuButton; }
    QList<QToolButton*> suggestedQuestionButtons() const { return m_questionButtons; }
    QToolButton* headerButton(const QString& help) const;
    QWidget* transcriptArea() const { return m_transcriptPage; }
    QWidget* historyArea() const { return m_historyPage; }
    QScrollArea* messageScroll() const { return m_messageScroll; }
    QList<QToolButton*> historyRows() const { return m_historyRows; }
    std::vector<IvraMessageRow*> messageRows() const;
    // Opens one of the three prompts (what the menu's destructive items do).
    enum class Confirmation { deleteConversation, clearConversations, clearAllData };
    void confirm(Confirmation confirmation);
    QWidget* presentedConfirmation() const { return m_confirmation; }

Q_SIGNALS:
    void cardGeometryChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildCompact();
    void buildExpanded();
    void rebuildQuestions();
    void rebuildTranscript(bool initial);
    void buildRows();
    void buildOlderRows();
    void rebuildHistory();
    void refresh(bool initial);
    void placeComposer();
    void updateComposerState();
    void updateTitle();
    void setShowsHistory(bool shows);
    // Runs `change`; where the panel held the keyboard, the header button `help` then takes
    // it, not what stands where the pressed control stood (a question one more Space sends).
    void changeKeepingKeyboardOnHeader(const QString& help, const std::function<void()>& change);
    void layoutCard(bool animated);
    void scrollToLatest(bool animated);

    IvraRuntime& m_runtime;
    IvraConversationProjection m_projection;
    IvraSurfaceContext m_surface;
    bool m_showsHistory = false;
    bool m_isRenaming = false;
    bool m_composerFocused = false;
    bool m_wasExpanded = false;
    bool m_transcriptShown = false;
    std::size_t m_scrolledCount = 0;
    // How many of the newest messages are built at first, and built more at a time.
    static constexpr std::size_t lazyChunk = 16;
    std::size_t m_firstBuilt = 0;
    std::optional<QUuid> m_builtConversation;
    bool m_buildingOlder = false;
    bool m_scrolledInFlight = false;

    QWidget* m_card = nullptr;
    QStackedWidget* m_forms = nullptr;
    QWidget* m_compact = nullptr;
    QWidget* m_expanded = nullptr;
    QVBoxLayout* m_compactComposerSlot = nullptr;
    QHBoxLayout* m_transcriptComposerSlot = nullptr;
    QWidget* m_composer = nullptr;
    IvraComposerEdit* m_editor = nullptr;
    QLabel* m_placeholder = nullptr;
    QLabel* m_keyHint = nullptr;
    QToolButton* m_sendButton = nullptr;
    QVBoxLayout* m_questions = nullptr;
    QList<QToolButton*> m_questionButtons;
    QLabel* m_storageMessage = nullptr;
    QLabel* m_noRouteMessage = nullptr;
    QLabel* m_transcriptNoRoute = nullptr;
    ClampedTextLabel* m_titleLabel = nullptr;
    QLineEdit* m_titleField = nullptr;
    QToolButton* m_menuButton = nullptr;
    QStackedWidget* m_body = nullptr;
    QWidget* m_transcriptPage = nullptr;
    QWidget* m_historyPage = nullptr;
    QScrollArea* m_messageScroll = nullptr;
    QWidget* m_messageColumn = nullptr;
    QVBoxLayout* m_messageLayout = nullptr;
    QLabel* m_emptyTranscript = nullptr;
    std::map<QUuid, IvraMessageRow*> m_rows;
    QScrollArea* m_historyScroll = nullptr;
    QVBoxLayout* m_historyLayout = nullptr;
    QList<QToolButton*> m_historyRows;
    std::optional<std::vector<IvraConversationSummary>> m_builtHistory; // what the rows show
    std::optional<QUuid> m_builtHistoryActive;
    QVariantAnimation* m_cardAnimation = nullptr;
    QVariantAnimation* m_scrollAnimation = nullptr;
    QSize m_cardSize;
    QPointer<QWidget> m_confirmation;
    QString m_questionsFor;
};

// One message of the transcript: role, body as plain text, and for a user message the
// pending or unavailable row; for an answer its source line. Updated in place.
class IvraMessageRow : public QWidget {
    Q_OBJECT
public:
    IvraMessageRow(std::function<void()> retry, QWidget* parent = nullptr);
    // `offersRetry`: this is the failed question a retry would send again.
    void setMessage(const IvraMessage& message, bool isTurnInFlight, bool offersRetry);

    QLabel* roleLabel() const { return m_role; }
    QLabel* bodyLabel() const { return m_body; }
    // The body as the user reads it.
    const QString& bodyText() const { return m_bodyText; }
    QWidget* pendingRow() const { return m_pending; }
    QWidget* unavailableRow() const { return m_unavailable; }
    QLabel* unavailableText() const { return m_unavailableText; }
    QAbstractButton* retryButton() const { return m_retry; }
    QLabel* sourceLine() const { return m_sources; }

private:
    QLabel* m_role = nullptr;
    QLabel* m_body = nullptr;
    QString m_bodyText;
    QWidget* m_pending = nullptr;
    QWidget* m_unavailable = nullptr;
    QLabel* m_unavailableText = nullptr;
    QAbstractButton* m_retry = nullptr;
    QLabel* m_sources = nullptr;
    std::optional<IvraMessage> m_shown;
    bool m_shownInFlight = false;
    bool m_shownRetry = false;
};
