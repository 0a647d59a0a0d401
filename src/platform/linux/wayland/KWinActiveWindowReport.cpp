#include "platform/linux/wayland/KWinActiveWindowReport.h"

#include <QFile>
#include <QRegularExpression>

#include <limits>

namespace {

const QString servicePlaceholder = QStringLiteral("@PALLAMO_SERVICE@");

bool isNameCharacter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
        || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') || c == QLatin1Char('-');
}

std::optional<QString> textArgument(const QVariant& value)
{
    if (value.metaType().id() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

// A whole number the script sent; it arrives as an integer, or as a double past 2^31.
std::optional<qint64> countArgument(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar: {
        bool ok = false;
        const qlonglong number = value.toLongLong(&ok);
        if (!ok || number < 0)
            return std::nullopt;
        return number;
    }
    case QMetaType::Double: {
        const double number = value.toDouble();
        if (!(number >= 0 && number <= 4294967295.0)
            || number != static_cast<double>(static_cast<qint64>(number)))
            return std::nullopt;
        return static_cast<qint64>(number);
    }
    default:
        return std::nullopt;
    }
}

} // namespace

static void initKWinScriptResource() { Q_INIT_RESOURCE(kwinscript); }

namespace KWinScriptText {

bool isUniqueBusName(const QString& name)
{
    if (name.size() < 4 || name.size() > 255 || name.front() != QLatin1Char(':'))
        return false;
    const QStringList elements = name.mid(1).split(QLatin1Char('.'));
    if (elements.size() < 2)
        return false;
    for (const QString& element : elements) {
        if (element.isEmpty())
            return false;
        for (const QChar c : element) {
            if (!isNameCharacter(c))
                return false;
        }
    }
    return true;
}

std::optional<QString> withService(const QString& scriptTemplate, const QString& service)
{
    if (!isUniqueBusName(service) || !scriptTemplate.contains(servicePlaceholder))
        return std::nullopt;
    QString script = scriptTemplate;
    script.replace(servicePlaceholder, service);
    return script;
}

std::optional<QString> activeWindowScript(const QString& service)
{
    initKWinScriptResource();
    QFile file(QStringLiteral(":/pallamo/kwin/active-window.js"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return withService(QString::fromUtf8(file.readAll()), service);
}

} // namespace KWinScriptText

const QString KWinActiveWindowReceiver::objectPath = QStringLiteral("/app/pallamo/Pallamo/KWinActiveWindow");
const QString KWinActiveWindowReceiver::interfaceName
    = QStringLiteral("app.pallamo.Pallamo.KWinActiveWindow");

void KWinActiveWindowReceiver::setTrustedSender(const QString& uniqueName) { m_trustedSender = uniqueName; }

void KWinActiveWindowReceiver::forget()
{
    m_hasReport = false;
    m_front.reset();
}

KWinActiveWindowReceiver::Outcome KWinActiveWindowReceiver::take(
    const QString& sender, const QString& member, const QVariantList& arguments)
{
    if (m_trustedSender.isEmpty() || sender != m_trustedSender)
        return Outcome::ignoredSender;
    if (member == QLatin1String("ReportNone")) {
        if (!arguments.isEmpty())
            return Outcome::malformed;
        m_front.reset();
        m_hasReport = true;
        return Outcome::accepted;
    }
    // Report(caption, resourceClass, resourceName, desktopFileName, pid, windowId, application)
    if (member != QLatin1String("Report") || arguments.size() != 7)
        return Outcome::malformed;
    const std::optional<QString> caption = textArgument(arguments[0]);
    const std::optional<QString> resourceClass = textArgument(arguments[1]);
    const std::optional<QString> resourceName = textArgument(arguments[2]);
    const std::optional<QString> desktopFileName = textArgument(arguments[3]);
    const std::optional<qint64> pid = countArgument(arguments[4]);
    const std::optional<qint64> windowId = countArgument(arguments[5]);
    if (!caption || !resourceClass || !resourceName || !desktopFileName || !pid || !windowId
        || arguments[6].metaType().id() != QMetaType::Bool)
        return Outcome::malformed;

    m_hasReport = true;
    if (!arguments[6].toBool()) {
        m_front.reset();
        return Outcome::accepted;
    }
    WaylandFrontWindow window;
    window.title = withoutDuplicateSuffix(*caption);
    window.appId = *resourceClass;
    window.instance = *resourceName;
    window.desktopEntryId = *desktopFileName;
    if (*pid > 0)
        window.processIdentifier = *pid;
    // An Xwayland window: its pid is the client's own claim, so the X server is asked first.
    if (*windowId > 0 && *windowId <= std::numeric_limits<quint32>::max())
        window.x11Window = static_cast<quint32>(*windowId);
    m_front = window;
    return Outcome::accepted;
}

QString KWinActiveWindowReceiver::withoutDuplicateSuffix(const QString& caption)
{
    // KWin may follow the number with a left-to-right mark.
    static const QRegularExpression suffix(QStringLiteral(" <[0-9]+>\u200e?$"));
    QString title = caption;
    title.remove(suffix);
    return title;
}
