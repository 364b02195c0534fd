#!/usr/bin/python3
"""Writes the seed corpora of the fuzz targets into corpus/<target>/.

Seeds are small inputs each target starts from: documents of the public BSON
corpus (Debian's golang-mongodb-mongo-driver-dev), server replies as the test
server sends them, the example sessions, and queries, scripts, tnsnames.ora
texts and values as the tests use them. Run it again after changing it;
the files it writes are kept in the tree.
"""

import glob
import hashlib
import json
import os
import shutil
import struct
import sys

import bson
from bson import json_util

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
BSON_CORPUS = "/usr/share/gocode/src/go.mongodb.org/mongo-driver/data/bson-corpus"
OP_REPLY, OP_MSG = 1, 2013


def write(target, data):
    if isinstance(data, str):
        data = data.encode("utf-8")
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, hashlib.sha1(data).hexdigest()[:16]), "wb") as f:
        f.write(data)


def bson_seeds():
    for path in sorted(glob.glob(os.path.join(BSON_CORPUS, "*.json"))):
        with open(path) as f:
            cases = json.load(f)
        for case in cases.get("valid", [])[:4] + cases.get("decodeErrors", [])[:3]:
            write("fuzz_bson", bytes.fromhex(case.get("canonical_bson") or case.get("bson")))
    write("fuzz_bson", bson.encode({"a": [1, "x", {"b": [[], {}]}], "d": {"e": {"f": None}},
                                    "t": bson.Timestamp(1, 2), "n": bson.Int64(-5)}))


def crc32c(data):
    crc = 0xFFFFFFFF
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0x82F63B78 if crc & 1 else crc >> 1
    return crc ^ 0xFFFFFFFF


def op_reply(response_to, docs, cursor_id=0, flags=0):
    body = struct.pack("<iqii", flags, cursor_id, 0, len(docs)) + b"".join(bson.encode(d) for d in docs)
    return struct.pack("<iiii", 16 + len(body), 900 + response_to, response_to, OP_REPLY) + body


def op_msg(response_to, doc, checksum=False):
    body = struct.pack("<I", 1 if checksum else 0) + b"\x00" + bson.encode(doc)
    msg = struct.pack("<iiii", 16 + len(body) + (4 if checksum else 0), 900 + response_to, response_to,
                      OP_MSG) + body
    return msg + (struct.pack("<I", crc32c(msg)) if checksum else b"")


def wire_seeds():
    # Byte 0: bit 0 OP_MSG, bits 1-3 the operation (0 handshake, 1 get,
    # 2 command, 3 count, 4 ping, 5 cursor); byte 1: piece size.
    hello = {"ismaster": True, "maxWireVersion": 17, "minWireVersion": 0, "ok": 1.0,
             "saslSupportedMechs": ["SCRAM-SHA-256", "SCRAM-SHA-1"]}
    build = {"version": "6.0.14", "ok": 1.0}
    docs = [{"_id": i, "name": "n%d" % i, "v": [i, {"w": i * 0.5}]} for i in range(3)]
    for proto in (0, 1):
        reply = op_msg if proto else (lambda rid, d: op_reply(rid, [d]))
        write("fuzz_wire_reply", bytes([proto | 0, 255]) + op_reply(1, [hello]) + reply(2, build))
        write("fuzz_wire_reply", bytes([proto | 2, 1]) + reply(1, docs[0]))
        write("fuzz_wire_reply", bytes([proto | 4, 255]) + reply(1, {"ok": 1.0, "cursor": {
            "id": bson.Int64(0), "ns": "db.$cmd.listCollections", "firstBatch": [{"name": "c"}]}}))
        write("fuzz_wire_reply", bytes([proto | 4, 255]) + reply(1, {"ok": 0.0, "errmsg": "no", "code": 13}))
        write("fuzz_wire_reply", bytes([proto | 6, 255]) + reply(1, {"ok": 0.0, "code": 59}) +
              reply(2, {"ok": 1.0, "cursor": {"id": bson.Int64(0), "firstBatch": [{"n": 3}]}}))
        write("fuzz_wire_reply", bytes([proto | 8, 255]) + reply(1, {"ok": 1.0}))
    write("fuzz_wire_reply", bytes([1 | 8, 255]) + op_msg(1, {"ok": 1.0}, checksum=True))
    write("fuzz_wire_reply", bytes([1 | 2, 255]) + op_msg(1, {"ok": 1.0, "cursor": {
        "id": bson.Int64(0), "firstBatch": docs[:1]}}))
    # Cursors: a first batch with a cursor id, a get-more, the end.
    write("fuzz_wire_reply", bytes([10 | 16, 255]) + op_reply(1, docs[:2], cursor_id=77) +
          op_reply(2, docs[2:], cursor_id=0))
    write("fuzz_wire_reply", bytes([10, 255]) + op_reply(1, [{"$err": "bad", "code": 2}], flags=2))
    write("fuzz_wire_reply", bytes([10, 255]) + op_reply(1, [], cursor_id=5) + op_reply(2, [], flags=1))
    write("fuzz_wire_reply", bytes([11 | 32, 255]) +
          op_msg(1, {"ok": 1.0, "cursor": {"id": bson.Int64(77), "ns": "db.c", "firstBatch": docs[:2]}}) +
          op_msg(2, {"ok": 1.0, "cursor": {"id": bson.Int64(0), "ns": "db.c", "nextBatch": docs[2:]}}))
    write("fuzz_wire_reply", bytes([11, 255]) + op_msg(1, {"ok": 0.0, "errmsg": "gone", "code": 43}))


def json_seeds():
    for text in [
        '{a: 1, "b": "x", c: [1, 2.5, -3e2, true, null], d: {e: ISODate("2020-01-02T03:04:05.678Z")}}',
        '{when: new Date(2020, 1, 2), s: "\\u00e9\\n\\"", big: 2147483648, neg: -2147483648}',
        '{$or: [{a: {$gt: 30}}, {b: {$in: ["x", "y"]}}], _id: "ObjectID(\\"5f1d7a3e9c1b2a3d4e5f6a7b\\")"}',
        'db.people.find({age: {$gt: 30}}, {name: 1, _id: 0}).sort({age: -1}).skip(1).limit(2)',
        'db.people.find()\r\n  .limit(3)\r\n  .sort({ "name": -1 })',
        '  people.find( {name:"Cy"} ).sort({age:1})',
        'db.c.find({d: ISODate("2021-03-04T05:06:07+01:00")}).pretty()',
        'db.c.count()', '1 + 2', 'db.getCollectionNames()',
        '{"a":{"b":{"c":{"d":[[[[{}]]]]}}}}', '{a:[{b:1},{b:2}], a:{c:3}}',
    ]:
        write("fuzz_json_query", text)


def session_seeds():
    for i, path in enumerate(sorted(glob.glob(os.path.join(ROOT, "examples", "*.ul?")))):
        with open(path, "rb") as f:
            data = f.read()
        kind = ".uld .ulq .uls .ula".split().index(os.path.splitext(path)[1])
        write("fuzz_session_file", bytes([kind]) + data)
    write("fuzz_session_file", bytes([0]) + b"[SourceDB]\r\nHost=h\r\nPort=27017\r\nPasswordEncrypted=1\r\n"
          b"Password=0011aabb\r\nConnectTimeoutMS=1000\r\n[TargetDB]\r\nDBType=Oracle\r\nUseSSH=1\r\n"
          b"SSHPort=22\r\n[Convert]\r\nConvertType=MongoCollectionToTable\r\nColumns=1|2|3\r\n")


def tns_seeds():
    write("fuzz_tnsnames", "# comment = not an alias\norcl.world =\n  (DESCRIPTION = (ADDRESS = (PROTOCOL = TCP)"
          "(HOST = h)(PORT = 1521))\n    (CONNECT_DATA = (SID = orcl)))\nsales.example.com=(DESCRIPTION="
          "(ADDRESS=(HOST=s)))\nDEV-01 = (DESCRIPTION=(ADDRESS=(HOST=d))\n")
    write("fuzz_tnsnames", "a, b.x = (DESCRIPTION_LIST = (LOAD_BALANCE = on)(DESCRIPTION = (ADDRESS_LIST ="
          " (ADDRESS = (PROTOCOL = TCPS)(HOST = x)(PORT = 2484)))))\nIFILE = /etc/other.ora\n")


def sql_seeds():
    for text in [
        "create table a (x int);\ninsert into a values (1);  \n\n",
        "insert into a values ('x;y'); -- a; b\n/* c; d */ insert into \"we;ird\" values (q'[;]');",
        "create or replace procedure p is\nbegin\n  null;\n  x := 1;\nend;\n/\nselect 1 from dual;",
        "begin\n  a;\nend;\n  /  \ndeclare x int;\nbegin null; end;\n/\n",
        "create function f() returns int as $$ begin return 1; end; $$ language plpgsql;\nselect f();",
        "do $body$ begin perform 1; end $body$; select E'it\\'s;' , a::int, b[1:2] from t where c = :p_C_0",
        "update t set a = :a, b = :B where k = :a and s = 'x:y' and q = q'{:z}'",
    ]:
        write("fuzz_sql_script", text)


def value_seeds():
    for text in ["2020-01-02 03:04:05", "03/04/2020", "25/04/2020 13:45", "Jan 2, 2020", "2 janvier 2020",
                 "ISODate(\"2020-01-02T03:04:05.678Z\")", "20200102", "43831.5", "12:30:45 PM",
                 "2021-03-04T05:06:07.089+01:00", "1.234,5-", "US$12", "NumberLong(\"42\")", "NumberInt(7)",
                 "FF", "yes", "是", "-0.00001E+10", "Mär 3, 2020", "\"2020-01-02\""]:
        for prefix in (0, 3, 5):
            write("fuzz_value_text", bytes([prefix, len(text) * 7 % 256]) + text.encode("utf-8"))


def main():
    shutil.rmtree(os.path.join(HERE, "corpus"), ignore_errors=True)
    if os.path.isdir(BSON_CORPUS):
        bson_seeds()
    else:
        sys.exit("make_seeds: the BSON corpus is not installed (%s)" % BSON_CORPUS)
    wire_seeds()
    json_seeds()
    session_seeds()
    tns_seeds()
    sql_seeds()
    value_seeds()


if __name__ == "__main__":
    main()
