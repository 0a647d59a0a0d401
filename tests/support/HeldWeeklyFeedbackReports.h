#pragma once

#include "app/online/reports/WeeklyFeedbackReportRunner.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

// A weekly report runner that holds every call until the test answers it, in any order.
struct HeldWeeklyReports {
    struct Held {
        WeeklyFeedbackReportRequest request;
        std::function<void(WeeklyFeedbackReportResult)> done;
    };
    std::vector<Held> calls;
    WeeklyFeedbackReportRunner runner()
    {
        return [this](const WeeklyFeedbackReportRequest& request, std::function<void(WeeklyFeedbackReportResult)> done) {
            calls.push_back({ request, std::move(done) });
            return std::shared_ptr<ReportClientTransport::Call>();
        };
    }
    // Answers the latest call for the component and forgets it.
    void answer(WeeklyFeedbackReportComponent component, WeeklyFeedbackReportResult result)
    {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
            if (it->request.component == component) {
                auto done = std::move(it->done);
                calls.erase(std::next(it).base());
                done(std::move(result));
                return;
            }
        }
        throw std::runtime_error("no such call");
    }
};
