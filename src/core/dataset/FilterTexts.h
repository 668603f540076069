#pragma once
// The filter texts the field list panel and the filter commands build, and the field-name
// lists they copy.
#include <QString>
#include <QStringList>

// The panel's filter: one condition per ticked field ("name Like '%value%'" for comparison 0,
// "name = 'value'" otherwise), separated by the conjunction, a blank and CR LF. Empty when no
// field is ticked or the value is blank. Quotes in the value are doubled, so any value filters.
[[nodiscard]] QString PanelFilterText(const QStringList& tickedFields, int comparison, const QString& conjunction,
                                      const QString& value);

// A filter command's text: the field, the operator ("=", ">", "<", "<>", "<=", ">="), the
// value quoted (quotes doubled).
[[nodiscard]] QString CommandFilterText(const QString& field, const QString& op, const QString& value);

// Each name followed by CR LF.
[[nodiscard]] QString FieldListLines(const QStringList& names);
// One line, separated by commas; a name holding a blank, a control character, a comma or a
// double quote is enclosed in double quotes with its double quotes doubled.
[[nodiscard]] QString FieldListCommas(const QStringList& names);
