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

} // namespace StringListUtil
