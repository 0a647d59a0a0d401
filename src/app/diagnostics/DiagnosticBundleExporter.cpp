#include "app/diagnostics/DiagnosticBundleExporter.h"

DiagnosticBundleExportError::DiagnosticBundleExportError(Kind kind, QString text)
    : std::runtime_error("diagnostic export failed")
    , m_kind(kind)
    , m_text(std::move(text))
{
}

QString DiagnosticBundleExportError::description() const
{
    switch (m_kind) {
    case Kind::sqlite:
        return QStringLiteral("无法生成数据库快照：") + m_text;
    case Kind::archive:
        return QStringLiteral("无法生成诊断包：") + m_text;
    case Kind::partialCannotReplaceExisting:
        return QStringLiteral("数据库未能导出。为保留已有文件，请选择一个新文件名。");
    case Kind::fileSystem:
        return QStringLiteral("无法写入诊断包：") + m_text;
    }
    return {};
}

QString diagnosticDatabaseStatusText(DiagnosticDatabaseStatus status)
{
    switch (status) {
    case DiagnosticDatabaseStatus::included:
        return QStringLiteral("included");
    case DiagnosticDatabaseStatus::missing:
        return QStringLiteral("missing");
    case DiagnosticDatabaseStatus::unavailable:
        return QStringLiteral("unavailable");
    }
    return {};
}

QByteArray DiagnosticBundleMetadata::toJsonBytes() const { return {}; }

DiagnosticBundleExporter::Facts DiagnosticBundleExporter::Facts::current() { return {}; }

DiagnosticBundleExporter::DiagnosticBundleExporter(std::optional<QString> databasePath, DiagnosticPackageScope scope,
    Facts facts, std::shared_ptr<RuntimeDiagnostics> diagnostics, QDateTime now, std::optional<QString> stagingRoot)
    : m_databasePath(std::move(databasePath))
    , m_scope(std::move(scope))
    , m_metadata(metadata(m_scope, facts, now))
    , m_diagnostics(std::move(diagnostics))
    , m_stagingRoot(stagingRoot.value_or(QString()))
    , m_archive(&DiagnosticBundleExporter::archiveWithZip)
{
}

QString DiagnosticBundleExporter::suggestedFileName(const DiagnosticPackageScope&, const QDateTime&) { return {}; }

DiagnosticBundleMetadata DiagnosticBundleExporter::metadata(const DiagnosticPackageScope&, const Facts&, const QDateTime&)
{
    return {};
}

DiagnosticDatabaseStatus DiagnosticBundleExporter::exportTo(const QString&) const
{
    throw DiagnosticBundleExportError(DiagnosticBundleExportError::Kind::archive, QStringLiteral("not built"));
}

QString DiagnosticBundleExporter::readme(DiagnosticDatabaseStatus) const { return {}; }
void DiagnosticBundleExporter::archiveWithZip(const QString&, const QString&) { }
void DiagnosticBundleExporter::backupDatabase(const QString&, const QString&) { }
void DiagnosticBundleExporter::limitSnapshot(const QString&, const QDateTime&, const QDateTime&) { }
