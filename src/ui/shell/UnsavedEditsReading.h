#pragma once

#include "ui/shell/UnsavedEditsPresentation.h"

#include <QWidgetList>

class AppStore;

namespace UnsavedEditsReading {

// What quitting now would lose: the store's failed saves, and the composers still open in
// `windows` (every `TypedDraftHolder` among their widgets) with a title typed and not saved
// (that text is held nowhere else, whether or not storage works).
UnsavedEditsPresentation::Input of(const AppStore& store, const QWidgetList& windows);

} // namespace UnsavedEditsReading
