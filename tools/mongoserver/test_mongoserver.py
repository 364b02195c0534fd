"""Self-test of the MongoDB test server.

pymongo (Debian's 3.11) checks the server as a real driver would, over OP_QUERY for
3.0 and OP_MSG from 3.6 on; a small raw-socket client below checks the legacy opcodes,
MONGODB-CR, message framing, fault injection and the refusals of newer versions.

Run from the repository root:  python3 -m unittest tools/mongoserver/test_mongoserver.py
"""

import os
import sys

try:
    import bson
    import pymongo
except ImportError:
    # Debian's python3-pymongo is only visible to the system interpreter.
    if os.path.exists("/usr/bin/python3") and not os.environ.get("MONGOSERVER_REEXEC"):
        os.environ["MONGOSERVER_REEXEC"] = "1"
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.orig_argv[1:])
    raise

import base64
import hashlib
import hmac
import json
import random
import shutil
import socket
import struct
import subprocess
import tempfile
import time
import unittest

from bson.binary import Binary, UuidRepresentation
from bson.codec_options import CodecOptions
from bson.int64 import Int64
from pymongo import monitoring
from pymongo.errors import OperationFailure, ServerSelectionTimeoutError

HERE = os.path.dirname(os.path.abspath(__file__))
SERVER = os.path.join(HERE, "mongoserver.py")
CODEC = CodecOptions(document_class=dict, uuid_representation=UuidRepresentation.UNSPECIFIED)

OP_REPLY, OP_INSERT, OP_QUERY, OP_GET_MORE, OP_KILL_CURSORS, OP_MSG = 1, 2002, 2004, 2005, 2007, 2013


class ServerProcess:
    """mongoserver.py in a subprocess on a free port."""

    def __init__(self, version, *args):
        self.dir = tempfile.mkdtemp(prefix="mongoserver-test-")
        port_file = os.path.join(self.dir, "port")
        self.log_path = os.path.join(self.dir, "server.log")
        self.proc = subprocess.Popen(
            [sys.executable, SERVER, "--port", "0", "--port-file", port_file, "--version", version,
             "--log", self.log_path] + list(args),
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        deadline = time.time() + 20
        while not os.path.exists(port_file):
            if self.proc.poll() is not None:
                err = self.proc.stderr.read().decode()
                self.stop()
                raise RuntimeError("mongoserver exited: %s" % err)
            if time.time() > deadline:
                self.stop()
                raise RuntimeError("mongoserver did not start")
            time.sleep(0.05)
        with open(port_file) as f:
            self.port = int(f.read())

    def log(self):
        with open(self.log_path, encoding="utf-8") as f:
            return f.read()

    def alive(self):
        return self.proc.poll() is None

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.proc.stderr.close()
        shutil.rmtree(self.dir, ignore_errors=True)


def crc32c(data):
    crc = 0xFFFFFFFF
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0x82F63B78 if crc & 1 else crc >> 1
    return crc ^ 0xFFFFFFFF


class Reply:
    def __init__(self, flags, cursor_id, starting_from, docs):
        self.flags, self.cursor_id, self.starting_from, self.docs = flags, cursor_id, starting_from, docs


class RawClient:
    """Builds wire messages by hand, the way the project's C++ client does."""

    def __init__(self, port, timeout=10):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=timeout)
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.next_id = 1

    def close(self):
        self.sock.close()

    def send(self, opcode, body, length=None):
        rid = self.next_id
        self.next_id += 1
        n = 16 + len(body) if length is None else length
        self.sock.sendall(struct.pack("<iiii", n, rid, 0, opcode) + body)
        return rid

    def recv_exact(self, n):
        buf = b""
        while len(buf) < n:
            chunk = self.sock.recv(n - len(buf))
            if not chunk:
                return None
            buf += chunk
        return buf

    def recv(self):
        """(responseTo, opcode, body), or None when the server closed the connection."""
        try:
            head = self.recv_exact(16)
        except ConnectionResetError:
            return None
        if head is None:
            return None
        length, _, response_to, opcode = struct.unpack("<iiii", head)
        body = self.recv_exact(length - 16)
        if body is None:
            return None
        return response_to, opcode, body

    def is_closed(self):
        try:
            return self.sock.recv(1) == b""
        except ConnectionResetError:
            return True

    def read_reply(self, rid):
        got = self.recv()
        assert got is not None, "connection closed instead of OP_REPLY"
        response_to, opcode, body = got
        assert (response_to, opcode) == (rid, OP_REPLY), (response_to, opcode)
        flags, cursor_id, start, n = struct.unpack_from("<iqii", body)
        docs = bson.decode_all(body[20:], CODEC)
        assert len(docs) == n
        return Reply(flags, cursor_id, start, docs)

    def query(self, ns, query, skip=0, nreturn=0, fields=None, flags=0):
        body = struct.pack("<i", flags) + ns.encode() + b"\x00" + struct.pack("<ii", skip, nreturn)
        body += bson.encode(query) + (bson.encode(fields) if fields is not None else b"")
        return self.read_reply(self.send(OP_QUERY, body))

    def get_more(self, ns, nreturn, cursor_id):
        body = struct.pack("<i", 0) + ns.encode() + b"\x00" + struct.pack("<iq", nreturn, cursor_id)
        return self.read_reply(self.send(OP_GET_MORE, body))

    def kill_cursors(self, *ids):
        self.send(OP_KILL_CURSORS, struct.pack("<ii", 0, len(ids)) + b"".join(struct.pack("<q", i) for i in ids))

    def command(self, db, cmd):
        reply = self.query(db + ".$cmd", cmd, nreturn=-1)
        assert len(reply.docs) == 1
        return reply.docs[0]

    def msg_body(self, cmd, sequences=(), flags=0, checksum=False):
        body = struct.pack("<I", flags | (1 if checksum else 0)) + b"\x00" + bson.encode(cmd)
        for ident, docs in sequences:
            payload = ident.encode() + b"\x00" + b"".join(bson.encode(d) for d in docs)
            body += b"\x01" + struct.pack("<i", 4 + len(payload)) + payload
        return body

    def send_msg(self, body, checksum=False, corrupt=False):
        rid = self.next_id
        self.next_id += 1
        n = 16 + len(body) + (4 if checksum else 0)
        msg = struct.pack("<iiii", n, rid, 0, OP_MSG) + body
        if checksum:
            msg += struct.pack("<I", crc32c(msg) ^ (1 if corrupt else 0))
        self.sock.sendall(msg)
        return rid

    def read_msg(self, rid):
        got = self.recv()
        assert got is not None, "connection closed instead of OP_MSG"
        response_to, opcode, body = got
        assert (response_to, opcode) == (rid, OP_MSG), (response_to, opcode)
        flags = struct.unpack_from("<I", body)[0]
        end = len(body) - (4 if flags & 1 else 0)
        assert body[4] == 0
        return flags, bson.decode(body[5:end], CODEC), body

    def msg(self, db, cmd, **kw):
        cmd = dict(cmd, **{"$db": db})
        return self.read_msg(self.send_msg(self.msg_body(cmd, **kw), checksum=kw.get("checksum", False)))[1]


def scram_sha1(raw, db, user, password, skip_empty=False, tamper=False):
    """A SCRAM-SHA-1 client as MongoDB applies it (MD5 pre-digest of the password)."""
    nonce = base64.b64encode(os.urandom(24)).decode()
    first_bare = "n=%s,r=%s" % (user.replace("=", "=3D").replace(",", "=2C"), nonce)
    start = {"saslStart": 1, "mechanism": "SCRAM-SHA-1", "payload": Binary(("n,," + first_bare).encode())}
    if skip_empty:
        start["options"] = {"skipEmptyExchange": True}
    r1 = raw.command(db, start)
    if r1["ok"] != 1:
        return [r1], None
    server_first = bytes(r1["payload"]).decode()
    attrs = dict(kv.split("=", 1) for kv in server_first.split(","))
    assert attrs["r"].startswith(nonce)
    digest = hashlib.md5(("%s:mongo:%s" % (user, password)).encode()).hexdigest()
    salted = hashlib.pbkdf2_hmac("sha1", digest.encode(), base64.b64decode(attrs["s"]), int(attrs["i"]))
    client_key = hmac.new(salted, b"Client Key", "sha1").digest()
    without_proof = "c=biws,r=" + attrs["r"]
    auth_message = ",".join((first_bare, server_first, without_proof)).encode()
    signature = hmac.new(hashlib.sha1(client_key).digest(), auth_message, "sha1").digest()
    proof = bytearray(a ^ b for a, b in zip(client_key, signature))
    if tamper:
        proof[0] ^= 1
    server_key = hmac.new(salted, b"Server Key", "sha1").digest()
    expected = b"v=" + base64.b64encode(hmac.new(server_key, auth_message, "sha1").digest())
    r2 = raw.command(db, {"saslContinue": 1, "conversationId": r1["conversationId"],
                          "payload": Binary((without_proof + ",p=" + base64.b64encode(bytes(proof)).decode()).encode())})
    replies = [r1, r2]
    if r2["ok"] == 1 and not r2["done"]:
        replies.append(raw.command(db, {"saslContinue": 1, "conversationId": r1["conversationId"],
                                        "payload": Binary(b"")}))
    return replies, expected


class CommandLog(monitoring.CommandListener):
    def __init__(self):
        self.names = []

    def started(self, event):
        self.names.append(event.command_name)

    def succeeded(self, event):
        pass

    def failed(self, event):
        pass


def client(test, port, **kw):
    c = pymongo.MongoClient("127.0.0.1", port, serverSelectionTimeoutMS=5000, **kw)
    test.addCleanup(c.close)
    return c


def servers(test, version, *args):
    s = ServerProcess(version, *args)
    test.addCleanup(s.stop)
    return s


# --------------------------------------------------------------- pymongo as client

class PymongoBase:
    VERSION = None

    @classmethod
    def setUpClass(cls):
        cls.server = ServerProcess(cls.VERSION)

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()

    def setUp(self):
        self.log = CommandLog()
        self.client = client(self, self.server.port, event_listeners=[self.log])
        self.db = self.client["db_" + self._testMethodName]
        self.db.client.drop_database(self.db.name)

    def test_crud_and_queries(self):
        docs = [{"i": i, "group": i % 3, "name": "n%03d" % i} for i in range(250)]
        random.Random(7).shuffle(docs)
        self.db.c.insert_many(docs)
        c = self.db.c
        self.assertEqual(250, c.count_documents({}))
        self.assertEqual(83, c.count_documents({"group": 1}))
        self.assertEqual(250, self.db.command("count", "c")["n"])
        page = list(c.find({"group": 0}, {"_id": 0, "i": 1}).sort("i", -1).skip(2).limit(3))
        self.assertEqual([{"i": 243}, {"i": 240}, {"i": 237}], page)
        self.assertEqual([{"_id": 0, "n": 84}, {"_id": 1, "n": 83}, {"_id": 2, "n": 83}],
                         list(c.aggregate([{"$group": {"_id": "$group", "n": {"$sum": 1}}},
                                           {"$sort": {"_id": 1}}])))
        self.assertEqual([{"name": "n249"}], list(c.aggregate(
            [{"$match": {"i": {"$gte": 200}}}, {"$sort": {"i": -1}}, {"$limit": 1},
             {"$project": {"_id": 0, "name": 1}}])))
        self.assertEqual([{"total": 50}], list(c.aggregate([{"$match": {"i": {"$lt": 50}}}, {"$count": "total"}])))
        self.assertEqual([0, 1, 2], sorted(c.distinct("group")))
        self.assertEqual(83, c.update_many({"group": 2}, {"$set": {"flag": True}}).modified_count)
        self.assertEqual(84, c.delete_many({"group": 0}).deleted_count)
        self.assertEqual(83, c.count_documents({"flag": True}))
        self.assertEqual(166, c.estimated_document_count())
        with self.assertRaises(pymongo.errors.DuplicateKeyError):
            c.insert_one({"_id": c.find_one()["_id"]})
        c.create_index("name", unique=True)
        with self.assertRaises(pymongo.errors.DuplicateKeyError):
            c.insert_one({"name": "n001"})
        self.assertEqual(166, c.count_documents({}))

    def test_cursor_batches(self):
        self.db.c.insert_many([{"i": i} for i in range(250)])
        del self.log.names[:]
        cursor = self.db.c.find({}, batch_size=111).sort("i", 1)
        self.assertEqual(list(range(250)), [d["i"] for d in cursor])
        self.assertEqual(["find", "getMore", "getMore"], self.log.names)
        self.assertFalse(cursor.alive)
        # A cursor left open is killed when closed, after which it is gone.
        cursor = self.db.c.find({}, batch_size=10)
        next(cursor)
        cursor_id = cursor.cursor_id
        cursor.close()
        self.assertIn("killCursors", self.log.names)
        with self.assertRaises(OperationFailure) as ctx:
            self.db.command("getMore", Int64(cursor_id), collection="c")
        # 3.0 has no getMore command; its cursors are checked over OP_GET_MORE below.
        self.assertEqual(59 if self.VERSION == "3.0" else 43, ctx.exception.code)

    def test_catalog_and_errors(self):
        self.db.create_collection("made")
        self.db.other.insert_one({"x": 1})
        self.assertIn(self.db.name, self.client.list_database_names())
        self.assertEqual(["made", "other"], sorted(self.db.list_collection_names()))
        self.db.drop_collection("made")
        self.assertEqual(["other"], self.db.list_collection_names())
        info = self.client.server_info()
        major, minor = (int(x) for x in self.VERSION.split("."))
        self.assertEqual("%d.%d.0" % (major, minor), info["version"])
        self.assertEqual([major, minor, 0, 0], info["versionArray"])
        hello = self.client.admin.command("isMaster")
        self.assertEqual(0, hello["minWireVersion"])
        self.assertEqual(48000000, hello["maxMessageSizeBytes"])
        with self.assertRaises(OperationFailure) as ctx:
            self.db.command("frobnicate")
        self.assertEqual((59, "no such command: 'frobnicate'"),
                         (ctx.exception.code, ctx.exception.details["errmsg"]))
        with self.assertRaises(OperationFailure):
            list(self.db.other.find({"x": {"$frob": 1}}))


class Pymongo30(PymongoBase, unittest.TestCase):
    VERSION = "3.0"


class Pymongo36(PymongoBase, unittest.TestCase):
    VERSION = "3.6"


class Pymongo44(PymongoBase, unittest.TestCase):
    VERSION = "4.4"


class Pymongo60(PymongoBase, unittest.TestCase):
    VERSION = "6.0"


class Pymongo80(PymongoBase, unittest.TestCase):
    VERSION = "8.0"


class AuthTests(unittest.TestCase):
    PASSWORD = "pässwörd-Ω"

    def login(self, port, user, password, source, mechanism=None):
        kw = {"authMechanism": mechanism} if mechanism else {}
        c = client(self, port, username=user, password=password, authSource=source, **kw)
        try:
            c.app.command("ping")
            c.app.c.find_one()
            return "ok"
        except OperationFailure as e:
            return e.code

    def test_mechanisms_by_version(self):
        cases = [  # version, mechanism, expected result
            ("3.0", "MONGODB-CR", "ok"), ("3.0", "SCRAM-SHA-1", "ok"), ("3.0", "SCRAM-SHA-256", 334),
            ("4.4", "MONGODB-CR", 334), ("4.4", "SCRAM-SHA-1", "ok"), ("4.4", "SCRAM-SHA-256", "ok"),
            ("8.0", None, "ok"), ("8.0", "SCRAM-SHA-1", "ok"), ("8.0", "SCRAM-SHA-256", "ok"),
        ]
        started = {}
        for version, mech, expected in cases:
            if version not in started:
                started[version] = servers(self, version, "--auth", "--user", "app:u1:" + self.PASSWORD)
            with self.subTest(version=version, mechanism=mech):
                port = started[version].port
                self.assertEqual(expected, self.login(port, "u1", self.PASSWORD, "app", mech))
                if expected == "ok":
                    self.assertEqual(18, self.login(port, "u1", self.PASSWORD + "x", "app", mech))
        log = started["8.0"].log()
        self.assertIn("authenticated u1@app with SCRAM-SHA-256", log)

    def test_sasl_supported_mechs_and_switching_mechanisms_off(self):
        for version, extra, mechs in [("4.4", [], ["SCRAM-SHA-1", "SCRAM-SHA-256"]),
                                      ("6.0", ["--auth-mechanisms", "SCRAM-SHA-1"], ["SCRAM-SHA-1"]),
                                      ("3.6", [], None)]:
            with self.subTest(version=version):
                s = servers(self, version, "--auth", "--user", "app:u1:pw", *extra)
                hello = client(self, s.port).admin.command("isMaster", saslSupportedMechs="app.u1")
                self.assertEqual(mechs, hello.get("saslSupportedMechs"))
                self.assertEqual("ok", self.login(s.port, "u1", "pw", "app"))

    def test_saslprep_applies_to_sha256_only(self):
        # U+00AD (soft hyphen) is mapped to nothing by SASLprep, "Ⅸ" normalises to "IX".
        s = servers(self, "8.0", "--auth", "--user", "app:u1:I\u00adⅨ")
        self.assertEqual("ok", self.login(s.port, "u1", "IIX", "app", "SCRAM-SHA-256"))
        self.assertEqual(18, self.login(s.port, "u1", "IIX", "app", "SCRAM-SHA-1"))
        self.assertEqual("ok", self.login(s.port, "u1", "I\u00adⅨ", "app", "SCRAM-SHA-1"))

    def test_authorization(self):
        s = servers(self, "6.0", "--auth", "--user", "admin:root:secret", "--user", "app:u1:pw")
        root = client(self, s.port, username="root", password="secret", authSource="admin")
        root.app.c.insert_many([{"i": i} for i in range(5)])
        root.other.c.insert_one({"i": 1})
        u1 = client(self, s.port, username="u1", password="pw", authSource="app")
        self.assertEqual(5, u1.app.c.count_documents({}))
        self.assertEqual(["app"], u1.list_database_names())
        self.assertIn("other", root.list_database_names())
        for c in (u1.other.c, client(self, s.port).app.c):
            with self.subTest(collection=c.full_name):
                with self.assertRaises(OperationFailure) as ctx:
                    c.find_one()
                self.assertEqual(13, ctx.exception.code)

    def test_users_created_through_commands(self):
        s = servers(self, "4.4", "--auth")
        anon = client(self, s.port)
        # With no user at all the first createUser is allowed (localhost exception).
        anon.admin.command("createUser", "boss", pwd="pw1", roles=["root"])
        with self.assertRaises(OperationFailure) as ctx:
            anon.admin.command("createUser", "sneaky", pwd="x", roles=[])
        self.assertEqual(13, ctx.exception.code)
        boss = client(self, s.port, username="boss", password="pw1", authSource="admin")
        boss.app.command("createUser", "reader", pwd="pw2", roles=["read"], mechanisms=["SCRAM-SHA-1"])
        self.assertEqual(["SCRAM-SHA-1"], boss.app.command("usersInfo", "reader")["users"][0]["mechanisms"])
        self.assertEqual("ok", self.login(s.port, "reader", "pw2", "app"))
        boss.app.command("dropUser", "reader")
        self.assertEqual(18, self.login(s.port, "reader", "pw2", "app"))


class TlsTests(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.certs = tempfile.mkdtemp(prefix="mongoserver-certs-")
        subprocess.run(["bash", os.path.join(HERE, "make_test_cert.sh"), cls.certs], check=True,
                       stdout=subprocess.DEVNULL)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.certs, ignore_errors=True)

    def serve(self, name):
        return servers(self, "6.0", "--tls-cert", os.path.join(self.certs, name + ".pem"),
                       "--tls-key", os.path.join(self.certs, name + ".key"))

    def ping(self, port, **kw):
        c = pymongo.MongoClient("localhost", port, tls=True, serverSelectionTimeoutMS=1500, **kw)
        self.addCleanup(c.close)
        try:
            return c.admin.command("ping")["ok"] == 1
        except ServerSelectionTimeoutError:
            return False

    def test_certificates(self):
        ca = os.path.join(self.certs, "ca.pem")
        cases = [  # certificate, client options, connects
            ("server", {"tlsCAFile": ca}, True),
            ("server", {}, False),                     # CA unknown to the system store
            ("wronghost", {"tlsCAFile": ca}, False),
            ("wronghost", {"tlsCAFile": ca, "tlsAllowInvalidHostnames": True}, True),
            ("untrusted", {"tlsCAFile": ca}, False),
            ("untrusted", {"tlsAllowInvalidCertificates": True}, True),
        ]
        started = {}
        for name, options, expected in cases:
            if name not in started:
                started[name] = self.serve(name)
            with self.subTest(certificate=name, options=sorted(options)):
                self.assertEqual(expected, self.ping(started[name].port, **options))

    def test_plain_client_is_dropped_and_server_goes_on(self):
        s = self.serve("server")
        raw = RawClient(s.port, timeout=5)
        raw.send(OP_QUERY, struct.pack("<i", 0) + b"admin.$cmd\x00" + struct.pack("<ii", 0, -1)
                 + bson.encode({"isMaster": 1}))
        self.assertIsNone(raw.recv())
        raw.close()
        self.assertTrue(self.ping(s.port, tlsCAFile=os.path.join(self.certs, "ca.pem")))


# -------------------------------------------------------- raw legacy wire protocol

class LegacyWireTests(unittest.TestCase):
    """MongoDB 3.0: OP_QUERY, OP_REPLY, OP_GET_MORE, OP_KILL_CURSORS and MONGODB-CR."""

    @classmethod
    def setUpClass(cls):
        cls.seed_dir = tempfile.mkdtemp(prefix="mongoserver-seed-")
        seed = {"app": {
            "c": [{"_id": i, "i": i, "s": "doc %d" % i} for i in range(250)],
            "types": [{"_id": {"$oid": "5f0c4f1ad7b3c1a2b3c4d5e6"}, "when": {"$date": "2021-03-04T05:06:07.089Z"},
                       "big": {"$numberLong": "9007199254740993"}, "small": 7,
                       "u": {"$binary": {"base64": "AAECAwQFBgcICQoLDA0ODw==", "subType": "04"}},
                       "old": {"$binary": {"base64": "AAECAwQFBgcICQoLDA0ODw==", "subType": "03"}}}],
        }}
        cls.seed = os.path.join(cls.seed_dir, "seed.json")
        with open(cls.seed, "w") as f:
            json.dump(seed, f)
        cls.server = ServerProcess("3.0", "--seed", cls.seed, "--user", "app:crUser:crPw",
                                   "--user", "admin:root:secret")

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        shutil.rmtree(cls.seed_dir, ignore_errors=True)

    def setUp(self):
        self.raw = RawClient(self.server.port)
        self.addCleanup(self.raw.close)

    def test_query_and_get_more_batches(self):
        r = self.raw.query("app.c", {}, nreturn=111)
        self.assertEqual((8, 111, 0), (r.flags, len(r.docs), r.starting_from))
        self.assertNotEqual(0, r.cursor_id)
        seen = [d["i"] for d in r.docs]
        r2 = self.raw.get_more("app.c", 111, r.cursor_id)
        self.assertEqual((111, 111, r.cursor_id), (len(r2.docs), r2.starting_from, r2.cursor_id))
        r3 = self.raw.get_more("app.c", 111, r.cursor_id)
        self.assertEqual((28, 222, 0), (len(r3.docs), r3.starting_from, r3.cursor_id))
        seen += [d["i"] for d in r2.docs + r3.docs]
        self.assertEqual(list(range(250)), seen)
        # The exhausted cursor is gone.
        self.assertEqual(1, self.raw.get_more("app.c", 111, r.cursor_id).flags & 1)

    def test_number_to_return_and_skip(self):
        cases = [  # numberToReturn, numberToSkip, documents in the first reply, cursor left open
            (0, 0, 101, True), (10, 0, 10, True), (-5, 0, 5, False), (1, 0, 1, False),
            (300, 0, 250, False), (5, 245, 5, False), (0, 200, 50, False), (0, 400, 0, False),
        ]
        for nreturn, skip, count, open_cursor in cases:
            with self.subTest(nreturn=nreturn, skip=skip):
                r = self.raw.query("app.c", {}, skip=skip, nreturn=nreturn)
                self.assertEqual(count, len(r.docs))
                self.assertEqual(open_cursor, r.cursor_id != 0)
                if r.docs:
                    self.assertEqual(skip, r.docs[0]["i"])
                if r.cursor_id:
                    self.raw.kill_cursors(r.cursor_id)

    def test_wrapped_query_and_field_selector(self):
        wrapped = {"$query": {"i": {"$lt": 4}}, "$orderby": {"i": -1}}
        r = self.raw.query("app.c", wrapped, fields={"i": 1, "_id": 0})
        self.assertEqual([{"i": 3}, {"i": 2}, {"i": 1}, {"i": 0}], r.docs)
        r = self.raw.query("app.c", {"s": "doc 7"}, nreturn=1)
        self.assertEqual([{"_id": 7, "i": 7, "s": "doc 7"}], r.docs)

    def test_killed_and_unknown_cursors_are_not_found(self):
        r = self.raw.query("app.c", {}, nreturn=2)
        self.raw.kill_cursors(r.cursor_id)
        for ns, cursor_id in [("app.c", r.cursor_id), ("app.c", 12345), ("app.other", r.cursor_id)]:
            with self.subTest(ns=ns, cursor_id=cursor_id):
                g = self.raw.get_more(ns, 10, cursor_id)
                self.assertEqual((1, 0, []), (g.flags & 3, g.cursor_id, g.docs))
        r = self.raw.query("app.c", {}, nreturn=2)
        g = self.raw.get_more("app.other", 10, r.cursor_id)
        self.assertEqual(1, g.flags & 1)

    def test_query_failure_flag(self):
        r = self.raw.query("app.c", {"i": {"$frob": 1}})
        self.assertEqual(2, r.flags & 2)
        self.assertIn("$frob", r.docs[0]["$err"])
        self.assertIn("code", r.docs[0])

    def test_seeded_types_come_back_unchanged(self):
        r = self.raw.query("app.types", {})
        doc = r.docs[0]
        self.assertEqual(bson.ObjectId("5f0c4f1ad7b3c1a2b3c4d5e6"), doc["_id"])
        self.assertEqual("2021-03-04T05:06:07.089000", doc["when"].isoformat())
        self.assertIsInstance(doc["big"], Int64)
        self.assertEqual(9007199254740993, doc["big"])
        self.assertNotIsInstance(doc["small"], Int64)
        self.assertEqual((4, bytes(range(16))), (doc["u"].subtype, bytes(doc["u"])))
        self.assertEqual(3, doc["old"].subtype)

    def test_commands(self):
        cmd = self.raw.command
        self.assertEqual({"n": 250, "ok": 1.0}, cmd("app", {"count": "c"}))
        self.assertEqual(40, cmd("app", {"count": "c", "query": {"i": {"$gte": 200}}, "skip": 5, "limit": 40})["n"])
        self.assertEqual(3, cmd("admin", {"isMaster": 1})["maxWireVersion"])
        self.assertEqual("3.0.0", cmd("admin", {"$query": {"buildInfo": 1}})["version"])
        self.assertEqual(["c", "types"], [c["name"] for c in cmd("app", {"listCollections": 1})["cursor"]["firstBatch"]])
        names = [d["name"] for d in cmd("admin", {"listDatabases": 1})["databases"]]
        self.assertEqual(sorted(names), names)
        self.assertLessEqual({"admin", "app", "local"}, set(names))
        self.assertNotIn("config", names)
        self.assertEqual(13, cmd("app", {"listDatabases": 1})["code"])
        self.assertEqual({"ok": 0.0, "errmsg": "no such command: 'frobnicate'", "code": 59},
                         cmd("app", {"frobnicate": 1}))
        for code, retval in [("1+1", 2.0), ("db.version()", "3.0.0"), ("function() { return db.c.count(); }", 250.0),
                             ("'a' + 1", "a1")]:
            self.assertEqual({"retval": retval, "ok": 1.0}, cmd("app", {"eval": code}))
        self.assertEqual(139, cmd("app", {"eval": "nosuch + 1"})["code"])
        names = self.raw.query("app.system.namespaces", {}).docs
        self.assertIn({"name": "app.c"}, names)

    def test_legacy_write_opcodes(self):
        body = struct.pack("<i", 0) + b"scratch.w\x00" + bson.encode({"_id": 1, "a": 1}) + bson.encode({"_id": 2})
        self.raw.send(OP_INSERT, body)
        self.assertEqual(2, self.raw.command("scratch", {"count": "w"})["n"])

    def test_mongodb_cr(self):
        def authenticate(user, password, reuse_nonce=None):
            nonce = reuse_nonce or self.raw.command("app", {"getnonce": 1})["nonce"]
            digest = hashlib.md5(("%s:mongo:%s" % (user, password)).encode()).hexdigest()
            key = hashlib.md5((nonce + user + digest).encode()).hexdigest()
            return self.raw.command("app", {"authenticate": 1, "nonce": nonce, "user": user, "key": key}), nonce

        bad, _ = authenticate("crUser", "wrong")
        self.assertEqual((0.0, "Authentication failed.", 18), (bad["ok"], bad["errmsg"], bad["code"]))
        good, nonce = authenticate("crUser", "crPw")
        self.assertEqual(1.0, good["ok"])
        replay, _ = authenticate("crUser", "crPw", reuse_nonce=nonce)
        self.assertEqual(18, replay["code"])
        self.assertEqual([{"user": "crUser", "db": "app"}],
                         self.raw.command("app", {"connectionStatus": 1})["authInfo"]["authenticatedUsers"])
        self.assertEqual(1.0, self.raw.command("app", {"logout": 1})["ok"])
        self.assertEqual([], self.raw.command("app", {"connectionStatus": 1})["authInfo"]["authenticatedUsers"])

    def test_scram_sha1_conversation(self):
        for skip_empty, tamper in [(False, False), (True, False), (False, True)]:
            with self.subTest(skip_empty=skip_empty, tamper=tamper):
                replies, expected = scram_sha1(self.raw, "app", "crUser", "crPw", skip_empty, tamper)
                if tamper:
                    self.assertEqual((0.0, 18), (replies[1]["ok"], replies[1]["code"]))
                    continue
                self.assertEqual(expected, bytes(replies[1]["payload"]))
                self.assertEqual(skip_empty, replies[1]["done"])
                self.assertEqual(2 if skip_empty else 3, len(replies))
                self.assertTrue(replies[-1]["done"])
                if not skip_empty:
                    self.assertEqual(b"", bytes(replies[-1]["payload"]))
        self.assertEqual(17, self.raw.command("app", {"saslContinue": 1, "conversationId": 99,
                                                      "payload": Binary(b"")})["code"])

    def test_op_msg_is_not_understood(self):
        self.raw.send_msg(self.raw.msg_body({"ping": 1, "$db": "admin"}))
        self.assertIsNone(self.raw.recv())


class AuthRequiredLegacyTests(unittest.TestCase):
    def test_queries_need_authentication(self):
        s = servers(self, "3.0", "--auth", "--user", "app:u:pw")
        raw = RawClient(s.port)
        self.addCleanup(raw.close)
        self.assertEqual(13, raw.command("app", {"insert": "c", "documents": [{"a": 1}]})["code"])
        r = raw.query("app.c", {})
        self.assertEqual((2, 13), (r.flags & 2, r.docs[0]["code"]))
        self.assertEqual(13, raw.command("app", {"count": "c"})["code"])
        self.assertEqual(1.0, raw.command("app", {"ping": 1})["ok"])
        replies, _ = scram_sha1(raw, "app", "u", "pw")
        self.assertTrue(replies[-1]["done"])
        self.assertEqual(1, raw.command("app", {"insert": "c", "documents": [{"a": 1}]})["n"])
        self.assertEqual([1], [d["a"] for d in raw.query("app.c", {}).docs])


# ---------------------------------------------------- OP_MSG and newer versions

class ModernWireTests(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.s36 = ServerProcess("3.6")
        cls.s60 = ServerProcess("6.0")

    @classmethod
    def tearDownClass(cls):
        cls.s36.stop()
        cls.s60.stop()

    def raw(self, server):
        r = RawClient(server.port)
        self.addCleanup(r.close)
        return r

    def test_op_query_refused_from_6_0(self):
        raw = self.raw(self.s60)
        self.assertEqual(17, raw.command("admin", {"isMaster": 1})["maxWireVersion"])
        self.assertEqual("6.0.0", raw.command("admin", {"buildinfo": 1})["version"])
        for name in ("count", "ping", "find", "getnonce"):
            with self.subTest(command=name):
                doc = raw.command("app", {name: "c"})
                self.assertEqual((0.0, 352), (doc["ok"], doc["code"]))
                self.assertTrue(doc["errmsg"].startswith(
                    "Unsupported OP_QUERY command: %s. The client driver may require an upgrade." % name))
        r = raw.query("app.c", {})
        self.assertEqual(2, r.flags & 2)
        self.assertTrue(r.docs[0]["$err"].startswith("Unsupported OP_QUERY command: find."))
        self.assertEqual(2, raw.get_more("app.c", 10, 1234).flags & 2)
        raw.kill_cursors(1234)
        self.assertEqual(1.0, raw.msg("admin", {"ping": 1})["ok"])

    def test_op_msg_cursors(self):
        raw = self.raw(self.s60)
        n = raw.msg("app", {"insert": "m"}, sequences=[("documents", [{"i": i} for i in range(250)])])["n"]
        self.assertEqual(250, n)
        first = raw.msg("app", {"find": "m", "filter": {}, "sort": {"i": 1}, "batchSize": 111})["cursor"]
        got = [d["i"] for d in first["firstBatch"]]
        cursor_id = first["id"]
        self.assertIsInstance(cursor_id, Int64)
        self.assertEqual("app.m", first["ns"])
        while cursor_id:
            more = raw.msg("app", {"getMore": cursor_id, "collection": "m", "batchSize": 111})["cursor"]
            got += [d["i"] for d in more["nextBatch"]]
            cursor_id = more["id"]
        self.assertEqual(list(range(250)), got)
        first = raw.msg("app", {"find": "m", "batchSize": 0})["cursor"]
        self.assertEqual([], first["firstBatch"])
        killed = raw.msg("app", {"killCursors": "m", "cursors": [first["id"], Int64(5)]})
        self.assertEqual(([first["id"]], [5]), (killed["cursorsKilled"], killed["cursorsNotFound"]))
        gone = raw.msg("app", {"getMore": first["id"], "collection": "m"})
        self.assertEqual((0.0, 43), (gone["ok"], gone["code"]))
        single = raw.msg("app", {"find": "m", "limit": -3})["cursor"]
        self.assertEqual((3, 0), (len(single["firstBatch"]), single["id"]))
        # Dropping the collection kills its cursors.
        open_id = raw.msg("app", {"find": "m", "batchSize": 2})["cursor"]["id"]
        self.assertEqual(1.0, raw.msg("app", {"drop": "m"})["ok"])
        self.assertEqual(43, raw.msg("app", {"getMore": open_id, "collection": "m"})["code"])

    def test_op_msg_framing(self):
        raw = self.raw(self.s36)
        ping = raw.msg_body({"ping": 1, "$db": "admin"}, checksum=True)
        flags, doc, body = raw.read_msg(raw.send_msg(ping, checksum=True))
        self.assertEqual((1, 1.0), (flags & 1, doc["ok"]))
        _, doc, _ = raw.read_msg(raw.send_msg(ping, checksum=True, corrupt=True))
        self.assertEqual(0.0, doc["ok"])
        self.assertIn("checksum", doc["errmsg"])
        # moreToCome: no reply; the next request's reply answers that request.
        raw.send_msg(raw.msg_body({"insert": "quiet", "documents": [{"a": 1}], "$db": "app"}, flags=2))
        self.assertEqual(1, raw.msg("app", {"count": "quiet"})["n"])
        cases = [  # body, expected code
            (struct.pack("<I", 0) + b"\x02" + bson.encode({"ping": 1}), 40432),
            (raw.msg_body({"ping": 1}), 40571),
            (struct.pack("<I", 1 << 4) + b"\x00" + bson.encode({"ping": 1, "$db": "admin"}), 40429),
        ]
        for body, code in cases:
            with self.subTest(code=code):
                _, doc, _ = raw.read_msg(raw.send_msg(body))
                self.assertEqual((0.0, code), (doc["ok"], doc["code"]))
        self.assertEqual(1.0, raw.msg("admin", {"ping": 1})["ok"])

    def test_checksum_matches_crc32c(self):
        self.assertEqual(0xE3069283, crc32c(b"123456789"))
        raw = self.raw(self.s36)
        rid = raw.send_msg(raw.msg_body({"ping": 1, "$db": "admin"}, checksum=True), checksum=True)
        head = raw.recv_exact(16)
        length, _, response_to, _ = struct.unpack("<iiii", head)
        rest = raw.recv_exact(length - 16)
        self.assertEqual(rid, response_to)
        self.assertEqual(crc32c(head + rest[:-4]), struct.unpack("<I", rest[-4:])[0])

    def test_malformed_and_oversized_messages_close_the_connection(self):
        bad = [
            struct.pack("<iiii", 48000001, 1, 0, OP_MSG),                 # over maxMessageSizeBytes
            struct.pack("<iiii", 10, 1, 0, OP_QUERY),                     # shorter than a header
            struct.pack("<iiii", 26, 1, 0, OP_QUERY) + struct.pack("<i", 0) + b"a.$cmd",  # no terminator
            struct.pack("<iiii", 36, 1, 0, OP_QUERY) + struct.pack("<i", 0) + b"a.$cmd\x00"
            + struct.pack("<iii", 0, -1, 1000) + b"\x00\x00",             # document length past the end
            struct.pack("<iiii", 20, 1, 0, 9999) + b"\x00" * 4,           # unknown opcode
        ]
        for i, message in enumerate(bad):
            with self.subTest(case=i):
                raw = self.raw(self.s36)
                raw.sock.sendall(message)
                self.assertTrue(raw.is_closed())
        self.assertTrue(self.s36.alive())
        self.assertIn("exceeds maxMessageSizeBytes", self.s36.log())
        self.assertEqual(1.0, self.raw(self.s36).msg("admin", {"ping": 1})["ok"])

    def test_fail_points(self):
        s = servers(self, "3.0", "--seed", self.write_seed())
        raw = RawClient(s.port)
        self.addCleanup(raw.close)

        def fail(data, times=1):
            doc = raw.command("admin", {"configureFailPoint": "failCommand", "mode": {"times": times},
                                        "data": data})
            self.assertEqual(1.0, doc["ok"])

        r = raw.query("app.c", {}, nreturn=5)
        fail({"failCommands": ["getMore"], "errorCode": 43})
        self.assertEqual(1, raw.get_more("app.c", 5, r.cursor_id).flags & 1)
        self.assertEqual(5, len(raw.get_more("app.c", 5, r.cursor_id).docs))
        fail({"failCommands": ["find"], "errorCode": 2, "errmsg": "injected"})
        r = raw.query("app.c", {})
        self.assertEqual((2, "injected"), (r.flags & 2, r.docs[0]["$err"]))
        fail({"failCommands": ["count"], "blockConnection": True, "blockTimeMS": 300})
        t = time.time()
        self.assertEqual(20, raw.command("app", {"count": "c"})["n"])
        self.assertGreaterEqual(time.time() - t, 0.3)
        fail({"failCommands": ["getMore"], "closeConnection": True})
        r = raw.query("app.c", {}, nreturn=5)
        raw.send(OP_GET_MORE, struct.pack("<i", 0) + b"app.c\x00" + struct.pack("<iq", 5, r.cursor_id))
        self.assertIsNone(raw.recv())
        raw = RawClient(s.port)
        self.addCleanup(raw.close)
        fail({"failCommands": ["find"], "truncateReply": True})
        raw.send(OP_QUERY, struct.pack("<i", 0) + b"app.c\x00" + struct.pack("<ii", 0, 0) + bson.encode({}))
        head = raw.recv_exact(16)
        length = struct.unpack("<i", head[:4])[0]
        self.assertIsNone(raw.recv_exact(length - 16))

    def test_pre_encoded_documents_are_served_until_a_write(self):
        s = servers(self, "6.0", "--seed", self.write_seed(), "--pre-encode")
        c = client(self, s.port)["app"]["c"]
        self.assertEqual([{"i": i} for i in range(20)],
                         [{k: v for k, v in d.items() if k != "_id"} for d in c.find(batch_size=7)])
        self.assertEqual(list(range(20)), [d["i"] for d in c.find({}, {"i": 1}).sort("i", 1)])
        c.update_one({"i": 3}, {"$set": {"i": 33}})
        c.insert_one({"i": 20})
        self.assertEqual([0, 1, 2, 33] + list(range(4, 21)), [d["i"] for d in c.find()])

    def write_seed(self):
        d = tempfile.mkdtemp(prefix="mongoserver-seed-")
        self.addCleanup(shutil.rmtree, d, True)
        path = os.path.join(d, "seed.json")
        with open(path, "w") as f:
            json.dump({"app": {"c": [{"i": i} for i in range(20)]}}, f)
        return path

    def test_version_gated_commands(self):
        cases = [  # version, command, runs
            ("4.0", {"eval": "1+1"}, True), ("4.2", {"eval": "1+1"}, False),
            ("4.2", {"hello": 1}, False), ("4.4", {"hello": 1}, True),
            ("6.0", {"getnonce": 1}, True), ("7.0", {"getnonce": 1}, False),
            ("4.0", {"aggregate": "c", "pipeline": []}, False), ("3.4", {"aggregate": "c", "pipeline": []}, True),
            ("6.0", {"drop": "missing"}, False), ("7.0", {"drop": "missing"}, True),
            ("3.0", {"find": "c"}, False), ("3.2", {"find": "c"}, True),
        ]
        started = {}
        for version, command, runs in cases:
            if version not in started:
                started[version] = servers(self, version)
            with self.subTest(version=version, command=next(iter(command))):
                raw = self.raw(started[version])
                modern = tuple(map(int, version.split("."))) >= (3, 6)
                doc = raw.msg("app", command) if modern else raw.command("app", command)
                self.assertEqual(runs, doc["ok"] == 1, doc)
                if not runs and next(iter(command)) in ("eval", "hello", "getnonce", "find"):
                    self.assertEqual(59, doc["code"])

    def test_lying_about_the_version(self):
        s = servers(self, "3.0", "--advertise-wire-version", "17")
        raw = self.raw(s)
        self.assertEqual(17, raw.command("admin", {"isMaster": 1})["maxWireVersion"])
        raw.send_msg(raw.msg_body({"ping": 1, "$db": "admin"}))
        self.assertIsNone(raw.recv())


class HostileTests(unittest.TestCase):
    """--hostile and --scram-iterations: the peer a client must survive."""

    def raw(self, server, timeout=10):
        r = RawClient(server.port, timeout=timeout)
        self.addCleanup(r.close)
        return r

    def test_modes_after_the_handshake(self):
        def handshake_then_ping(mode):
            s = servers(self, "3.0", "--hostile", mode, "--hostile-commands", "after-handshake")
            raw = self.raw(s, timeout=1)
            self.assertEqual(1, raw.command("admin", {"isMaster": 1})["ok"])
            self.assertEqual(1, raw.command("admin", {"buildinfo": 1})["ok"])
            raw.send(OP_QUERY, struct.pack("<i", 0) + b"admin.$cmd\x00" + struct.pack("<ii", 0, -1)
                     + bson.encode({"ping": 1}))
            return s, raw

        _, raw = handshake_then_ping("silent")
        self.assertRaises(socket.timeout, raw.recv_exact, 1)

        _, raw = handshake_then_ping("half-reply")
        length = struct.unpack("<i", raw.recv_exact(4))[0]
        self.assertEqual(max(length // 2, 1) - 4, len(raw.recv_exact(max(length // 2, 1) - 4)))
        self.assertRaises(socket.timeout, raw.recv_exact, 1)

        _, raw = handshake_then_ping("stall-large")
        self.assertEqual(40000000, struct.unpack("<i", raw.recv_exact(4))[0])
        raw.recv_exact(40)
        self.assertRaises(socket.timeout, raw.recv_exact, 40000000 - 44)

        s, raw = handshake_then_ping("random-bytes")
        self.assertEqual(1 << 20, len(raw.recv_exact(1 << 20)))
        raw.close()
        self.assertTrue(s.alive())

    def test_modes_pick_their_commands(self):
        s = servers(self, "3.0", "--hostile", "silent", "--hostile-commands", "find,getMore")
        raw = self.raw(s, timeout=1)
        self.assertEqual(1, raw.command("admin", {"ping": 1})["ok"])
        raw.send(OP_QUERY, struct.pack("<i", 0) + b"db.c\x00" + struct.pack("<ii", 0, 0) + bson.encode({}))
        self.assertRaises(socket.timeout, raw.recv_exact, 1)

        s = servers(self, "3.0", "--hostile", "silent")
        raw = self.raw(s, timeout=1)
        raw.send(OP_QUERY, struct.pack("<i", 0) + b"admin.$cmd\x00" + struct.pack("<ii", 0, -1)
                 + bson.encode({"isMaster": 1}))
        self.assertRaises(socket.timeout, raw.recv_exact, 1)

    def test_announced_scram_iterations(self):
        s = servers(self, "3.0", "--auth", "--user", "db:u:pw", "--scram-iterations", "2147483647")
        raw = self.raw(s)
        nonce = base64.b64encode(os.urandom(24)).decode()
        r1 = raw.command("db", {"saslStart": 1, "mechanism": "SCRAM-SHA-1",
                                "payload": Binary(("n,,n=u,r=" + nonce).encode())})
        self.assertIn(",i=2147483647", bytes(r1["payload"]).decode())


class PerformanceTests(unittest.TestCase):
    def test_hundred_thousand_documents(self):
        s = servers(self, "6.0")
        c = client(self, s.port)
        docs = [{"i": i, "name": "name %d" % i, "v": i * 0.5} for i in range(100000)]
        t = time.time()
        for k in range(0, len(docs), 1000):
            c.app.big.insert_many(docs[k:k + 1000])
        total = 0
        for d in c.app.big.find({}, batch_size=111):
            total += d["i"]
        elapsed = time.time() - t
        self.assertEqual(sum(range(100000)), total)
        # Both sides run pure-Python BSON here; anything quadratic takes minutes.
        self.assertLess(elapsed, 60, "100,000 documents took %.1f s" % elapsed)


if __name__ == "__main__":
    unittest.main()
