#pragma once
// One use of the configuration document: load it, select, read or change, save once.
//
//   ConfigDocument doc = ConfigDocument::loadForChange();
//   QDomElement e = doc.select("Languages"_path);
//   if (!e.isNull()) { e.setAttribute("Name", v); doc.save(); }
//
// A file is parsed once per process and kept while it stays as it was on disk (same size, time
// and file); readers share that parse (load(): read only, never changed or saved), writers get a
// copy of their own (loadCopy(), loadForChange()). A missing, unreadable or malformed file loads
// as a document without root, so every selection finds nothing: readers fall back to their
// defaults. loadForChange() says why such a file cannot be changed instead of silently doing
// nothing.
#include "config/ConfigPath.h"

#include <QDomDocument>
#include <QString>

class QSaveFile;

class ConfigDocument {
public:
    static ConfigDocument load();                    // OptionFilePath(), read only
    static ConfigDocument load(const QString& path);
    // A copy that may be changed and saved (without root when the file is unusable).
    static ConfigDocument loadCopy();
    // For a change: throws AppError naming the file and why it cannot be read (the file is then
    // never written over).
    static ConfigDocument loadForChange();
    // Builds a document from text (used for the skeleton); it saves to OptionFilePath().
    static ConfigDocument fromText(const QByteArray& text);

    [[nodiscard]] bool hasRoot() const { return !m_doc.documentElement().isNull(); }
    [[nodiscard]] QDomElement root() const { return m_doc.documentElement(); }
    [[nodiscard]] QDomElement select(const ConfigPath& path) const;
    [[nodiscard]] QDomDocument& dom() { return m_doc; }

    // Writes the whole document to its file, atomically, readable by the owner only.
    // Throws AppError with the system's message when the file cannot be written, or when the
    // document was loaded read only.
    void save() const;

    // How many times a configuration file was parsed in this process (tests).
    static int parseCount();

private:
    QDomDocument m_doc;
    QString m_path;
    bool m_readOnly = false;
};

// Writes bytes to a file atomically (temporary file, then rename), mode 0600.
// Throws AppError naming the file and the reason.
void WriteFileAtomically(const QString& path, const QByteArray& bytes);
// Flushes what was written to a save file, checks that all of it reached the disk, and only then
// replaces the old file; otherwise the old file stays untouched and AppError names the path and
// the reason.
void CommitAtomically(QSaveFile& file, const QString& path);
// "<path> could not be written (<reason>); the file was left as it was." in the interface language.
[[nodiscard]] QString CannotWriteText(const QString& path, const QString& reason);

// Why the file cannot serve as the configuration document: not well-formed (with the
// parser's message, line and column), no Project root, or a missing section. Empty when
// the file is fine or does not exist.
[[nodiscard]] QString DescribeConfigProblem(const QString& path);
