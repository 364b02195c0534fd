#pragma once

#include "platform/UExceptions.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>

using namespace Qt::Literals::StringLiterals;

// Readable Qt values in GoogleTest failure messages.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList &list, std::ostream *out)
{
    *out << "{\n";
    for (const QString &text : list)
        *out << "  \"" << text.toStdString() << "\"\n";
    *out << "}";
}

// The call raises an E whose message is exactly `message`.
template <typename E, typename F> void ExpectThrowsMessage(F &&call, const QString &message)
{
    try {
        call();
        ADD_FAILURE() << "no exception, expected: " << message.toStdString();
    } catch (const E &e) {
        EXPECT_EQ(e.Message(), message);
    }
}

#include "platform/UFieldType.h"

#include <memory>

class TTableStruct;

struct TTestField {
    TTestField(QString name, TFieldType type = ftUnknown, QString format = {}, QString nullText = {})
        : Name(std::move(name)), Type(type), Format(std::move(format)), NullText(std::move(nullText))
    {
    }
    QString Name;
    TFieldType Type; // ftUnknown: no FieldTypes entry
    QString Format;
    QString NullText;
};

// Table HR.ORDERS of the kind with the fields in order.
std::unique_ptr<TTableStruct> MakeTable(const QString &kind, const QString &writeMode, const QString &keyField,
                                        const QList<TTestField> &fields);

// The statement with every literal, quoted identifier and comment replaced by
// "?" (comments "#"): what remains is what the statement does, whatever the
// values were.
QString CodeOutsideLiterals(const QString &sql);
