#pragma once

#include <QByteArray>
#include <QStringView>

// Writes the UTF-8 form of text into out, reusing out's memory: parameter
// buffers keep their allocation from row to row.
void EncodeUtf8Into(QStringView text, QByteArray &out);
