/*
 * Masks password values in connection text with one case-insensitive expression, after a cheap
 * check for key spellings.
 */
#include "base/PasswordMask.h"

#include <QRegularExpression>

QString MaskPasswords(const QString& text)
{
    static const QRegularExpression password(
        QStringLiteral("\\b(password|pwd)(\\s*=\\s*)(\"(?:[^\"]|\"\")*\"?|'(?:[^']|'')*'?|\\{(?:[^}]|\\}\\})*\\}?|[^;\\r\\n]*)"),
        QRegularExpression::CaseInsensitiveOption);
    // Any text that can match contains "pw" or "pass", so texts without them are returned without
    // running the expression.
    if (!text.contains(QLatin1String("pw"), Qt::CaseInsensitive) && !text.contains(QLatin1String("pass"), Qt::CaseInsensitive))
        return text;
    QString out = text;
    // The key and equals sign are kept and the value is replaced: PWD = {a}}b};UID=x becomes PWD =
    // ******;UID=x.
    out.replace(password, QStringLiteral("\\1\\2******"));
    return out;
}
