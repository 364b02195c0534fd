/*
 * Implements a byte buffer whose capacity only grows: writes and SetSize reserve space, and any
 * bytes between the old size and a new write or size are zero-filled, because reserved memory
 * beyond the size is left uninitialised. Clear and Assign reuse the existing allocation.
 */
#include "mongo/UMemoryStream.h"

#include <algorithm>
#include <stdexcept>

TMemoryStream::TMemoryStream(int64_t initialCapacity) { Reserve(initialCapacity); }

void TMemoryStream::Reserve(int64_t capacity)
{
    if (capacity <= FCapacity)
        return;
    // Doubling keeps a long run of small writes linear.
    const int64_t newCapacity = std::max(capacity, FCapacity * 2);
    std::unique_ptr<char[]> data(new char[size_t(newCapacity)]);
    if (FSize > 0)
        std::memcpy(data.get(), FData.get(), size_t(FSize));
    FData = std::move(data);
    FCapacity = newCapacity;
}

void TMemoryStream::SetPosition(int64_t position)
{
    if (position < 0)
        throw std::out_of_range("TMemoryStream: negative position");
    FPosition = position;
}

void TMemoryStream::SetSize(int64_t size)
{
    if (size < 0)
        throw std::out_of_range("TMemoryStream: negative size");
    Reserve(size);
    if (size > FSize)
        std::memset(FData.get() + FSize, 0, size_t(size - FSize));
    FSize = size;
    FPosition = std::min(FPosition, FSize);
}

int64_t TMemoryStream::Read(void *dest, int64_t count) noexcept
{
    // E.g. size 10, position 8 and count 5 read 2 bytes; a position past the size or a negative
    // count reads 0.
    const int64_t n = std::clamp<int64_t>(FSize - FPosition, 0, std::max<int64_t>(count, 0));
    if (n > 0)
        std::memcpy(dest, FData.get() + FPosition, size_t(n));
    FPosition += n;
    return n;
}

void TMemoryStream::Write(const void *src, int64_t count)
{
    if (count <= 0)
        return;
    const int64_t end = FPosition + count;
    if (end > FCapacity)
        Reserve(end);
    if (FPosition > FSize)
        std::memset(FData.get() + FSize, 0, size_t(FPosition - FSize));
    std::memcpy(FData.get() + FPosition, src, size_t(count));
    FPosition = end;
    FSize = std::max(FSize, end);
}

void TMemoryStream::Assign(const QByteArray &bytes)
{
    Clear();
    Write(bytes.constData(), bytes.size());
    // Rewinds so the assigned bytes can be read from the start.
    FPosition = 0;
}
