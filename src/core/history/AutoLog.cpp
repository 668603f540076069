#include "history/AutoLog.h"

#include "base/AppError.h"
#include "base/WorkFolder.h"
#include "config/ConfigDocument.h"
#include "config/XmlReading.h"
#include "config/XmlWriter.h"
#include "lang/LanguageText.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <mutex>

namespace {
std::function<QTime()>& Clock()
{
    static std::function<QTime()> clock;
    return clock;
}

QString Now()
{
    const QTime t = Clock() ? Clock()() : QTime::currentTime();
    return t.toString(QStringLiteral("hh:mm:ss"));
}

QDomElement ChildNamed(QDomElement parent, const QString& tag, const QString& name, bool& created)
{
    for (QDomElement e = parent.firstChildElement(tag); !e.isNull(); e = e.nextSiblingElement(tag))
        if (e.attribute(QStringLiteral("Name")) == name)
            return e;
    QDomElement e = parent.ownerDocument().createElement(tag);
    parent.appendChild(e);
    e.setAttribute(QStringLiteral("Name"), name);
    created = true;
    return e;
}

QDomElement ChildOrNew(QDomElement parent, const QString& tag, bool& created)
{
    QDomElement e = parent.firstChildElement(tag);
    if (e.isNull()) {
        e = parent.ownerDocument().createElement(tag);
        parent.appendChild(e);
        created = true;
    }
    return e;
}

// The day's element in the index, or a null element.
QDomElement IndexedDay(const ConfigDocument& doc, const QString& y, const QString& m, const QString& d)
{
    const auto named = [](const QDomElement& parent, const QString& tag, const QString& name) {
        for (QDomElement e = parent.firstChildElement(tag); !e.isNull(); e = e.nextSiblingElement(tag))
            if (e.attribute(QStringLiteral("Name")) == name)
                return e;
        return QDomElement();
    };
    const QDomElement autoLog = doc.root().firstChildElement(QStringLiteral("LogContents"))
                                    .firstChildElement(QStringLiteral("AutoLog"));
    return named(named(named(autoLog, QStringLiteral("Year"), y), QStringLiteral("Month"), m), QStringLiteral("Day"), d);
}

// Records the day in the index; an unusable configuration document is left alone. The document
// is written only when the index changed: every needless rewrite is a chance to lose it.
void IndexDay(const QString& y, const QString& m, const QString& d)
{
    if (!IndexedDay(ConfigDocument::load(), y, m, d).isNull())
        return;
    ConfigDocument doc = ConfigDocument::loadCopy();
    if (!doc.hasRoot() || doc.root().tagName() != u"Project")
        return;
    bool created = false;
    QDomElement autoLog = ChildOrNew(ChildOrNew(doc.root(), QStringLiteral("LogContents"), created),
                                     QStringLiteral("AutoLog"), created);
    ChildNamed(ChildNamed(ChildNamed(autoLog, QStringLiteral("Year"), y, created), QStringLiteral("Month"), m, created),
               QStringLiteral("Day"), d, created);
    if (created)
        doc.save();
}

QDomDocument NewDayDocument()
{
    QDomDocument doc;
    doc.setContent(QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" ?><Project></Project>"));
    return doc;
}

// The bytes of one item as the serializer writes it inside Project, with its line end.
QByteArray ItemBytes(const QString& time, const QString& text)
{
    QDomDocument doc = NewDayDocument();
    QDomElement item = doc.createElement(QStringLiteral("Item"));
    doc.documentElement().appendChild(item);
    item.setAttribute(QStringLiteral("Time"), time);
    item.appendChild(doc.createTextNode(text));
    const QByteArray all = SerializeXml(doc);
    const qsizetype start = all.indexOf("<Item");
    const qsizetype end = all.lastIndexOf("</Project>");
    qsizetype lineStart = start;
    while (lineStart > 0 && all[lineStart - 1] != '\n')
        --lineStart;
    return all.mid(lineStart, end - lineStart);
}

// What every day file this program writes begins and ends with.
const QByteArray& OwnPrefix()
{
    static const QByteArray prefix = [] {
        QDomDocument doc = NewDayDocument();
        doc.documentElement().appendChild(doc.createElement(QStringLiteral("Item")));
        const QByteArray all = SerializeXml(doc);
        return all.left(all.indexOf("<Project>") + int(sizeof("<Project>") - 1));
    }();
    return prefix;
}
const QByteArray kClosing = QByteArrayLiteral("</Project>");

// Inserts the item before the closing tag of a file this program wrote; false when the file
// is not one (the caller then parses it).
bool AppendInPlace(const QString& path, const QByteArray& item)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return false;
    const QByteArray head = file.read(OwnPrefix().size());
    if (head != OwnPrefix())
        return false;
    const qint64 size = file.size();
    const qint64 tailSize = std::min<qint64>(size, 64);
    file.seek(size - tailSize);
    const QByteArray tail = file.read(tailSize);
    const qsizetype at = tail.lastIndexOf(kClosing);
    if (at < 0 || !tail.mid(at + kClosing.size()).trimmed().isEmpty())
        return false;
    const qint64 closingPos = size - tailSize + at;
    const QByteArray closing = tail.mid(at);
    const QByteArray rest = item + closing;
    file.seek(closingPos);
    if (file.write(rest) != rest.size() || !file.flush()) {
        // Back to the file as it was: its old length, its closing tag where it stood. Both lie in
        // space the file already had, so this works on a full disk too.
        const QString reason = file.errorString();
        file.resize(size);
        file.seek(closingPos);
        file.write(closing);
        throw AppError(CannotWriteText(path, reason));
    }
    return true;
}

// The day file this process wrote last, as it left it: while it is still so, an append goes in
// place without reading it.
struct WrittenFile {
    QString path;
    qint64 size = -1;
    QDateTime modified;
};
std::mutex g_writtenLock;
WrittenFile g_written;

void RememberWritten(const QString& path)
{
    const QFileInfo info(path);
    const std::lock_guard lock(g_writtenLock);
    g_written = {path, info.size(), info.lastModified()};
}

bool UnchangedSinceWritten(const QString& path)
{
    const QFileInfo info(path);
    const std::lock_guard lock(g_writtenLock);
    return g_written.path == path && g_written.size == info.size() && g_written.modified == info.lastModified();
}

// Parses a day file; one cut off after its last whole entry (a crash, a full disk) is read up
// to that entry.
bool ParseDayFile(const QByteArray& bytes, QDomDocument& doc)
{
    if (ParseXml(bytes, doc) && doc.documentElement().tagName() == u"Project")
        return true;
    if (!bytes.startsWith(OwnPrefix()))
        return false;
    const qsizetype lastItem = bytes.lastIndexOf("</Item>");
    QByteArray whole = lastItem < 0 ? OwnPrefix() : bytes.left(lastItem + qsizetype(sizeof("</Item>") - 1));
    whole += "\r\n" + kClosing + "\r\n";
    return ParseXml(whole, doc) && doc.documentElement().tagName() == u"Project";
}

// Keeps a day file that cannot be read under a name of its own; the message says where.
QString SetAside(const QString& path)
{
    const QFileInfo info(path);
    for (int n = 1;; ++n) {
        const QString target = info.absolutePath() + u'/' + info.completeBaseName()
                               + QStringLiteral(".unreadable-%1.xml").arg(n);
        if (QFile::exists(target))
            continue;
        if (!QFile::rename(path, target))
            throw AppError(OwnText("Cannot set aside the unreadable log %1", "无法移开无法读取的日志 %1").arg(QDir::toNativeSeparators(path)));
        return OwnText("The SQL log of the day, %1, could not be read; it was kept as %2 and a new log of the day "
                       "was started.",
                       "当天的 SQL 日志 %1 无法读取，已另存为 %2，并开始了新的当天日志。")
            .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(target));
    }
}
}   // namespace

QList<QPair<QString, QString>> ReadDayFile(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(OwnText("Cannot read %1: %2", "无法读取 %1：%2").arg(QDir::toNativeSeparators(path), file.errorString()));
    const auto parsed = ParseDayFileText(file.readAll());
    if (!parsed)
        throw AppError(OwnText("%1 cannot be read.", "%1 无法读取。").arg(QDir::toNativeSeparators(path)));
    return *parsed;
}

std::optional<QList<QPair<QString, QString>>> ParseDayFileText(const QByteArray& bytes)
{
    QDomDocument doc;
    if (!ParseDayFile(bytes, doc))
        return std::nullopt;
    QList<QPair<QString, QString>> items;
    for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        items.append({e.attribute(QStringLiteral("Time")), e.text()});
    return items;
}

QByteArray DayFileBytes(const QList<QPair<QString, QString>>& items)
{
    QDomDocument doc = NewDayDocument();
    for (const auto& [time, text] : items) {
        QDomElement item = doc.createElement(QStringLiteral("Item"));
        doc.documentElement().appendChild(item);
        item.setAttribute(QStringLiteral("Time"), time);
        item.appendChild(doc.createTextNode(text));
    }
    return SerializeXml(doc);
}

void SetAutoLogClock(std::function<QTime()> clock)
{
    Clock() = std::move(clock);
}

QString DayFilePath(const QDate& day)
{
    return WorkFolder() + QStringLiteral("/Qorvane_Log_") + day.toString(QStringLiteral("yyyyMMdd"))
           + QStringLiteral(".xml");
}

QString AppendAutoLog(const QString& sqlText, const QDateTime& when)
{
    const QDate day = when.date();
    IndexDay(day.toString(QStringLiteral("yyyy")), day.toString(QStringLiteral("MM")), day.toString(QStringLiteral("dd")));

    const QString path = DayFilePath(day);
    const QString time = Now();
    if (QFile::exists(path) && UnchangedSinceWritten(path) && AppendInPlace(path, ItemBytes(time, sqlText))) {
        RememberWritten(path);
        return {};
    }
    QString notice;
    QDomDocument doc;
    if (QFile::exists(path)) {
        QFile file(path);
        const bool parsed = file.open(QIODevice::ReadOnly) && ParseDayFile(file.readAll(), doc);
        file.close();
        if (!parsed) {
            notice = SetAside(path);
            doc = NewDayDocument();
        } else if (AppendInPlace(path, ItemBytes(time, sqlText))) {
            RememberWritten(path);
            return {};
        }
    } else {
        doc = NewDayDocument();
    }
    QDomElement item = doc.createElement(QStringLiteral("Item"));
    doc.documentElement().appendChild(item);
    item.setAttribute(QStringLiteral("Time"), time);
    item.appendChild(doc.createTextNode(sqlText));
    WriteFileAtomically(path, SerializeXml(doc));
    RememberWritten(path);
    return notice;
}
