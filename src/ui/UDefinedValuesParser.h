#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

// The SQL*Plus-style substitutions of the SQL window: "DEFINE name = value"
// lines give values, "&&name" in the rest of the script takes them. Lines
// holding DEFINE are commands of the window, not SQL, so they leave the text
// that is run.
class TDefinedValuesParser
{
public:
    // Records the DEFINE values of the script and returns the script with
    // every "&&name" that has a value replaced by it, without the DEFINE lines.
    QString ExpandDefines(const QString &script);

    // name=value pairs recorded by the last ExpandDefines, in order.
    const QList<QPair<QString, QString>> &Values() const { return FValues; }
    // The value of a name (without regard to case); empty when none.
    QString Value(const QString &name) const;

    // The names of substitutions ("&name" or "&&name") still in the text,
    // outside literals, quoted names and comments, each once.
    static QStringList MacroNames(const QString &script);
    // Replaces each remaining substitution by what value(name) answers.
    static QString FillMacros(const QString &script, const std::function<QString(const QString &)> &value);

private:
    QList<QPair<QString, QString>> FValues;
};
