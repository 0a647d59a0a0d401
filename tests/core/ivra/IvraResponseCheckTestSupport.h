#pragma once

#include "core/ivra/IvraContractRecords.h"

// A request with one block source "b1" and one user text "u1", and an answer to it that
// every check accepts; tests change one thing at a time.
namespace IvraResponseCheckFixture {

inline const QUuid requestID(QStringLiteral("{00000000-0000-4000-8000-000000000001}"));
inline const QUuid turnID(QStringLiteral("{00000000-0000-4000-8000-000000000002}"));
inline const QUuid blockID(QStringLiteral("{00000000-0000-4000-8000-0000000000B1}"));
inline const QUuid todoID(QStringLiteral("{00000000-0000-4000-8000-0000000000D1}"));

inline IvraContractRequest request()
{
    IvraContractRequest r;
    r.requestId = requestID;
    r.turnId = turnID;
    r.conversation = { QStringLiteral("today"), QStringLiteral("2025-03-04") };
    r.client = { QStringLiteral("0.2.1"), QStringLiteral("zh-Hans"), QStringLiteral("Asia/Shanghai") };
    r.history = { { QStringLiteral("user"), QStringLiteral("今天做了什么") } };
    r.message = QStringLiteral("今天做了什么");
    r.context.lensKind = QStringLiteral("today");
    r.context.anchor = QStringLiteral("2025-03-04");
    r.context.revision = QStringLiteral("rev");
    r.context.sources = { { QStringLiteral("b1"), IvraContextSourceKind::timeBlock, IvraContextSourceState::settled, {} },
        { QStringLiteral("t1"), IvraContextSourceKind::todo, IvraContextSourceState::unresolved, {} } };
    r.context.userTexts = { { QStringLiteral("u1"), QStringLiteral("今天做了什么"), {} } };
    return r;
}

inline IvraRequestSourceMap sourceMap()
{
    return { { { QStringLiteral("b1"), IvraLocalSourceReference::timeBlock(blockID) },
        { QStringLiteral("t1"), IvraLocalSourceReference::todo(todoID) } } };
}

inline IvraContractResponse response()
{
    IvraContractResponse r;
    r.requestId = requestID;
    r.turnId = turnID;
    r.source = QStringLiteral("onlineAI");
    r.segments = { { IvraResponseSegmentKind::fact, QStringLiteral("你写了两小时。"), { QStringLiteral("b1") } } };
    r.provenance = { QStringLiteral("ivra-turns-v1"), QStringLiteral("model-a"), std::nullopt, std::nullopt, std::nullopt };
    return r;
}

} // namespace IvraResponseCheckFixture
