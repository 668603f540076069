#pragma once
// A language table: an INI file in GBK. Sections and keys are matched without regard to case;
// blanks around key and text are dropped; the first entry of a key wins; lines without "="
// and lines before the first section are ignored.
#include <QHash>
#include <QString>
#include <optional>

class IniTable {
public:
    static IniTable parse(const QString& text);
    static IniTable fromGbk(const QByteArray& bytes);
    // nullopt when the file does not exist or cannot be read.
    static std::optional<IniTable> loadFile(const QString& path);

    [[nodiscard]] bool contains(const QString& section, const QString& key) const;
    // The text of the key, or the empty text when the table lacks it.
    [[nodiscard]] QString value(const QString& section, const QString& key) const;
    [[nodiscard]] qsizetype size() const;

private:
    QHash<QString, QHash<QString, QString>> m_sections;   // lower-cased names
};
