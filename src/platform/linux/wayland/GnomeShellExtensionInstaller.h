#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// Our GNOME Shell extension as the program carries it: the variant a Shell version loads.
struct GnomeShellExtensionBundle {
    static constexpr const char* uuid = "focus-reporter@pallamo.rostelm.com";

    struct File {
        QString name; // a plain file name inside the extension's folder
        QByteArray contents;
    };
    std::vector<File> files;

    // The major number of a ShellVersion such as "43.9" or "46.rc".
    static std::optional<int> shellMajor(const QString& shellVersion);
    // Shells before 45 load the script form, later ones the module form; none for a
    // Shell older than either.
    static std::optional<GnomeShellExtensionBundle> forShell(int major);
};

// Puts the extension into <data home>/gnome-shell/extensions/<uuid>/, where the Shell
// looks for a user's extensions at start. Writes nothing outside that folder and nothing
// when the files there are already the bundle's.
namespace GnomeShellExtensionInstaller {

enum class Outcome { installed, updated, upToDate };

struct Result {
    std::optional<Outcome> outcome; // none: nothing could be installed
    QString error;
};

QString folder(const QString& dataHome);
Result install(const QString& dataHome, const GnomeShellExtensionBundle& bundle);

} // namespace GnomeShellExtensionInstaller
