#pragma once
// A file in a folder that has no name until it is published: a process killed while writing it
// leaves nothing behind. Written through path() ("/proc/self/fd/N"), which any library that opens
// files by name can use. Where the file system cannot make such a file, a hidden temporary file
// beside the target stands in (removed unless published).
#include <QString>
#include <memory>

class QTemporaryFile;

class UnnamedFile {
public:
    // Throws AppError (naming `target`) when no file can be made in the folder.
    UnnamedFile(const QString& folder, const QString& target);
    ~UnnamedFile();
    UnnamedFile(const UnnamedFile&) = delete;
    UnnamedFile& operator=(const UnnamedFile&) = delete;

    [[nodiscard]] const QString& path() const { return m_path; }
    // Gives the file the target's name, replacing what was there in one step. Throws AppError.
    void publishAs(const QString& target);

private:
    int m_fd = -1;
    std::unique_ptr<QTemporaryFile> m_standIn;
    QString m_path;
};
