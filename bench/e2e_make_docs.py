"""Writes the seed file of generated orders for the end-to-end copy benchmark.

Usage: e2e_make_docs.py COUNT > seed.json

The orders have the shape of the demo's orders (tools/demo/make_orders.py):
an integer order number, an embedded customer document, a floating-point
amount, a date, an array of item documents and a status string. The file is
MongoDB Extended JSON, {"shop": {"orders": [...]}}, for the test server's
--seed. It is written with the standard json module (dates as {"$date": ISO
text}, no _id: the server gives every document an ObjectId as it inserts
it), which takes seconds where bson.json_util takes a minute for 200,000
documents.

The server takes its seed before it opens its port, which is far quicker
than inserting the same documents over the wire afterwards.
"""
import datetime
import json
import random
import sys

CITIES = ["Lyon", "Porto", "Graz", "Tartu", "Cork", "Gdańsk", "Malmö", "Zürich"]
STATUSES = ["new", "paid", "shipped", "returned"]
START = datetime.datetime(2024, 1, 1, 8, 0, 0)


def orders(count, rng):
    for i in range(1, count + 1):
        created = START + datetime.timedelta(minutes=17 * i)
        yield {
            "orderNo": i,
            "customer": {"name": f"Customer {i % 997}", "city": rng.choice(CITIES)},
            "amount": round(rng.uniform(5, 900), 2),
            "created": {"$date": created.strftime("%Y-%m-%dT%H:%M:%SZ")},
            "items": [{"sku": f"SKU-{rng.randint(1, 300)}", "qty": rng.randint(1, 5)}
                      for _ in range(rng.randint(1, 3))],
            "status": rng.choice(STATUSES),
        }


def main(argv):
    if len(argv) != 1 or not argv[0].isdigit():
        sys.exit("usage: e2e_make_docs.py COUNT > seed.json")
    out = sys.stdout
    out.write('{"shop": {"orders": [\n')
    for n, doc in enumerate(orders(int(argv[0]), random.Random(42))):
        if n:
            out.write(",\n")
        out.write(json.dumps(doc, separators=(",", ":")))
    out.write("\n]}}\n")


if __name__ == "__main__":
    main(sys.argv[1:])
