#pragma once

#include <QString>
#include <QStringList>

// Name=value and delimited-text behaviour of the string lists that session
// files and command lines are read into.
namespace StringListUtil {

// Value of the first "name=value" entry whose name equals `name` without
// regard to case; empty when there is none. Entries without "=" never match.
QString ValueOf(const QStringList &list, const QString &name);
// The name part of an entry ("" for an entry without "=").
QString NameOf(const QString &entry);
// Replaces the value of `name` or appends "name=value".
void SetValue(QStringList &list, const QString &name, const QString &value);
int IndexOfName(const QStringList &list, const QString &name);

// Items joined by `delimiter`; an item holding a blank or control character,
// the quote or the delimiter is quoted, its quotes doubled.
QString DelimitedText(const QStringList &items, QChar delimiter = u',', QChar quote = u'"');
// The reverse: quoted items may hold anything; unquoted items end at the
// delimiter or at a blank, and blanks between items are skipped.
QStringList SplitDelimited(const QString &text, QChar delimiter = u',', QChar quote = u'"');

// Lists of names inside one session value, such as "DestFields"
// (name;type;format;nullif|...) or "TableMaps" (flag;source;dest|...), where
// a name may hold the separators themselves. A field that holds one of
// `separators`, a double quote, or blanks at its ends is written between
// double quotes with its quotes doubled; any other field as it is, so that
// files written before names were quoted read as they always did.
QString QuoteField(const QString &field, QStringView separators);
// Splits at `separator`, except inside a field quoted as above. A quote
// opens a field only at the start of the text or right after one of
// `fieldStarts` (the separators of every level of the list), so that the
// outer level of a nested list leaves the inner fields whole. The parts
// keep their quotes; UnquoteField takes them off.
QStringList SplitFields(const QString &text, QChar separator, QStringView fieldStarts);
// A field as QuoteField wrote it, read back; an unquoted field as it is.
QString UnquoteField(const QString &field);
// SplitFields and then UnquoteField on every part: one level of a list.
QStringList SplitAndUnquoteFields(const QString &text, QChar separator, QStringView fieldStarts);

} // namespace StringListUtil
