#pragma once

#include "app/online/reports/DailyHandoffReportRunner.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

// A daily report runner that holds every call until the test answers it, in any order.
struct HeldReports {
    struct Held {
        DailyHandoffReportRequest request;
        std::function<void(DailyHandoffReportResult)> done;
    };
    std::vector<Held> calls;
    DailyHandoffReportRunner runner()
    {
        return [this](const DailyHandoffReportRequest& request, std::function<void(DailyHandoffReportResult)> done) {
            calls.push_back({ request, std::move(done) });
            return std::shared_ptr<ReportClientTransport::Call>();
        };
    }
    // The `fromEnd`-th latest call for the component.
    Held& of(DailyHandoffReportComponent component, std::size_t fromEnd = 0)
    {
        std::size_t seen = 0;
        for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
            if (it->request.component == component && seen++ == fromEnd)
                return *it;
        }
        throw std::runtime_error("no such call");
    }
    // Answers the latest call for the component and forgets it.
    void answer(DailyHandoffReportComponent component, DailyHandoffReportResult result)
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
