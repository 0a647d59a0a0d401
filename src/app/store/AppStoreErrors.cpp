#include "app/store/AppStoreErrors.h"

#include "persistence/PersistenceError.h"

#include <stdexcept>

QString AppStoreErrors::describeCurrent()
{
    try {
        throw;
    } catch (const PersistenceError& error) {
        return error.errorDescription();
    } catch (const std::exception& error) {
        const QString text = QString::fromUtf8(error.what());
        return text.isEmpty() ? QStringLiteral("未知的存储错误。") : text;
    } catch (...) {
        return QStringLiteral("未知的存储错误。");
    }
}
