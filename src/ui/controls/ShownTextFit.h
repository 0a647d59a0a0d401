#pragma once

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QString>
#include <QStringView>

// Outside text fitted to the room it is drawn in: cut, before anything shapes it, to the
// characters that room can show at most, then elided as Qt elides. A title of any length is
// then laid out and measured as far as it can be seen, and shows as its whole text would.
namespace ShownTextFit {

// The most user-perceived characters `lines` lines of `width` pixels can show in the font of
// `metrics`: no visible character is narrower than a tenth of the line's height.
qsizetype characters(const QFontMetricsF& metrics, double width, int lines = 1);

// `text` as one line of at most `width` pixels, elided by `mode` (the text's own ends where it
// is cut), control and bidirectional characters made harmless.
QString elided(const QFontMetricsF& metrics, QStringView text, Qt::TextElideMode mode, double width);
QString elided(const QFontMetrics& metrics, QStringView text, Qt::TextElideMode mode, int width);

// Only cut: at most what `lines` lines of `width` can show, ending in "…" where it was cut
// (the middle kept out for Qt::ElideMiddle).
QString bounded(const QFontMetricsF& metrics, QStringView text, double width, int lines = 1,
    Qt::TextElideMode mode = Qt::ElideRight);

// Only cut, line breaks kept: at most what `lines` lines of `width` can show.
QString cut(const QFontMetricsF& metrics, QStringView text, double width, int lines);

} // namespace ShownTextFit
