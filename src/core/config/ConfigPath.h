#pragma once
// Path expressions into the configuration document: steps separated by "/", each an element
// name with an optional test on its Name attribute, e.g.
//   ConnectionTemplate/dBaseType[@Name="FoxPro/dBase"]/Version[@Name="VFP"]
// A lookup yields the first matching child in document order at every step.
#include <QDomElement>
#include <QList>
#include <QString>
#include <optional>

struct PathStep {
    QString element;
    std::optional<QString> name;   // compared exactly with the Name attribute
};

class ConfigPath {
public:
    ConfigPath() = default;
    // Parses the text form; throws AppError on a malformed expression.
    static ConfigPath parse(QStringView text);

    // Builders; values are kept as they are, so names holding "/" or quotes still match.
    ConfigPath& step(const QString& element);
    ConfigPath& step(const QString& element, const QString& name);

    [[nodiscard]] const QList<PathStep>& steps() const { return m_steps; }
    [[nodiscard]] QString toString() const;

private:
    QList<PathStep> m_steps;
};

// Shorthand: ConfigPath::parse(text).
[[nodiscard]] ConfigPath operator""_path(const char* text, std::size_t size);

// First element reached from `from` by the path, or a null element.
[[nodiscard]] QDomElement SelectElement(const QDomElement& from, const ConfigPath& path);
