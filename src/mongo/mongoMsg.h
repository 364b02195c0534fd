#pragma once

#include "mongo/bsonDoc.h"

#include <QString>
#include <cstdint>
#include <vector>

class TMemoryStream;

// OP_MSG (opcode 2013), the only message servers from 5.1 on accept for
// anything but the handshake and the logon. This unit holds what does not
// need a connection: framing of the reply, the CRC-32C checksum, reading the
// fields of a command reply in place, and turning a legacy query into a find
// command. TMongoWire sends and receives with it.

namespace MongoMsgFlag {
enum : uint32_t {
    ChecksumPresent = 1u << 0,
    MoreToCome = 1u << 1,     // no reply follows (requests); more replies follow (exhaust)
    ExhaustAllowed = 1u << 16,
    RequiredMask = 0xFFFFu,   // a receiver must refuse unknown bits among these
};
}

// CRC-32C (Castagnoli), the checksum OP_MSG may carry.
uint32_t Crc32c(const char *data, int64_t size, uint32_t crc = 0);

// Checks a whole OP_MSG reply held in message (header included) and returns
// the offset of its body document (section kind 0). A reply whose flags ask
// for more replies, that carries a document sequence or an unknown section
// kind, or whose checksum does not match is refused with EMongoTransferError:
// this client never asks for any of them, so such a reply means the stream
// cannot be trusted.
int64_t OpMsgBodyOffset(const TMemoryStream &message);

// What a command reply says, read in place from the bytes so that a batch of
// documents is never decoded twice.
struct TMongoCommandReply
{
    double Ok = 0;
    QString ErrMsg;
    int32_t Code = 0;
    bool HasCursor = false;
    int64_t CursorId = 0;
    // Offsets in the message of each document of cursor.firstBatch or
    // cursor.nextBatch, in order.
    std::vector<int64_t> Batch;
};
// Reads the reply document at offset; EMongoTransferError when the bytes are
// not a well-formed document or the cursor part is malformed.
TMongoCommandReply ReadCommandReply(const TMemoryStream &message, int64_t offset);

// MongoDB's error code for a cursor the server no longer has.
constexpr int32_t MongoCursorNotFoundCode = 43;

// The find command that does what a legacy OP_QUERY did: the query document
// becomes the filter (a {$query, $orderby, ...} wrapper is taken apart),
// fields the projection, numberToSkip the skip; numberToReturn the batch
// size, where a negative value or 1 means one batch of that many and no
// cursor. flags carries the legacy query flags that have find options.
// EMongoQueryError for wrapper modifiers find has no equivalent for.
IBSONDocumentPtr BuildFindCommand(const QString &collection, const IBSONDocumentPtr &query,
                                  const IBSONDocumentPtr &fields, int32_t flags, int32_t numberToSkip,
                                  int32_t numberToReturn);
