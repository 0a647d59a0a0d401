#pragma once

#include <QLoggingCategory>

// The store's log categories, under the subsystem "Pallamo".
Q_DECLARE_LOGGING_CATEGORY(lcOnlineSuggestion)
Q_DECLARE_LOGGING_CATEGORY(lcEventLabelRecognition)
Q_DECLARE_LOGGING_CATEGORY(lcCaptureReconciliation)
Q_DECLARE_LOGGING_CATEGORY(lcDailyHandoffReport)
Q_DECLARE_LOGGING_CATEGORY(lcAppStore)
