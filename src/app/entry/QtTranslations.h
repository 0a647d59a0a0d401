#pragma once

#include <QTranslator>

#include <memory>

// Qt's own texts (its file dialogs, the text fields' context menus) in Chinese, from the
// translations the system's Qt installs.
namespace QtTranslations {

// The loaded translator, installed into the application; none when the system has none.
std::unique_ptr<QTranslator> install();

} // namespace QtTranslations
