#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>
#include <vector>

// One application's desktop entry, as far as naming a window needs it.
struct DesktopEntry {
    QString id; // "org.gnome.Nautilus.desktop": the path below applications/, '/' as '-'
    QString name; // in the user's language where the entry has it
    QString startupWMClass;
    QString execProgram; // the program of Exec=, without environment settings or arguments
    QString icon; // Icon=: a theme icon name or an absolute file path
    QStringList mimeTypes; // MimeType=, such as "x-scheme-handler/https"

    friend bool operator==(const DesktopEntry&, const DesktopEntry&) = default;
};

// What is known of a window's application when looking for its desktop entry.
struct DesktopLookupKeys {
    QString instance; // WM_CLASS instance (or a Wayland app id)
    QString className; // WM_CLASS class
    QString sandboxId; // Flatpak app id, or a Snap's "<snap>_<app>"
    QStringList commandLine; // the process's arguments, the program first

    friend bool operator==(const DesktopLookupKeys&, const DesktopLookupKeys&) = default;
};

// The installed applications' desktop entries over the XDG data folders, indexed for the
// lookups that name a window. Rebuilt when any scanned applications folder changes.
class DesktopEntryIndex {
public:
    // $XDG_DATA_HOME, then $XDG_DATA_DIRS (their defaults when unset), then the Flatpak and
    // Snap export folders when the variables leave them out; each with "/applications".
    static QStringList applicationFolders();

    // `languages` are tried for Name[...] before the plain Name, in order.
    explicit DesktopEntryIndex(QStringList folders = applicationFolders(),
        QStringList languages = { QStringLiteral("zh_CN"), QStringLiteral("zh") });

    // The entry for the window, in this order: StartupWMClass against the instance, then the
    // class; a desktop id equal to the instance, then the class; the sandbox id; the
    // command line against Exec; a unique desktop id ending in ".<instance>" or ".<class>".
    // While a sandbox id is known, the first three count only for ids of that sandbox.
    std::optional<DesktopEntry> find(const DesktopLookupKeys& keys);

    // An installed application lists `mimeType` (case-insensitive) in its MimeType.
    bool hasHandler(const QString& mimeType);
    // The first such application in folder and file order.
    std::optional<DesktopEntry> firstHandler(const QString& mimeType);
    // The installed application of a desktop id (with or without ".desktop").
    std::optional<DesktopEntry> entry(const QString& id);

    // Re-reads the folders when one of them changed since the last build.
    void refreshIfChanged();
    int buildCount() const { return m_buildCount; }

private:
    void build();
    std::optional<qint64> folderStamp() const;
    const DesktopEntry* byStartupClass(const QString& key, const QString& sandboxId) const;
    const DesktopEntry* byId(const QString& key, const QString& sandboxId) const;
    const DesktopEntry* byCommandLine(const QStringList& commandLine) const;
    const DesktopEntry* bySuffix(const QString& key) const;

    QStringList m_folders;
    QStringList m_languages;
    std::vector<DesktopEntry> m_entries;
    QHash<QString, std::vector<size_t>> m_byStartupClass; // case-folded
    QHash<QString, size_t> m_byId; // case-folded id without ".desktop"
    QHash<QString, std::vector<size_t>> m_byExecPath;
    QHash<QString, std::vector<size_t>> m_byExecName;
    QHash<QString, std::vector<size_t>> m_byLastIdPart; // case-folded last dot part of the id
    QStringList m_scannedDirectories;
    std::optional<qint64> m_stamp;
    bool m_built = false;
    int m_buildCount = 0;
};
