#pragma once

#include "mongo/simpleSock.h"

#include <algorithm>
#include <cstring>
#include <functional>

// A connection whose server side is a script of bytes: receives hand them
// out in pieces of at most Piece bytes (0 once they are used up, as a
// closed connection); sends are taken whole and passed to OnSend.
class TScriptedChannel final : public IByteChannel
{
public:
    TScriptedChannel(const uint8_t *data, size_t size, size_t piece) : FData(data), FLeft(size), FPiece(piece) {}

    std::function<void(const char *, int64_t)> OnSend;

    int64_t ReceiveBuf(void *buffer, int64_t size) override
    {
        const size_t n = std::min({size_t(size), FLeft, FPiece});
        std::memcpy(buffer, FData, n);
        FData += n;
        FLeft -= n;
        return int64_t(n);
    }
    int64_t SendBuf(const void *buffer, int64_t size) override
    {
        if (OnSend)
            OnSend(static_cast<const char *>(buffer), size);
        return size;
    }
    void Disconnect() noexcept override { FConnected = false; }
    bool Connected() const noexcept override { return FConnected; }

    // More server bytes, e.g. a reply made for the request just sent.
    void Feed(const uint8_t *data, size_t size)
    {
        FData = data;
        FLeft = size;
    }

private:
    const uint8_t *FData;
    size_t FLeft;
    size_t FPiece;
    bool FConnected = true;
};
