// A conversation of 300 messages (answers of six full segments with sources) opened in the
// companion's panel: from the activation to the first painted frame of the transcript.

#include "BenchApplication.h"

#include "app/ivra/IvraRuntime.h"
#include "persistence/SQLiteZedeRiviRepository.h"
#include "ui/ivra/IvraConversationPanel.h"

#include <QPixmap>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void IvraTranscriptOf300Messages(benchmark::State& state)
{
    ensureBenchApplication();
    QTemporaryDir folder;
    auto repository = std::make_shared<SQLiteZedeRiviRepository>(folder.filePath(QStringLiteral("pallamo.sqlite")));
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(1741140000000, Qt::UTC);
    const QUuid conversationID = QUuid::createUuid();
    IvraConversation conversation { conversationID, IvraLens::free(), QStringLiteral("长对话"), at, at };
    const QString segment = QStringLiteral("上午你在写代码（b12，t3）上花了大约两个小时，中间被三次会议打断，下午回到同一个 Project 继续推进。");
    for (int turn = 0; turn < 150; ++turn) {
        IvraMessage question;
        question.id = QUuid::createUuid();
        question.conversationID = conversationID;
        question.turnID = QUuid::createUuid();
        question.ordinal = 2 * turn;
        question.body = QStringLiteral("第 %1 个问题：今天的时间主要花在哪里？").arg(turn);
        question.createdAt = at.addSecs(turn * 60);
        if (turn == 0)
            repository->createIvraConversation(conversation, question);
        else
            repository->appendIvraUserMessage(question);
        IvraMessage answer = question;
        answer.id = QUuid::createUuid();
        answer.ordinal = question.ordinal + 1;
        answer.role = IvraMessageRole::assistant;
        answer.state = IvraMessageState::complete;
        answer.body = QStringList(6, segment).join(u'\n');
        for (int s = 0; s < 6; ++s)
            answer.sources.push_back({ s % 2 ? IvraSourceKind::todo : IvraSourceKind::timeBlock, QString::number(s) });
        repository->completeIvraTurn(conversationID, question.turnID, answer);
    }
    for (auto _ : state) {
        state.PauseTiming();
        IvraRuntime::Dependencies d;
        d.repository = repository;
        auto runtime = std::make_unique<IvraRuntime>(std::move(d));
        state.ResumeTiming();
        runtime->activateConversation(conversationID, IvraConversationPresentationMode::expanded);
        IvraConversationPanel panel(*runtime, *runtime->projection().presentation.conversation,
            runtime->projection().surface, false);
        panel.resize(840, 700);
        panel.show();
        QPixmap frame(panel.size());
        panel.render(&frame);
        benchmark::DoNotOptimize(frame);
        state.PauseTiming();
        panel.hide();
        state.ResumeTiming();
    }
}
BENCHMARK(IvraTranscriptOf300Messages)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
