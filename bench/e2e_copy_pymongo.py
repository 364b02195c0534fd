"""The plain-Python side of the end-to-end copy benchmark.

Usage:
  e2e_copy_pymongo.py copy --port PORT --table TABLE [--method M]  # collection -> PostgreSQL table
  e2e_copy_pymongo.py read --port PORT                             # only reads the collection

"copy" does what a short hand-written script would: iterate a pymongo cursor
over the whole collection, turn each document into a row the way the command
line does (embedded documents and arrays of documents as compact JSON text,
dates as timestamps, numbers and strings as they are, a missing field as
NULL), and write the rows with psycopg2's executemany, committing every 1000
rows and at the end. --method says how each page of 1000 rows goes in:
"executemany" (psycopg2's executemany, one INSERT per row), "values"
(psycopg2.extras.execute_values with pages of 1000 rows: what a careful
programmer writes) or "copy" (COPY FROM STDIN per page: the PostgreSQL
side's limit). The PostgreSQL connection comes from QM_PG_HOST,
QM_PG_PORT, QM_PG_USER, QM_PG_PASSWORD and QM_PG_DATABASE.

"read" iterates the same cursor and throws the documents away: the time the
server and the driver need on their own.

Both print the number of documents or rows handled on the last line.
"""
import argparse
import datetime
import json
import os
import sys

import pymongo
from bson import ObjectId

# Document field -> table column, in table order.
COLUMNS = [
    ("orderNo", "order_no"),
    ("customer", "customer"),
    ("amount", "amount"),
    ("created", "created"),
    ("items", "items"),
    ("status", "status"),
]


def json_default(value):
    if isinstance(value, datetime.datetime):
        return value.isoformat(timespec="milliseconds")
    if isinstance(value, ObjectId):
        return str(value)
    raise TypeError("no JSON text for %r" % type(value))


def column_value(value):
    if isinstance(value, dict):
        return json.dumps(value, separators=(",", ":"), ensure_ascii=False, default=json_default)
    if isinstance(value, list):
        if any(isinstance(v, dict) for v in value):
            return json.dumps(value, separators=(",", ":"), ensure_ascii=False, default=json_default)
        return ",".join(str(v) for v in value)
    if isinstance(value, ObjectId):
        return str(value)
    return value  # int, float, str, bool, datetime and None go to psycopg2 as they are


def copy_field(value):
    if value is None:
        return "\\N"
    if isinstance(value, datetime.datetime):
        value = value.isoformat(sep=" ")
    text = str(value)
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")


def copy_text(rows):
    import io
    return io.StringIO("".join("\t".join(copy_field(v) for v in row) + "\n" for row in rows))


def source(args):
    client = pymongo.MongoClient(args.host, args.port, serverSelectionTimeoutMS=10000)
    return client, client[args.db][args.collection].find({})


def read(args):
    client, cursor = source(args)
    n = 0
    for _ in cursor:
        n += 1
    client.close()
    print(n)


def copy(args):
    import psycopg2

    env = os.environ
    pg = psycopg2.connect(host=env["QM_PG_HOST"], port=env["QM_PG_PORT"], user=env["QM_PG_USER"],
                          password=env["QM_PG_PASSWORD"], dbname=env["QM_PG_DATABASE"])
    columns = ", ".join(c for _, c in COLUMNS)
    sql = "insert into %s (%s) values (%s)" % (args.table, columns, ", ".join(["%s"] * len(COLUMNS)))

    def write(out, rows):
        if args.method == "executemany":
            out.executemany(sql, rows)
        elif args.method == "values":
            import psycopg2.extras
            psycopg2.extras.execute_values(out, "insert into %s (%s) values %%s" % (args.table, columns), rows,
                                           page_size=1000)
        else:
            out.copy_expert("copy %s (%s) from stdin" % (args.table, columns), copy_text(rows))

    client, cursor = source(args)
    n = 0
    rows = []
    with pg.cursor() as out:
        for doc in cursor:
            rows.append(tuple(column_value(doc.get(field)) for field, _ in COLUMNS))
            if len(rows) == args.commit_every:
                write(out, rows)
                pg.commit()
                n += len(rows)
                rows = []
        if rows:
            write(out, rows)
            n += len(rows)
        pg.commit()
    pg.close()
    client.close()
    print(n)


def main(argv):
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("mode", choices=["copy", "read"])
    p.add_argument("--host", default="127.0.0.1")
    p.add_argument("--port", type=int, required=True)
    p.add_argument("--db", default="shop")
    p.add_argument("--collection", default="orders")
    p.add_argument("--table", help="destination table (copy)")
    p.add_argument("--commit-every", type=int, default=1000)
    p.add_argument("--method", choices=["executemany", "values", "copy"], default="executemany")
    args = p.parse_args(argv)
    if args.mode == "copy":
        if not args.table:
            p.error("copy needs --table")
        copy(args)
    else:
        read(args)


if __name__ == "__main__":
    main(sys.argv[1:])
