#pragma once

#include "TestBuildPaths.h"

#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// The program as a package installs it: `cmake --install` of the program's component into
// a temporary prefix, once for the suite.
class StagedInstall {
public:
    static StagedInstall& shared()
    {
        static StagedInstall stage;
        return stage;
    }
    bool isValid() const { return m_installed; }
    QString program() const { return path(QStringLiteral("usr/bin/pallamo")); }
    QString windowProgram() const { return path(QStringLiteral("usr/libexec/pallamo-window")); }
    QString browserHost() const { return path(QStringLiteral("usr/bin/pallamo-browser-host")); }
    QString path(const QString& relative) const { return m_prefix.filePath(relative); }
    QString log() const { return m_log; }

private:
    StagedInstall()
    {
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(QStringLiteral(PALLAMO_CMAKE_COMMAND),
            { QStringLiteral("--install"), QStringLiteral(PALLAMO_BUILD_DIR), QStringLiteral("--prefix"),
                m_prefix.filePath(QStringLiteral("usr")), QStringLiteral("--component"), QStringLiteral("program") });
        m_installed = install.waitForFinished(120000) && install.exitStatus() == QProcess::NormalExit
            && install.exitCode() == 0 && QFileInfo(program()).isExecutable()
            && QFileInfo(windowProgram()).isExecutable() && QFileInfo(browserHost()).isExecutable();
        m_log = QString::fromLocal8Bit(install.readAll());
    }
    QTemporaryDir m_prefix;
    bool m_installed = false;
    QString m_log;
};
