#include "platform/linux/desktop/SchemeHandlers.h"

#include <QDesktopServices>

namespace SchemeHandlers {

bool openWithHandler(const QUrl& url, DesktopEntryIndex& index)
{
    if (!url.isValid() || !hasHandler(url.scheme(), index))
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace SchemeHandlers
