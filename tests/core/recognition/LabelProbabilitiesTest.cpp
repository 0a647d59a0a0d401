#include "core/recognition/LabelProbabilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace {

using L = TimeBlockLabel;
using Entries = std::vector<std::pair<L, double>>;

constexpr L allLabels[] = { L::coding, L::design, L::research, L::writing, L::planning, L::communication,
    L::meeting, L::admin, L::marketing, L::entertainment, L::personal, L::breakTime, L::unclear };

template <typename Map>
Entries entriesOf(const Map& p)
{
    Entries out;
    for (const auto& [label, value] : p)
        out.emplace_back(label, value);
    return out;
}

// One step applied both to the type and to a std::map, which stays the reference.
struct Step {
    enum Kind { subscriptAdd, emplace, erase } kind;
    L label;
    double value = 0;
};

struct Script {
    const char* name;
    std::vector<Step> steps;
};

TEST(LabelProbabilities, BehavesAsTheMapItReplaces)
{
    using S = Step;
    const Script scripts[] = {
        { "nothing", {} },
        { "touching an absent label makes it present at 0", { { S::subscriptAdd, L::design, 0 } } },
        { "reverse order is visited ascending",
            { { S::emplace, L::unclear, 0.1 }, { S::emplace, L::personal, 0.2 }, { S::emplace, L::meeting, 0.3 },
                { S::emplace, L::coding, 0.4 } } },
        { "emplace keeps the first value", { { S::emplace, L::admin, 0.5 }, { S::emplace, L::admin, 0.9 } } },
        { "subscript adds up", { { S::subscriptAdd, L::writing, 0.25 }, { S::subscriptAdd, L::writing, 0.5 } } },
        { "erase removes presence, not just the value",
            { { S::emplace, L::coding, 1 }, { S::emplace, L::breakTime, 2 }, { S::erase, L::coding },
                { S::erase, L::research } } },
        { "erased then touched again starts from 0",
            { { S::subscriptAdd, L::marketing, 3 }, { S::erase, L::marketing }, { S::subscriptAdd, L::marketing, 1 } } },
        { "first and last labels", { { S::emplace, L::unclear, 0 }, { S::emplace, L::coding, -1 } } },
    };
    std::vector<Script> all(std::begin(scripts), std::end(scripts));
    Script every { "every label", {} };
    for (int i = 0; i < 13; ++i)
        every.steps.push_back({ S::subscriptAdd, allLabels[12 - i], i * 0.5 });
    all.push_back(every);

    for (const Script& script : all) {
        SCOPED_TRACE(script.name);
        LabelProbabilities p;
        std::map<L, double> reference;
        for (const Step& step : script.steps) {
            switch (step.kind) {
            case S::subscriptAdd:
                p[step.label] += step.value;
                reference[step.label] += step.value;
                break;
            case S::emplace: {
                const auto [at, inserted] = p.emplace(step.label, step.value);
                const auto [expectedAt, expectedInserted] = reference.emplace(step.label, step.value);
                EXPECT_EQ(inserted, expectedInserted);
                EXPECT_EQ(at->first, expectedAt->first);
                EXPECT_EQ(at->second, expectedAt->second);
                break;
            }
            case S::erase:
                EXPECT_EQ(p.erase(step.label), reference.erase(step.label));
                break;
            }
        }
        EXPECT_EQ(entriesOf(p), entriesOf(reference));
        EXPECT_EQ(p.size(), reference.size());
        EXPECT_EQ(p.empty(), reference.empty());
        EXPECT_EQ(std::distance(p.begin(), p.end()), static_cast<std::ptrdiff_t>(reference.size()));
        for (L label : allLabels) {
            const bool present = reference.count(label) == 1;
            EXPECT_EQ(p.count(label), reference.count(label)) << static_cast<int>(label);
            EXPECT_EQ(p.contains(label), present) << static_cast<int>(label);
            const auto found = p.find(label);
            ASSERT_EQ(found != p.end(), present) << static_cast<int>(label);
            if (present) {
                EXPECT_EQ(found->first, label);
                EXPECT_EQ(found->second, reference.at(label));
            }
            EXPECT_EQ(probabilityOf(p, label), present ? reference.at(label) : 0.0) << static_cast<int>(label);
        }
        const LabelProbabilities& constant = p;
        EXPECT_EQ((constant.find(L::coding) == constant.end()), !reference.contains(L::coding));
        LabelProbabilities copied;
        copied[L::entertainment] = 7;
        copied = p;
        EXPECT_EQ(copied, p);
        EXPECT_EQ(entriesOf(copied), entriesOf(reference));
    }
}

TEST(LabelProbabilities, EqualityComparesPresenceAndValues)
{
    const double nan = std::nan("");
    LabelProbabilities erased { { L::coding, 1 }, { L::design, 0.5 } };
    erased.erase(L::design);
    const struct {
        const char* name;
        LabelProbabilities a, b;
        bool equal;
    } cases[] = {
        { "both empty", {}, {}, true },
        { "present at 0 is not absent", { { L::design, 0 } }, {}, false },
        { "same entries written in another order", { { L::coding, 0.25 }, { L::research, 0.75 } },
            { { L::research, 0.75 }, { L::coding, 0.25 } }, true },
        { "another value", { { L::coding, 0.25 } }, { { L::coding, 0.5 } }, false },
        { "another label with the same value", { { L::coding, 0.25 } }, { { L::design, 0.25 } }, false },
        { "one more label", { { L::coding, 0.25 } }, { { L::coding, 0.25 }, { L::unclear, 0.25 } }, false },
        { "an erased label leaves nothing behind", erased, { { L::coding, 1 } }, true },
        { "not a number is equal to nothing", { { L::coding, nan } }, { { L::coding, nan } }, false },
        { "the first of repeated entries counts", { { L::admin, 1 }, { L::admin, 2 } }, { { L::admin, 1 } }, true },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.name;
        EXPECT_EQ(c.b == c.a, c.equal) << c.name;
    }
}

TEST(LabelProbabilities, WritingThroughIterationChangesOnlyPresentValues)
{
    LabelProbabilities p { { L::planning, 1 }, { L::coding, 3 } };
    for (auto& entry : p)
        entry.second /= 4;
    EXPECT_EQ(entriesOf(p), (Entries { { L::coding, 0.75 }, { L::planning, 0.25 } }));
    EXPECT_EQ(p, (LabelProbabilities { { L::coding, 0.75 }, { L::planning, 0.25 } }));
    EXPECT_FALSE(p.contains(L::design));
}

// The texts below are what the encoder wrote when the type was a std::map.
TEST(LabelProbabilities, JsonTextIsUnchanged)
{
    const struct {
        const char* name;
        LabelProbabilities probabilities;
        const char* text;
    } cases[] = {
        { "empty", {}, "[]" },
        { "one label", { { L::coding, 1 } }, R"([{"label":"Coding","probability":1}])" },
        { "selectable order, zero and negative left out",
            { { L::personal, 0.125 }, { L::design, 0 }, { L::meeting, -1 }, { L::coding, 0.875 } },
            R"([{"label":"Coding","probability":0.875},{"label":"Personal","probability":0.125}])" },
        { "unselectable labels are not written",
            { { L::breakTime, 0.5 }, { L::unclear, 0.25 }, { L::entertainment, 0.25 } },
            R"([{"label":"Entertainment","probability":0.25}])" },
        { "full precision", { { L::research, 1.0 / 3 }, { L::writing, 0.1 }, { L::admin, 2.0 / 3 } },
            R"([{"label":"Research","probability":0.3333333333333333},)"
            R"({"label":"Writing","probability":0.1},{"label":"Admin","probability":0.6666666666666666}])" },
    };
    for (const auto& c : cases) {
        const QString written = Json::writeText(LabelProbabilityJson::encode(c.probabilities));
        EXPECT_EQ(written.toStdString(), c.text) << c.name;
        // What was written reads back as the positive selectable entries.
        QJsonObject holder;
        holder.insert("p", LabelProbabilityJson::encode(c.probabilities));
        const LabelProbabilities read = LabelProbabilityJson::decode(Json::Reader(holder), "p");
        EXPECT_EQ(Json::writeText(LabelProbabilityJson::encode(read)), written) << c.name;
        for (const auto& [label, value] : read) {
            EXPECT_TRUE(isSelectable(label)) << c.name;
            EXPECT_GT(value, 0) << c.name;
        }
    }
}

TEST(LabelProbabilities, ReadingAddsRepeatedEntriesAndKeepsEveryKnownLabel)
{
    const struct {
        const char* name;
        const char* text;
        LabelProbabilities read;
    } cases[] = {
        { "empty", R"({"p":[]})", {} },
        { "repeated labels add up",
            R"({"p":[{"label":"Design","probability":0.25},{"label":"Coding","probability":0.5},)"
            R"({"label":"Design","probability":0.125}]})",
            { { L::coding, 0.5 }, { L::design, 0.375 } } },
        { "zero is read as present", R"({"p":[{"label":"Meeting","probability":0}]})", { { L::meeting, 0 } } },
        { "unselectable labels are read",
            R"({"p":[{"label":"Unclear","probability":0.5},{"label":"Break","probability":0.5}]})",
            { { L::breakTime, 0.5 }, { L::unclear, 0.5 } } },
    };
    for (const auto& c : cases) {
        const Json::Reader reader(Json::parse(QByteArray(c.text)));
        EXPECT_EQ(LabelProbabilityJson::decode(reader, "p"), c.read) << c.name;
    }
    const Json::Reader unknown(Json::parse(QByteArray(R"({"p":[{"label":"Knitting","probability":1}]})")));
    EXPECT_THROW(LabelProbabilityJson::decode(unknown, "p"), Json::DecodingError);
    const Json::Reader missing(Json::parse(QByteArray(R"({"q":[]})")));
    EXPECT_THROW(LabelProbabilityJson::decode(missing, "p"), Json::DecodingError);
}

} // namespace
