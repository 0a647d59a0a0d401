#include "app/store/AppStoreLogging.h"

Q_LOGGING_CATEGORY(lcOnlineSuggestion, "Pallamo.OnlineSuggestion")
Q_LOGGING_CATEGORY(lcEventLabelRecognition, "Pallamo.EventLabelRecognition")
Q_LOGGING_CATEGORY(lcCaptureReconciliation, "Pallamo.CaptureReconciliation")
Q_LOGGING_CATEGORY(lcDailyHandoffReport, "Pallamo.DailyHandoffReport")
Q_LOGGING_CATEGORY(lcAppStore, "Pallamo.AppStore")
