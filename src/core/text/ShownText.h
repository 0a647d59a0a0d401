#pragma once

#include <QString>

// Outside text (window and tab titles) as one line that draws as it reads: control and
// line-separating characters become a space, and the bidirectional embeddings, overrides,
// isolates and marks are dropped, so a title can neither break a row nor reverse the text beside it.
// What is stored keeps its bytes; only what is shown goes through here.
namespace ShownText {

QString line(const QString& text);

} // namespace ShownText
