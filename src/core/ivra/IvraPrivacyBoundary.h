#pragma once

#include <QString>
#include <QStringView>

// The one privacy check of every text that goes to or comes from the companion service:
// no address, domain-like name, identifier or credential marker (ASCII patterns on the
// lower-cased text).
namespace IvraPrivacyBoundary {

inline const QString redactedWord = QStringLiteral("[已隐藏]");

bool passes(QStringView text);
// Throws IvraContractFailure(invalidProjection) when the text fails.
void validate(QStringView text);
// The text with every word (a run without white space) that fails on its own, and every word
// "bearer" with the word after it, replaced by "[已隐藏]"; the white space between words is
// kept. A text that still fails becomes "[已隐藏]" as a whole.
QString redacted(const QString& text);

} // namespace IvraPrivacyBoundary
