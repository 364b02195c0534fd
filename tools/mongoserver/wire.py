"""Message framing of the MongoDB wire protocol: parsing requests, building replies.

Only byte-level work lives here; what a request means is decided by engine.py.
"""

import struct

import bson
from bson.binary import UuidRepresentation
from bson.codec_options import CodecOptions
from bson.raw_bson import RawBSONDocument

OP_REPLY = 1
OP_UPDATE = 2001
OP_INSERT = 2002
OP_QUERY = 2004
OP_GET_MORE = 2005
OP_DELETE = 2006
OP_KILL_CURSORS = 2007
OP_COMPRESSED = 2012
OP_MSG = 2013

OPCODE_NAMES = {
    OP_REPLY: "OP_REPLY", OP_UPDATE: "OP_UPDATE", OP_INSERT: "OP_INSERT",
    OP_QUERY: "OP_QUERY", OP_GET_MORE: "OP_GET_MORE", OP_DELETE: "OP_DELETE",
    OP_KILL_CURSORS: "OP_KILL_CURSORS", OP_COMPRESSED: "OP_COMPRESSED", OP_MSG: "OP_MSG",
}

MAX_BSON_OBJECT_SIZE = 16 * 1024 * 1024
MAX_MESSAGE_SIZE = 48_000_000
HEADER = struct.Struct("<iiii")

# OP_REPLY responseFlags
REPLY_CURSOR_NOT_FOUND = 1
REPLY_QUERY_FAILURE = 2
REPLY_AWAIT_CAPABLE = 8

# OP_MSG flagBits
MSG_CHECKSUM_PRESENT = 1
MSG_MORE_TO_COME = 2
MSG_EXHAUST_ALLOWED = 1 << 16
MSG_KNOWN_FLAGS = MSG_CHECKSUM_PRESENT | MSG_MORE_TO_COME | MSG_EXHAUST_ALLOWED

# Documents keep their key order (dict) and binary UUIDs stay binary with their
# subtype, so whatever a client stores comes back byte for byte.
CODEC = CodecOptions(document_class=dict, tz_aware=False,
                     uuid_representation=UuidRepresentation.UNSPECIFIED)


class ProtocolError(Exception):
    """A request that cannot be framed or parsed: the connection is closed."""


def _crc32c_table():
    table = []
    for n in range(256):
        c = n
        for _ in range(8):
            c = (c >> 1) ^ 0x82F63B78 if c & 1 else c >> 1
        table.append(c)
    return table


_CRC32C_TABLE = _crc32c_table()


def crc32c(data, crc=0):
    """CRC-32C (Castagnoli), as OP_MSG checksums use it."""
    crc ^= 0xFFFFFFFF
    table = _CRC32C_TABLE
    for b in data:
        crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8)
    return crc ^ 0xFFFFFFFF


def decode(data):
    return bson.decode(data, CODEC)


def decode_all(data):
    return bson.decode_all(data, CODEC)


# Bytes that every encoded document carries as invalid UTF-8 instead
# (--invalid-utf8): no seed can hold a string that is not UTF-8.
INVALID_UTF8_MARKER = None


def encode(doc):
    data = bson.encode(doc, codec_options=CODEC)
    if INVALID_UTF8_MARKER and INVALID_UTF8_MARKER in data:
        data = data.replace(INVALID_UTF8_MARKER, b"\xff" * len(INVALID_UTF8_MARKER))
    return data


def raw(data):
    """Wraps already encoded BSON so that it is embedded without re-encoding."""
    return RawBSONDocument(data)


class Reader:
    """Sequential reader over a message body with bounds checks."""

    def __init__(self, data, pos=0):
        self.data = data
        self.pos = pos

    def remaining(self):
        return len(self.data) - self.pos

    def int32(self):
        if self.remaining() < 4:
            raise ProtocolError("message truncated (int32 expected at offset %d)" % self.pos)
        v = struct.unpack_from("<i", self.data, self.pos)[0]
        self.pos += 4
        return v

    def uint32(self):
        return self.int32() & 0xFFFFFFFF

    def int64(self):
        if self.remaining() < 8:
            raise ProtocolError("message truncated (int64 expected at offset %d)" % self.pos)
        v = struct.unpack_from("<q", self.data, self.pos)[0]
        self.pos += 8
        return v

    def byte(self):
        if self.remaining() < 1:
            raise ProtocolError("message truncated (byte expected at offset %d)" % self.pos)
        v = self.data[self.pos]
        self.pos += 1
        return v

    def cstring(self):
        end = self.data.find(b"\x00", self.pos)
        if end < 0:
            raise ProtocolError("unterminated string at offset %d" % self.pos)
        try:
            s = self.data[self.pos:end].decode("utf-8")
        except UnicodeDecodeError as e:
            raise ProtocolError("invalid UTF-8 in string at offset %d" % self.pos) from e
        self.pos = end + 1
        return s

    def document_bytes(self):
        if self.remaining() < 5:
            raise ProtocolError("document expected at offset %d" % self.pos)
        size = struct.unpack_from("<i", self.data, self.pos)[0]
        if size < 5 or size > self.remaining() or size > MAX_BSON_OBJECT_SIZE + 16 * 1024:
            raise ProtocolError("invalid document length %d at offset %d" % (size, self.pos))
        if self.data[self.pos + size - 1] != 0:
            raise ProtocolError("document at offset %d is not terminated" % self.pos)
        b = self.data[self.pos:self.pos + size]
        self.pos += size
        return b

    def document(self):
        b = self.document_bytes()
        try:
            return decode(b)
        except Exception as e:  # bson raises several types for bad input
            raise ProtocolError("invalid BSON document: %s" % e) from e


class OpQuery:
    __slots__ = ("flags", "ns", "skip", "nreturn", "query", "fields")


def parse_op_query(body):
    r = Reader(body)
    q = OpQuery()
    q.flags = r.int32()
    q.ns = r.cstring()
    q.skip = r.int32()
    q.nreturn = r.int32()
    q.query = r.document()
    q.fields = r.document() if r.remaining() > 0 else None
    if r.remaining():
        raise ProtocolError("%d unexpected bytes after OP_QUERY" % r.remaining())
    return q


def parse_op_get_more(body):
    r = Reader(body)
    r.int32()
    ns = r.cstring()
    nreturn = r.int32()
    cursor_id = r.int64()
    return ns, nreturn, cursor_id


def parse_op_kill_cursors(body):
    r = Reader(body)
    r.int32()
    n = r.int32()
    if n < 0 or n * 8 != r.remaining():
        raise ProtocolError("OP_KILL_CURSORS announces %d cursor ids but carries %d bytes"
                            % (n, r.remaining()))
    return [r.int64() for _ in range(n)]


def parse_op_insert(body):
    r = Reader(body)
    flags = r.int32()
    ns = r.cstring()
    docs = []
    while r.remaining():
        docs.append(r.document())
    return flags, ns, docs


def parse_op_update(body):
    r = Reader(body)
    r.int32()
    ns = r.cstring()
    flags = r.int32()
    selector = r.document()
    update = r.document()
    return ns, flags, selector, update


def parse_op_delete(body):
    r = Reader(body)
    r.int32()
    ns = r.cstring()
    flags = r.int32()
    selector = r.document()
    return ns, flags, selector


class OpMsgError(Exception):
    """An OP_MSG that is framed well enough to answer with an error document."""

    def __init__(self, errmsg, code):
        super().__init__(errmsg)
        self.errmsg = errmsg
        self.code = code


def parse_op_msg(header_bytes, body):
    """Returns (flags, command document). Document sequences become array fields.

    Raises OpMsgError for requests that deserve an error reply and ProtocolError
    for bytes that cannot be trusted at all.
    """
    r = Reader(body)
    flags = r.uint32()
    end = len(body)
    if flags & MSG_CHECKSUM_PRESENT:
        if len(body) < 8:
            raise ProtocolError("OP_MSG with checksum flag is too short")
        end -= 4
        expected = struct.unpack_from("<I", body, end)[0]
        actual = crc32c(body[:end], crc32c(header_bytes))
        if expected != actual:
            raise OpMsgError("OP_MSG checksum does not match contents "
                             "(got 0x%08x, computed 0x%08x)" % (expected, actual), 40005)
    unknown_required = flags & 0xFFFF & ~MSG_KNOWN_FLAGS
    if unknown_required:
        raise OpMsgError("Unrecognized flags in OP_MSG: 0x%x" % unknown_required, 40429)
    r.data = body[:end]
    body_doc = None
    sequences = []
    while r.remaining():
        kind = r.byte()
        if kind == 0:
            if body_doc is not None:
                raise OpMsgError("Multiple body sections in message", 40430)
            body_doc = r.document()
        elif kind == 1:
            start = r.pos
            size = r.int32()
            if size < 5 or size - 4 > r.remaining():
                raise ProtocolError("invalid document sequence length %d" % size)
            stop = start + size
            ident = r.cstring()
            if r.pos > stop:
                raise ProtocolError("document sequence identifier overruns its section")
            chunk = body[r.pos:stop]
            sub = Reader(chunk)
            raws = []
            while sub.remaining():
                raws.append(sub.document_bytes())
            try:
                docs = decode_all(b"".join(raws))
            except Exception as e:
                raise ProtocolError("invalid BSON in document sequence: %s" % e) from e
            sequences.append((ident, docs))
            r.pos = stop
        else:
            raise OpMsgError("Unknown section kind %d" % kind, 40432)
    if body_doc is None:
        raise OpMsgError("OP_MSG messages must have a body", 40587)
    for ident, docs in sequences:
        if ident in body_doc:
            raise OpMsgError("Duplicate field '%s' in OP_MSG document sequence" % ident, 40433)
        body_doc[ident] = docs
    return flags, body_doc


def build_reply(request_id, response_to, flags, cursor_id, starting_from, docs_bytes):
    """OP_REPLY around already encoded documents (a list of bytes)."""
    payload = b"".join(docs_bytes)
    length = 16 + 20 + len(payload)
    return (HEADER.pack(length, request_id, response_to, OP_REPLY)
            + struct.pack("<iqii", flags, cursor_id, starting_from, len(docs_bytes))
            + payload)


def build_msg(request_id, response_to, doc_bytes, checksum=False):
    flags = MSG_CHECKSUM_PRESENT if checksum else 0
    length = 16 + 4 + 1 + len(doc_bytes) + (4 if checksum else 0)
    msg = (HEADER.pack(length, request_id, response_to, OP_MSG)
           + struct.pack("<I", flags) + b"\x00" + doc_bytes)
    if checksum:
        msg += struct.pack("<I", crc32c(msg))
    return msg
