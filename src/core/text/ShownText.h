#pragma once

#include <QString>
#include <QStringView>

// Outside text (window and tab titles, application names, domains) as one line that draws as
// it reads: control and line-separating characters become a space, and the bidirectional
// embeddings, overrides, isolates and marks are dropped, so a title can neither break a row nor
// reverse the text beside it. What is stored keeps its bytes; only what is shown goes through here.
namespace ShownText {

QString line(QStringView text);

// The most user-perceived characters a shown line of outside text keeps: more than the widest
// window shows on one line at the interface's smallest type. Whatever is shaped, measured,
// read out or offered as a tip is cut to this first, so a title of any length costs what an
// ordinary one does.
inline constexpr qsizetype lineLimit = 1000;

// `line` of the first `limit` characters, ending in "…" where the text had more; reads only
// as far as it keeps.
QString bounded(QStringView text, qsizetype limit = lineLimit);
// The same keeping the first and the last characters around the "…" (addresses, paths).
QString boundedMiddle(QStringView text, qsizetype limit = lineLimit);
// The first `limit` characters as they are, line breaks kept (a note over several lines),
// ending in "…" where the text had more.
QString cut(QStringView text, qsizetype limit);

} // namespace ShownText
