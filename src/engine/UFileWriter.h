#pragma once

#include "engine/UDataWriter.h"

#include <QStringList>

// A row sink that writes a file: its fields with their type names, the
// encoding, and the file name, whose "#yyyy#", "#mm#", "#dd#", "#hh#", "#mi#"
// and "#ss#" placeholders (any case) take the current date and time.
class TFileWriter : public TDataWriter
{
public:
    QStringList GetFields() const override { return FFieldNames; }
    // "To File: " + the resolved file name.
    QString GetDesc() const override;

    void SetFields(const QStringList &names, const QStringList &typeNames);
    // True when the field's type is an integer or floating-point type.
    bool IsNumericField(int index) const;

    void SetEncoding(const QString &encoding) { FEncoding = encoding; }
    const QString &Encoding() const { return FEncoding; }
    void SetFileName(const QString &fileName);
    const QString &FileName() const { return FFileName; }
    const QString &ResolvedFileName() const { return FResolvedFileName; }

    static QString ResolvePlaceholders(const QString &fileName);

private:
    QStringList FFieldNames;
    QStringList FFieldTypeNames;
    QString FEncoding;
    QString FFileName;
    QString FResolvedFileName;
};
