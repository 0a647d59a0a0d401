// Paints the first-run story's three silent demonstration movies from our own drawing of
// the program's screens and pipes the frames to ffmpeg (H.264, yuv420p, faststart):
//   pallamo_render_onboarding_movies <ffmpeg> <output.mp4> <scene 1|2|3>
// 1280 × 800 at 30 frames a second, 8 s each.
#include <QColor>
#include <QEasingCurve>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int width = 1280;
constexpr int height = 800;
constexpr int fps = 30;
constexpr double seconds = 8.0;

const QColor canvas(0x0B, 0x0F, 0x12);
const QColor panel(0x0E, 0x12, 0x15);
const QColor workbench(0x15, 0x1A, 0x1E);
const QColor raised(0x1A, 0x1F, 0x23);
const QColor border(255, 255, 255, 0x12);
const QColor textPrimary(0xEE, 0xF1, 0xF2);
const QColor textSecondary(0xCD, 0xD2, 0xD5);
const QColor textMuted(0x90, 0x97, 0x9C);
const QColor textFaint(0x65, 0x6C, 0x71);
const QColor signal(0x6F, 0x9F, 0xD0);
const QColor signalMuted(0x52, 0x7A, 0x9E);
const QColor teal(0x49, 0xB5, 0xC0);
const QColor blue(0x6F, 0x93, 0xDF);
const QColor amber(0xE3, 0xB3, 0x41);
const QColor green(0x3F, 0xB9, 0x50);
const QColor track(0x14, 0x19, 0x1D);

double ramp(double t, double from, double to)
{
    const double x = std::clamp((t - from) / (to - from), 0.0, 1.0);
    return QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(x);
}

QFont font(int pixels, int weight = QFont::Normal)
{
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setPixelSize(pixels);
    f.setWeight(QFont::Weight(weight));
    return f;
}

void rounded(QPainter& p, const QRectF& r, double radius, const QColor& fill)
{
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, radius, radius);
}

void text(QPainter& p, const QRectF& r, const QString& s, int size, int weight, const QColor& c,
    Qt::Alignment a = Qt::AlignLeft | Qt::AlignVCenter)
{
    p.setFont(font(size, weight));
    p.setPen(c);
    p.drawText(r, a, s);
}

// The window frame every scene shares: title strip, sidebar with the section list.
void frame(QPainter& p, int selected)
{
    p.fillRect(0, 0, width, height, canvas);
    p.fillRect(0, 0, width, 44, panel);
    p.fillRect(0, 44, width, 1, border);
    // A Linux desktop's title bar: minimise and close at the right end.
    const QColor glyph(255, 255, 255, 0x60);
    p.setPen(QPen(glyph, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(width - 70, 22), QPointF(width - 60, 22));
    p.drawLine(QPointF(width - 32, 17), QPointF(width - 22, 27));
    p.drawLine(QPointF(width - 32, 27), QPointF(width - 22, 17));
    text(p, QRectF(0, 0, width, 44), QStringLiteral("Pallamo"), 15, QFont::DemiBold, textSecondary, Qt::AlignCenter);
    p.fillRect(0, 45, 220, height - 45, panel);
    p.fillRect(220, 45, 1, height - 45, border);
    const QStringList rows { QStringLiteral("时间流"), QStringLiteral("Day Plan"), QStringLiteral("周反馈"),
        QStringLiteral("周计划"), QStringLiteral("Project"), QStringLiteral("专注") };
    for (int i = 0; i < rows.size(); ++i) {
        const QRectF row(12, 80 + i * 44, 196, 36);
        if (i == selected)
            rounded(p, row, 8, QColor(255, 255, 255, 0x14));
        rounded(p, QRectF(row.left() + 12, row.center().y() - 7, 14, 14), 4, i == selected ? signal : textFaint);
        text(p, row.adjusted(38, 0, 0, 0), rows[i], 16, QFont::Medium, i == selected ? textPrimary : textMuted);
    }
}

void sceneTimeFlow(QPainter& p, double t)
{
    frame(p, 0);
    const QRectF area(244, 69, 1012, 707);
    text(p, QRectF(area.left(), area.top(), 400, 32), QStringLiteral("今天"), 26, QFont::DemiBold, textPrimary);
    const double top = area.top() + 64;
    const double laneHeight = area.bottom() - top;
    const double timeX = area.left();
    const double activityX = timeX + 80;
    const double blockX = activityX + 260;
    const double blockW = 420;
    const QRectF detail(blockX + blockW + 24, top, area.right() - blockX - blockW - 24, laneHeight);
    for (const auto& [x, w, title] : { std::tuple { timeX, 80.0, QStringLiteral("时间") },
             std::tuple { activityX, 260.0, QStringLiteral("活动") },
             std::tuple { blockX, blockW, QStringLiteral("时间块") } }) {
        p.fillRect(QRectF(x, top, w, laneHeight), workbench);
        p.fillRect(QRectF(x, top, w, 34), panel);
        text(p, QRectF(x + 12, top, w - 24, 34), title, 14, QFont::DemiBold, textMuted);
    }
    const double bodyTop = top + 34;
    const double hour = (laneHeight - 34) / 4;
    for (int h = 0; h <= 4; ++h) {
        p.fillRect(QRectF(timeX, bodyTop + h * hour, blockX + blockW - timeX, 1), border);
        text(p, QRectF(timeX, bodyTop + h * hour + 4, 70, 18), QStringLiteral("%1:00").arg(9 + h), 13, QFont::Normal,
            textFaint, Qt::AlignRight | Qt::AlignTop);
    }
    // Now moves down; activity registers behind it, blocks form from it.
    const double now = bodyTop + (laneHeight - 34) * (0.12 + 0.7 * ramp(t, 0.3, 5.2));
    const struct {
        double from, to, width;
    } bars[] = { { 0.02, 0.10, 180 }, { 0.11, 0.16, 120 }, { 0.17, 0.30, 210 }, { 0.32, 0.37, 90 }, { 0.38, 0.52, 200 },
        { 0.54, 0.60, 140 }, { 0.61, 0.78, 220 } };
    for (const auto& bar : bars) {
        const double y0 = bodyTop + (laneHeight - 34) * bar.from;
        const double y1 = std::min(bodyTop + (laneHeight - 34) * bar.to, now);
        if (y1 > y0)
            rounded(p, QRectF(activityX + 16, y0, bar.width, y1 - y0 - 2), 3, QColor(0x22, 0x28, 0x2C));
    }
    const struct {
        double from, to;
        QColor colour;
        const char* title;
        double appears;
    } blocks[] = { { 0.02, 0.30, teal, "整理反馈", 1.2 }, { 0.32, 0.52, blue, "继续开发", 2.8 },
        { 0.54, 0.78, amber, "周会", 4.4 } };
    for (const auto& block : blocks) {
        const double a = ramp(t, block.appears, block.appears + 0.6);
        if (a <= 0)
            continue;
        const QRectF r(blockX + 16, bodyTop + (laneHeight - 34) * block.from, blockW - 32,
            (laneHeight - 34) * (block.to - block.from) - 4);
        p.setOpacity(a);
        rounded(p, r, 8, raised);
        p.fillRect(QRectF(r.left(), r.top() + 4, 4, r.height() - 8), block.colour);
        text(p, QRectF(r.left() + 18, r.top() + 10, r.width() - 30, 22), QString::fromUtf8(block.title), 16, QFont::DemiBold,
            textPrimary, Qt::AlignLeft | Qt::AlignTop);
        text(p, QRectF(r.left() + 18, r.top() + 36, r.width() - 30, 20), QStringLiteral("待确认"), 13, QFont::Normal,
            textMuted, Qt::AlignLeft | Qt::AlignTop);
        p.setOpacity(1);
    }
    p.fillRect(QRectF(activityX, now, blockX + blockW - activityX, 2), signal);
    rounded(p, QRectF(activityX - 5, now - 4, 10, 10), 5, signal);
    // The details of the second block come in from the right.
    const double d = ramp(t, 5.6, 6.4);
    if (d > 0) {
        p.setOpacity(d);
        const QRectF panelRect = detail.translated(40 * (1 - d), 0);
        rounded(p, panelRect, 10, workbench);
        text(p, panelRect.adjusted(20, 20, -20, 0).adjusted(0, 0, 0, -panelRect.height() + 60), QStringLiteral("继续开发"),
            20, QFont::DemiBold, textPrimary);
        const QStringList lines { QStringLiteral("编辑器 · 42 分钟"), QStringLiteral("浏览器 · 18 分钟"), QStringLiteral("终端 · 9 分钟") };
        for (int i = 0; i < lines.size(); ++i) {
            rounded(p, QRectF(panelRect.left() + 20, panelRect.top() + 80 + i * 46, panelRect.width() - 40, 36), 6, raised);
            text(p, QRectF(panelRect.left() + 34, panelRect.top() + 80 + i * 46, panelRect.width() - 60, 36), lines[i], 14,
                QFont::Normal, textSecondary);
        }
        rounded(p, QRectF(panelRect.left() + 20, panelRect.bottom() - 64, panelRect.width() - 40, 40), 6, signalMuted);
        text(p, QRectF(panelRect.left() + 20, panelRect.bottom() - 64, panelRect.width() - 40, 40), QStringLiteral("确认"), 15,
            QFont::DemiBold, textPrimary, Qt::AlignCenter);
        p.setOpacity(1);
    }
}

void sceneDailyClose(QPainter& p, double t)
{
    frame(p, 1);
    const QRectF area(244, 69, 1012, 707);
    text(p, QRectF(area.left(), area.top(), 500, 32), QStringLiteral("收好今天"), 26, QFont::DemiBold, textPrimary);
    const QRectF pie(area.left() + 40, area.top() + 90, 280, 280);
    const struct {
        double share;
        QColor colour;
        const char* name;
    } parts[] = { { 0.42, teal, "产品引导" }, { 0.28, blue, "开发" }, { 0.18, amber, "会议" }, { 0.12, textFaint, "未分配" } };
    const double grow = ramp(t, 0.3, 2.4);
    double start = 90;
    for (const auto& part : parts) {
        const double span = -360 * part.share * grow;
        p.setPen(Qt::NoPen);
        p.setBrush(part.colour);
        p.drawPie(pie, int(start * 16), int(span * 16));
        start += span;
    }
    rounded(p, pie.adjusted(70, 70, -70, -70), 70, canvas);
    text(p, pie, QStringLiteral("6 小时 40 分"), 18, QFont::DemiBold, textPrimary, Qt::AlignCenter);
    for (int i = 0; i < 4; ++i) {
        const double a = ramp(t, 1.0 + 0.25 * i, 1.6 + 0.25 * i);
        p.setOpacity(a);
        rounded(p, QRectF(pie.left(), pie.bottom() + 40 + i * 36, 14, 14), 3, parts[i].colour);
        text(p, QRectF(pie.left() + 26, pie.bottom() + 32 + i * 36, 240, 30), QString::fromUtf8(parts[i].name), 15,
            QFont::Normal, textSecondary);
        p.setOpacity(1);
    }
    const QRectF writing(area.left() + 400, area.top() + 90, area.width() - 440, 300);
    rounded(p, writing, 10, workbench);
    text(p, QRectF(writing.left() + 24, writing.top() + 20, 400, 24), QStringLiteral("今天的感受"), 15, QFont::DemiBold,
        textMuted);
    const QString note = QStringLiteral("上午的引导做得顺，下午会议多了一点。明天先把动画收尾。");
    const int shown = int(note.size() * ramp(t, 2.6, 5.6));
    p.setFont(font(18));
    p.setPen(textPrimary);
    p.drawText(QRectF(writing.left() + 24, writing.top() + 64, writing.width() - 48, 200), Qt::TextWordWrap, note.left(shown));
    const QRectF button(writing.right() - 200, writing.bottom() + 40, 200, 48);
    const double press = ramp(t, 6.0, 6.3) * (1 - ramp(t, 6.4, 6.7));
    rounded(p, button.adjusted(press * 3, press * 2, -press * 3, -press * 2), 8, signalMuted.lighter(100 + int(press * 30)));
    text(p, button, QStringLiteral("收好今天"), 17, QFont::DemiBold, textPrimary, Qt::AlignCenter);
    const double saved = ramp(t, 6.6, 7.2);
    if (saved > 0) {
        p.setOpacity(saved);
        text(p, QRectF(writing.left(), button.top(), 400, 48), QStringLiteral("已收好，明天从这里继续"), 16, QFont::Medium, green);
        p.setOpacity(1);
    }
}

void sceneNextChoice(QPainter& p, double t)
{
    frame(p, 3);
    const QRectF area(244, 69, 1012, 707);
    text(p, QRectF(area.left(), area.top(), 500, 32), QStringLiteral("本周方向"), 26, QFont::DemiBold, textPrimary);
    const struct {
        const char* name;
        QColor colour;
        double target, done;
    } goals[] = { { "产品引导", teal, 10, 7.5 }, { "开发", blue, 12, 6 }, { "阅读", amber, 4, 1.5 } };
    for (int i = 0; i < 3; ++i) {
        const QRectF card(area.left(), area.top() + 70 + i * 130, 560, 110);
        const double a = ramp(t, 0.2 + 0.3 * i, 0.8 + 0.3 * i);
        p.setOpacity(a);
        rounded(p, card, 10, workbench);
        p.fillRect(QRectF(card.left(), card.top() + 16, 4, card.height() - 32), goals[i].colour);
        text(p, QRectF(card.left() + 24, card.top() + 16, 300, 28), QString::fromUtf8(goals[i].name), 18, QFont::DemiBold,
            textPrimary);
        const double fill = goals[i].done / goals[i].target * ramp(t, 1.2 + 0.3 * i, 3.2 + 0.3 * i);
        rounded(p, QRectF(card.left() + 24, card.top() + 66, card.width() - 48, 8), 4, track);
        rounded(p, QRectF(card.left() + 24, card.top() + 66, (card.width() - 48) * fill, 8), 4, goals[i].colour);
        text(p, QRectF(card.right() - 220, card.top() + 16, 196, 28),
            QStringLiteral("%1 / %2 小时").arg(goals[i].done * ramp(t, 1.2 + 0.3 * i, 3.2 + 0.3 * i), 0, 'f', 1).arg(goals[i].target),
            15, QFont::Normal, textMuted, Qt::AlignRight | Qt::AlignVCenter);
        p.setOpacity(1);
    }
    const QRectF queue(area.left() + 600, area.top() + 70, area.width() - 600, 370);
    rounded(p, queue, 10, workbench);
    text(p, QRectF(queue.left() + 24, queue.top() + 16, 300, 28), QStringLiteral("明天先做"), 17, QFont::DemiBold, textPrimary);
    const QStringList items { QStringLiteral("动画收尾"), QStringLiteral("回复设计评审"), QStringLiteral("读完第三章") };
    for (int i = 0; i < items.size(); ++i) {
        const double a = ramp(t, 3.8 + 0.9 * i, 4.5 + 0.9 * i);
        if (a <= 0)
            continue;
        p.setOpacity(a);
        const QRectF row(queue.left() + 20 + 60 * (1 - a), queue.top() + 70 + i * 64, queue.width() - 40, 52);
        rounded(p, row, 8, raised);
        rounded(p, QRectF(row.left() + 16, row.center().y() - 9, 18, 18), 5, i == 0 ? signal : textFaint);
        text(p, row.adjusted(48, 0, 0, 0), items[i], 16, QFont::Medium, textPrimary);
        p.setOpacity(1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 4 || !QStringList { "1", "2", "3" }.contains(arguments[3])) {
        std::fputs("usage: pallamo_render_onboarding_movies <ffmpeg> <output.mp4> <1|2|3>\n", stderr);
        return 2;
    }
    const int scene = arguments[3].toInt();
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ffmpeg.start(arguments[1],
        { QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
            QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("bgra"), QStringLiteral("-s"),
            QStringLiteral("%1x%2").arg(width).arg(height), QStringLiteral("-r"), QString::number(fps),
            QStringLiteral("-i"), QStringLiteral("-"), QStringLiteral("-an"), QStringLiteral("-c:v"),
            QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("medium"), QStringLiteral("-crf"),
            QStringLiteral("23"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-movflags"),
            QStringLiteral("+faststart"), arguments[2] });
    if (!ffmpeg.waitForStarted()) {
        std::fputs("ffmpeg could not be started\n", stderr);
        return 1;
    }
    QImage image(width, height, QImage::Format_ARGB32);
    const int frames = int(seconds * fps);
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / fps;
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            if (scene == 1)
                sceneTimeFlow(painter, t);
            else if (scene == 2)
                sceneDailyClose(painter, t);
            else
                sceneNextChoice(painter, t);
        }
        if (ffmpeg.write(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()) < 0) {
            std::fputs("ffmpeg stopped taking frames\n", stderr);
            return 1;
        }
        // A few frames in flight at most.
        while (ffmpeg.bytesToWrite() > 4 * image.sizeInBytes()) {
            if (!ffmpeg.waitForBytesWritten(30000)) {
                std::fputs("ffmpeg stopped taking frames\n", stderr);
                return 1;
            }
        }
    }
    ffmpeg.closeWriteChannel();
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
        std::fputs("ffmpeg failed\n", stderr);
        return 1;
    }
    return 0;
}
