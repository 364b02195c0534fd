#pragma once

#include <QByteArray>
#include <cstdint>
#include <cstring>
#include <memory>

// A growable, seekable byte buffer: the stream BSON documents are read from
// and written to, and the buffer every wire message is built and received
// in. Capacity is kept when the size shrinks, so one buffer serves message
// after message without reallocating.
class TMemoryStream
{
public:
    explicit TMemoryStream(int64_t initialCapacity = 0);

    int64_t Size() const noexcept { return FSize; }
    int64_t Position() const noexcept { return FPosition; }
    // Any position from 0 to Size is valid; beyond Size the next write
    // extends the stream (the gap is zero-filled).
    void SetPosition(int64_t position);
    // Changes the size; the position is clipped to the new size.
    void SetSize(int64_t size);
    void Clear() noexcept { FSize = FPosition = 0; }

    // Reads up to count bytes at the position; returns how many were read.
    int64_t Read(void *dest, int64_t count) noexcept;
    // Writes at the position, growing the stream as needed.
    void Write(const void *src, int64_t count);

    // Direct access for decoders that parse in place; valid until the next
    // operation that grows the stream.
    const char *Data() const noexcept { return FData.get(); }
    char *Data() noexcept { return FData.get(); }

    QByteArray ToByteArray() const { return QByteArray(FData.get(), qsizetype(FSize)); }
    void Assign(const QByteArray &bytes);

private:
    void Reserve(int64_t capacity);

    std::unique_ptr<char[]> FData;
    int64_t FCapacity = 0;
    int64_t FSize = 0;
    int64_t FPosition = 0;
};
