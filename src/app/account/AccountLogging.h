#pragma once

#include <QLoggingCategory>

// The account side's one log category. Lines are fixed English texts; no token, code,
// verifier or e-mail address ever joins them.
Q_DECLARE_LOGGING_CATEGORY(accountAuthenticationLog)
