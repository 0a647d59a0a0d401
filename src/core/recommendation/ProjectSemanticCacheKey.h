#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// The identity of the model that produced a cached vector.
struct ProjectSemanticCacheModel {
    QString space;
    std::int64_t dimension = 0;
    std::int64_t encodingVersion = 0;
    std::int64_t evidenceVersion = 0;

    friend bool operator==(const ProjectSemanticCacheModel&, const ProjectSemanticCacheModel&) = default;
};

// The key of one cached vector: the hash of the embedded text and its model.
struct ProjectSemanticCacheKey {
    QString textHash;
    ProjectSemanticCacheModel model;

    friend bool operator==(const ProjectSemanticCacheKey&, const ProjectSemanticCacheKey&) = default;

    // 64 lowercase hexadecimal digits of the key's canonical JSON, then ".pvec".
    QString filename() const;
    // SHA-256 of the bytes as 64 lowercase hexadecimal digits.
    static QString hash(const QByteArray& bytes);
};
