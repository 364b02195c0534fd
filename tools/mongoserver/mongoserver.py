#!/usr/bin/python3
"""MongoDB-compatible test server.

Speaks the legacy opcodes (OP_QUERY, OP_GET_MORE, OP_KILL_CURSORS, OP_REPLY) and
OP_MSG, authenticates with MONGODB-CR, SCRAM-SHA-1 and SCRAM-SHA-256, and emulates
the protocol surface of a chosen server version. Data lives in memory (mongomock).
See README.md beside this file.
"""

import os
import sys


def _reexec_with_system_python():
    # pymongo's bson and mongomock come from Debian packages, which only the
    # system interpreter sees; another python3 first on PATH cannot load them.
    system = "/usr/bin/python3"
    if os.path.realpath(sys.executable) != os.path.realpath(system) and os.path.exists(system) \
            and not os.environ.get("MONGOSERVER_REEXEC"):
        os.environ["MONGOSERVER_REEXEC"] = "1"
        os.execv(system, [system] + sys.orig_argv[1:])
    raise


try:
    import bson
    import mongomock
    del bson, mongomock
except ImportError:
    _reexec_with_system_python()

import argparse
import itertools
import logging
import signal
import socket
import socketserver
import ssl
import struct
import threading
import time

from bson import json_util
from bson.binary import UuidRepresentation

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import engine as eng  # noqa: E402
import wire  # noqa: E402

log = logging.getLogger("mongoserver")

HANDSHAKE_COMMANDS = {"hello", "isMaster", "ismaster", "buildinfo", "buildInfo"}
HOSTILE_MODES = ("silent", "half-reply", "stall-large", "random-bytes")
# What a stall-large reply announces: large, yet below maxMessageSizeBytes, so
# that a client starts waiting for it.
STALL_ANNOUNCED_BYTES = 40000000

_request_ids = itertools.count(1)
_request_lock = threading.Lock()
_conn_ids = itertools.count(1)


def next_request_id():
    with _request_lock:
        return next(_request_ids) & 0x7FFFFFFF


class Connection:
    """One client: reads messages, answers them, and closes on anything unframeable."""

    def __init__(self, server, sock, peer):
        self.server = server
        self.engine = server.engine
        self.sock = sock
        self.peer = peer
        self.session = eng.Session(next(_conn_ids), peer)
        self.verbose = server.verbose
        # --hostile: the behaviour for the message being answered, and
        # whether the connection has gone quiet for good.
        self.hostile = None
        self.muted = False

    def recv_exact(self, n):
        buf = bytearray(n)
        view = memoryview(buf)
        got = 0
        while got < n:
            k = self.sock.recv_into(view[got:], n - got)
            if k == 0:
                return None if got == 0 else b""
            got += k
        return bytes(buf)

    def send(self, data):
        if self.muted:
            return
        mode = self.hostile
        if mode is None:
            self.sock.sendall(data)
            return
        cid = self.session.conn_id
        if mode == "silent":
            log.info("conn%d: hostile: leaving a reply unsent", cid)
        elif mode == "half-reply":
            log.info("conn%d: hostile: sending %d of %d reply bytes, then nothing", cid,
                     max(len(data) // 2, 1), len(data))
            self.sock.sendall(data[:max(len(data) // 2, 1)])
            self.muted = True
        elif mode == "stall-large":
            log.info("conn%d: hostile: announcing a %d-byte reply, then nothing", cid,
                     STALL_ANNOUNCED_BYTES)
            self.sock.sendall(struct.pack("<i", STALL_ANNOUNCED_BYTES) + data[4:])
            self.muted = True
        elif mode == "random-bytes":
            log.info("conn%d: hostile: sending random bytes instead of a reply", cid)
            sent = 0
            while sent < self.server.random_byte_limit:
                self.sock.sendall(os.urandom(65536))
                sent += 65536
            raise eng.CloseConnection("hostile random-bytes: %d bytes sent" % sent)

    def serve(self):
        cid = self.session.conn_id
        while True:
            header = self.recv_exact(16)
            if header is None:
                log.info("conn%d closed by client", cid)
                return
            if len(header) < 16:
                log.warning("conn%d: connection lost inside a message header", cid)
                return
            length, request_id, _, opcode = wire.HEADER.unpack(header)
            if length < 16:
                log.error("conn%d: malformed message: messageLength %d is less than the "
                          "16-byte header; closing connection", cid, length)
                return
            if length > wire.MAX_MESSAGE_SIZE:
                log.error("conn%d: message of %d bytes exceeds maxMessageSizeBytes %d; closing "
                          "connection", cid, length, wire.MAX_MESSAGE_SIZE)
                return
            body = self.recv_exact(length - 16) if length > 16 else b""
            if body is None or len(body) < length - 16:
                log.warning("conn%d: connection lost inside a %d-byte message", cid, length)
                return
            if self.verbose:
                log.debug("conn%d <- %s id=%d len=%d", cid, wire.OPCODE_NAMES.get(opcode, opcode),
                          request_id, length)
            self.hostile = self.server.hostile_for(message_command(opcode, header, body))
            try:
                if not self.dispatch(opcode, request_id, header, body):
                    return
            except wire.ProtocolError as e:
                log.error("conn%d: malformed %s: %s; closing connection", cid,
                          wire.OPCODE_NAMES.get(opcode, opcode), e)
                return
            except eng.CloseConnection as e:
                log.info("conn%d: closing connection: %s", cid, e)
                return

    # Each handler returns False to close the connection.
    def dispatch(self, opcode, request_id, header, body):
        if opcode == wire.OP_QUERY:
            return self.op_query(request_id, body)
        if opcode == wire.OP_MSG:
            return self.op_msg(request_id, header, body)
        if opcode == wire.OP_GET_MORE:
            return self.op_get_more(request_id, body)
        if opcode == wire.OP_KILL_CURSORS:
            return self.op_kill_cursors(body)
        if opcode in (wire.OP_INSERT, wire.OP_UPDATE, wire.OP_DELETE):
            return self.op_legacy_write(opcode, body)
        log.error("conn%d: unsupported opcode %s; closing connection", self.session.conn_id,
                  wire.OPCODE_NAMES.get(opcode, opcode))
        return False

    def reply(self, request_id, flags, docs, cursor_id=0, starting_from=0, fault=None):
        msg = wire.build_reply(next_request_id(), request_id, flags, cursor_id, starting_from, docs)
        return self.send_reply(msg, fault)

    def send_reply(self, msg, fault):
        if fault and fault.get("truncateReply"):
            self.send(msg[:max(len(msg) // 2, 17)])
            raise eng.CloseConnection("failCommand truncateReply")
        self.send(msg)
        return True

    def fault(self, command):
        """Applies the failCommand fail point: may sleep, drop the connection, or return its data."""
        data = self.engine.fail_point(command)
        if data is None:
            return None
        if data.get("blockConnection"):
            time.sleep(float(data.get("blockTimeMS", 0)) / 1000.0)
        if data.get("closeConnection"):
            raise eng.CloseConnection("failCommand closeConnection for %s" % command)
        return data

    @staticmethod
    def fault_error(data):
        code = data.get("errorCode")
        if code is None:
            return None
        return data.get("errmsg", "Failing command via 'failCommand' failpoint"), int(code)

    def op_query(self, request_id, body):
        q = wire.parse_op_query(body)
        engine = self.engine
        db, _, coll = q.ns.partition(".")
        if coll == "$cmd":
            cmd = q.query
            first = next(iter(cmd), "")
            if first in ("$query", "query") and isinstance(cmd[first], dict):
                cmd = cmd[first]
            name = next(iter(cmd), "")
            if not engine.version.legacy_opcodes and name not in eng.OP_QUERY_COMMANDS:
                log.info("conn%d: refused OP_QUERY command %r", self.session.conn_id, name)
                doc = engine.error_doc(eng.UNSUPPORTED_OP_QUERY % name, 352)
                return self.reply(request_id, 0, [wire.encode(doc)])
            fault = self.fault(name)
            err = fault and self.fault_error(fault)
            if err:
                out = wire.encode(engine.error_doc(*err))
            else:
                out = engine.run_command(self.session, db, cmd)
            return self.reply(request_id, wire.REPLY_AWAIT_CAPABLE, [out], fault=fault)
        if not engine.version.legacy_opcodes:
            log.info("conn%d: refused OP_QUERY find on %s", self.session.conn_id, q.ns)
            doc = engine.query_failure_doc(eng.UNSUPPORTED_OP_QUERY % "find", 352)
            return self.reply(request_id, wire.REPLY_QUERY_FAILURE, [wire.encode(doc)])
        fault = self.fault("find")
        err = fault and self.fault_error(fault)
        if err:
            return self.reply(request_id, wire.REPLY_QUERY_FAILURE,
                              [wire.encode(engine.query_failure_doc(*err))], fault=fault)
        flags, cursor_id, start, docs = engine.legacy_query(self.session, q)
        return self.reply(request_id, flags, docs, cursor_id, start, fault=fault)

    def op_get_more(self, request_id, body):
        ns, nreturn, cursor_id = wire.parse_op_get_more(body)
        engine = self.engine
        if not engine.version.legacy_opcodes:
            log.warning("conn%d: OP_GET_MORE is not supported by MongoDB %s", self.session.conn_id,
                        engine.version.text)
            doc = engine.query_failure_doc(
                "OP_GET_MORE is no longer supported. The client driver may require an upgrade. "
                "For more details see https://dochub.mongodb.org/core/legacy-opcode-removal", 5739101)
            return self.reply(request_id, wire.REPLY_QUERY_FAILURE, [wire.encode(doc)])
        fault = self.fault("getMore")
        err = fault and self.fault_error(fault)
        if err:
            if err[1] == 43:
                return self.reply(request_id, wire.REPLY_CURSOR_NOT_FOUND, [], fault=fault)
            return self.reply(request_id, wire.REPLY_QUERY_FAILURE,
                              [wire.encode(engine.query_failure_doc(*err))], fault=fault)
        flags, cursor_id, start, docs = engine.legacy_get_more(self.session, ns, nreturn, cursor_id)
        return self.reply(request_id, flags, docs, cursor_id, start, fault=fault)

    def op_kill_cursors(self, body):
        ids = wire.parse_op_kill_cursors(body)
        if not self.engine.version.legacy_opcodes:
            log.warning("conn%d: ignored OP_KILL_CURSORS, not supported by MongoDB %s",
                        self.session.conn_id, self.engine.version.text)
            return True
        self.fault("killCursors")
        self.engine.legacy_kill_cursors(ids)
        return True

    def op_legacy_write(self, opcode, body):
        engine = self.engine
        if not engine.version.legacy_opcodes:
            log.warning("conn%d: ignored %s, not supported by MongoDB %s", self.session.conn_id,
                        wire.OPCODE_NAMES[opcode], engine.version.text)
            return True
        if opcode == wire.OP_INSERT:
            flags, ns, docs = wire.parse_op_insert(body)
            engine.legacy_write(self.session, "insert", ns, docs, flags)
        elif opcode == wire.OP_UPDATE:
            ns, flags, selector, update = wire.parse_op_update(body)
            engine.legacy_write(self.session, "update", ns, flags, selector, update)
        else:
            ns, flags, selector = wire.parse_op_delete(body)
            engine.legacy_write(self.session, "delete", ns, flags, selector)
        return True

    def op_msg(self, request_id, header, body):
        engine = self.engine
        if not engine.version.op_msg:
            log.error("conn%d: OP_MSG is not understood by MongoDB %s; closing connection",
                      self.session.conn_id, engine.version.text)
            return False
        flags = struct.unpack_from("<I", body, 0)[0] if len(body) >= 4 else 0
        checksum = bool(flags & wire.MSG_CHECKSUM_PRESENT)
        try:
            flags, cmd = wire.parse_op_msg(header, body)
        except wire.OpMsgError as e:
            log.warning("conn%d: bad OP_MSG: %s", self.session.conn_id, e.errmsg)
            if flags & wire.MSG_MORE_TO_COME:
                return True
            out = wire.encode(engine.error_doc(e.errmsg, e.code))
            self.send(wire.build_msg(next_request_id(), request_id, out, checksum))
            return True
        db = cmd.pop("$db", None)
        fault = None
        if not isinstance(db, str):
            out = wire.encode(engine.error_doc("OP_MSG requests require a $db argument", 40571))
        else:
            name = next(iter(cmd), "")
            fault = self.fault(name)
            err = fault and self.fault_error(fault)
            if err:
                out = wire.encode(engine.error_doc(*err))
            else:
                out = engine.run_command(self.session, db, cmd)
        if flags & wire.MSG_MORE_TO_COME:
            return True
        return self.send_reply(wire.build_msg(next_request_id(), request_id, out, checksum), fault)


def message_command(opcode, header, body):
    """The command a message runs, named as failCommand names them; None when unknown."""
    try:
        if opcode == wire.OP_QUERY:
            q = wire.parse_op_query(body)
            if not q.ns.endswith(".$cmd"):
                return "find"
            cmd = q.query
            first = next(iter(cmd), "")
            if first in ("$query", "query") and isinstance(cmd[first], dict):
                cmd = cmd[first]
            return next(iter(cmd), "")
        if opcode == wire.OP_MSG:
            return next(iter(wire.parse_op_msg(header, body)[1]), "")
    except (wire.ProtocolError, wire.OpMsgError, ValueError):
        return None
    return {wire.OP_GET_MORE: "getMore", wire.OP_KILL_CURSORS: "killCursors"}.get(opcode)


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        server = self.server
        sock = self.request
        peer = self.client_address
        try:
            sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        except OSError:
            pass
        if server.tls_context is not None:
            try:
                sock = server.tls_context.wrap_socket(sock, server_side=True)
            except (ssl.SSLError, OSError) as e:
                log.info("TLS handshake with %s:%d failed: %s", peer[0], peer[1], e)
                return
        conn = Connection(server, sock, peer)
        with server.engine.lock:
            server.engine.connections += 1
            server.engine.total_connections += 1
        log.info("conn%d accepted from %s:%d", conn.session.conn_id, peer[0], peer[1])
        try:
            conn.serve()
        except (ConnectionError, ssl.SSLError, socket.timeout, OSError) as e:
            log.info("conn%d: connection error: %s", conn.session.conn_id, e)
        except Exception:
            log.exception("conn%d: internal error; closing connection", conn.session.conn_id)
        finally:
            with server.engine.lock:
                server.engine.connections -= 1
            if sock is not self.request:
                try:
                    sock.close()
                except OSError:
                    pass


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 64

    def __init__(self, address, engine, tls_context=None, verbose=False, hostile=None,
                 hostile_commands="*", random_byte_limit=1 << 30):
        self.engine = engine
        self.tls_context = tls_context
        self.verbose = verbose
        self.hostile = hostile
        self.hostile_commands = hostile_commands
        self.random_byte_limit = random_byte_limit
        super().__init__(address, Handler)

    def hostile_for(self, command):
        """The --hostile behaviour for a message running command, or None."""
        if self.hostile is None:
            return None
        which = self.hostile_commands
        if which == "*":
            return self.hostile
        if which == "after-handshake":
            return None if command in HANDSHAKE_COMMANDS else self.hostile
        return self.hostile if command in which.split(",") else None

    def handle_error(self, request, client_address):
        log.exception("unhandled error for %s", client_address)


def load_seed(engine, path):
    with open(path, encoding="utf-8") as f:
        data = json_util.loads(f.read(), json_options=json_util.JSONOptions(
            document_class=dict, tz_aware=False, uuid_representation=UuidRepresentation.UNSPECIFIED))
    if not isinstance(data, dict):
        raise ValueError("seed file must hold {\"db\": {\"collection\": [documents]}}")
    session = eng.Session(0, ("seed", 0))
    session.trusted = True  # seeding happens before any client and needs no logon
    total = 0
    for db, colls in data.items():
        for coll, docs in colls.items():
            if not docs:
                engine.run_command(session, db, {"create": coll})
                continue
            for i in range(0, len(docs), engine.version.max_write_batch):
                reply = wire.decode(engine.run_command(
                    session, db, {"insert": coll, "documents": docs[i:i + engine.version.max_write_batch]}))
                if reply.get("ok") != 1 or reply.get("writeErrors"):
                    raise ValueError("seeding %s.%s failed: %s" % (db, coll, reply))
            total += len(docs)
    log.info("seeded %d documents from %s", total, path)


def parse_args(argv):
    p = argparse.ArgumentParser(description="MongoDB-compatible test server (in memory).")
    p.add_argument("--host", default="127.0.0.1")
    p.add_argument("--port", type=int, default=0, help="0 picks a free port")
    p.add_argument("--port-file", help="write the listening port here once ready")
    p.add_argument("--version", default="3.0", help="emulated server version, e.g. 3.0, 4.4, 6.0, 8.0")
    p.add_argument("--auth", action="store_true", help="require authentication")
    p.add_argument("--user", action="append", default=[], metavar="DB:NAME:PASSWORD",
                   help="create a user (repeatable); the password may contain ':'")
    p.add_argument("--auth-mechanisms", metavar="LIST",
                   help="comma-separated mechanisms the server accepts (default: all the version has)")
    p.add_argument("--tls-cert", help="PEM server certificate (serves TLS with --tls-key)")
    p.add_argument("--tls-key", help="PEM private key of --tls-cert")
    p.add_argument("--seed", action="append", default=[], metavar="FILE.json",
                   help='Extended JSON {"db": {"coll": [docs]}} loaded at start (repeatable)')
    p.add_argument("--fail-command", metavar="JSON",
                   help="failCommand fail point data to start with, e.g. "
                        "'{\"failCommands\": [\"getMore\"], \"closeConnection\": true}'")
    p.add_argument("--invalid-utf8", metavar="TEXT",
                   help="send every occurrence of TEXT in a document as as many 0xFF bytes: "
                        "strings that are not UTF-8, for readers that must survive them")
    p.add_argument("--advertise-wire-version", type=int, metavar="N",
                   help="claim maxWireVersion N in the handshake while behaving as --version "
                        "(a server that lies about itself)")
    p.add_argument("--hostile", choices=HOSTILE_MODES,
                   help="misbehave when answering: silent (never answer), half-reply (half the reply, "
                        "then nothing), stall-large (announce a 40 MB reply, send part of it, then "
                        "nothing), random-bytes (a stream of random bytes instead of the reply); the "
                        "connection stays open")
    p.add_argument("--hostile-commands", default="*", metavar="LIST",
                   help="which messages --hostile answers: '*' every one (default), 'after-handshake' "
                        "all but hello/isMaster/buildInfo, or command names separated by commas "
                        "(legacy opcodes count as find, getMore, killCursors)")
    p.add_argument("--scram-iterations", type=int, metavar="N",
                   help="announce N iterations in SCRAM server-first messages whatever the user's "
                        "credentials say (a client that goes along cannot log on)")
    p.add_argument("--pre-encode", action="store_true",
                   help="encode the seeded documents once and serve those bytes until a write "
                        "(benchmarks: keeps the server from being the bottleneck)")
    p.add_argument("--log", help="log file (default: standard error)")
    p.add_argument("--verbose", action="store_true", help="log every message")
    args = p.parse_args(argv)
    if bool(args.tls_cert) != bool(args.tls_key):
        p.error("--tls-cert and --tls-key go together")
    return args


def main(argv=None):
    args = parse_args(argv if argv is not None else sys.argv[1:])
    handlers = [logging.FileHandler(args.log)] if args.log else [logging.StreamHandler(sys.stderr)]
    logging.basicConfig(level=logging.DEBUG if args.verbose else logging.INFO, handlers=handlers,
                        format="%(asctime)s %(levelname)s %(message)s")
    version = eng.Version(args.version)
    mechanisms = None
    if args.auth_mechanisms:
        mechanisms = [m.strip() for m in args.auth_mechanisms.split(",") if m.strip()]
        unknown = set(mechanisms) - set(version.mechanisms())
        if unknown:
            sys.exit("mongoserver: MongoDB %s has no mechanism %s" % (version.text, ", ".join(sorted(unknown))))
    engine = eng.Engine(version, auth=args.auth, mechanisms=mechanisms,
                        advertised_wire_version=args.advertise_wire_version,
                        scram_iterations=args.scram_iterations)
    for user_arg in args.user:
        parts = user_arg.split(":", 2)
        if len(parts) != 3 or not parts[0] or not parts[1]:
            sys.exit("mongoserver: --user wants DB:NAME:PASSWORD, got %r" % user_arg)
        try:
            engine.add_user(parts[0], parts[1], parts[2])
        except eng.CommandError as e:
            sys.exit("mongoserver: cannot create user %s@%s: %s" % (parts[1], parts[0], e.errmsg))
    for path in args.seed:
        load_seed(engine, path)
    if args.pre_encode:
        log.info("pre-encoded %d documents", engine.pre_encode())
    if args.invalid_utf8:
        wire.INVALID_UTF8_MARKER = args.invalid_utf8.encode("utf-8")
    if args.fail_command:
        engine.failpoints["failCommand"] = eng.FailPoint("alwaysOn", json_util.loads(args.fail_command))

    tls_context = None
    if args.tls_cert:
        tls_context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        tls_context.load_cert_chain(args.tls_cert, args.tls_key)

    server = Server((args.host, args.port), engine, tls_context, args.verbose, args.hostile,
                    args.hostile_commands)
    port = server.server_address[1]
    log.info("MongoDB %s (maxWireVersion %d) listening on %s:%d%s%s", version.text, version.max_wire,
             args.host, port, " with TLS" if tls_context else "", ", auth required" if args.auth else "")
    if args.port_file:
        tmp = args.port_file + ".tmp"
        with open(tmp, "w") as f:
            f.write("%d\n" % port)
        os.replace(tmp, args.port_file)
    print(port, flush=True)

    def stop(signum, frame):
        raise SystemExit(0)

    signal.signal(signal.SIGTERM, stop)
    try:
        server.serve_forever(poll_interval=0.2)
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
        if args.port_file:
            try:
                os.remove(args.port_file)
            except OSError:
                pass
        log.info("stopped")


if __name__ == "__main__":
    main()
