#pragma once

#include <QString>

#include <cmath>
#include <vector>

// A sentence vector of unit length in one model space; vectors of different spaces are never
// compared. Values that cannot be normalised (empty, zero, not finite) leave it empty.
struct ProjectSemanticVector {
    QString space;
    std::vector<double> values;

    ProjectSemanticVector() = default;
    ProjectSemanticVector(QString space, std::vector<double> raw)
        : space(std::move(space))
    {
        double sum = 0;
        bool finite = !raw.empty();
        for (const double v : raw) {
            finite = finite && std::isfinite(v);
            sum += v * v;
        }
        const double norm = std::sqrt(sum);
        if (finite && std::isfinite(norm) && norm > 0) {
            for (double& v : raw)
                v /= norm;
            values = std::move(raw);
        }
    }

    friend bool operator==(const ProjectSemanticVector&, const ProjectSemanticVector&) = default;
};
