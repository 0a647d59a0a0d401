#include "app/account/AccountLogging.h"

Q_LOGGING_CATEGORY(accountAuthenticationLog, "com.rostelm.keltari.account-authentication")
