"""Writes a seed file of a small shop's orders for the MongoDB test server.

Usage: make_orders.py COUNT > seed.json

The file is MongoDB Extended JSON for the database "shop":

  orders           COUNT orders as a web shop writes them, over 2024 and 2025
  archived_orders  COUNT * 2 / 5 orders of 2023, moved over from the old shop
  returns          COUNT / 20 returns of some of those orders

The sample is the same on every run (fixed random seed, ids derived from the
numbers). It is what real collections look like after a few years:

- nested customer documents (customer.address.city) and arrays of line items;
- dates written in several forms: order dates are mostly real dates; after
  the first weeks some are texts "2024-03-05 10:20:00" or "2024-03-05"
  written by an import and a few are ISO texts "2024-03-05T10:20:00Z" from
  the mobile app; the warehouse writes
  return dates as "13.12.2024 10:20:00";
- numbers as strings ("12.50"): some amounts and refunds, every archived
  amount;
- missing keys (status, customer email, reason, the items of a few orders)
  and extra keys (coupon, giftWrap, notes, inspectedBy); the first document
  of each collection has every usual key, since it names the columns;
- a few deliberately bad values that no target column can take: an amount
  "twelve", a date "2024-02-30 09:15:00", a refund "paid in store" (and a
  refund "N/A", which is read as a missing value).
"""
import datetime
import random
import sys

from bson import ObjectId, json_util

count = int(sys.argv[1]) if len(sys.argv) > 1 else 3000
rng = random.Random(42)

FIRST = ["Anna", "Jonas", "Marta", "Luca", "Sofia", "Mateus", "Ines", "Piotr", "Elif", "Noah",
         "Léa", "Jörg", "Aino", "Tomás", "Zofia", "Oskar", "Maeve", "Ruairí", "Björn", "Chiara"]
LAST = ["Kowalska", "Berger", "Silva", "Rossi", "Tamm", "Murphy", "Nowak", "Dubois", "Andersson",
        "Keller", "Ó Briain", "Müller", "Virtanen", "García", "Horvat"]
PLACES = [("Lyon", "FR"), ("Porto", "PT"), ("Graz", "AT"), ("Tartu", "EE"), ("Cork", "IE"),
          ("Gdańsk", "PL"), ("Malmö", "SE"), ("Zürich", "CH"), ("Köln", "DE"), ("Leipzig", "DE")]
STREETS = ["Hauptstraße", "Rue de la Paix", "Main Street", "Rua Augusta", "ul. Długa", "Storgatan"]
PRODUCTS = [("SKU-%03d" % n, name, price) for n, (name, price) in enumerate([
    ("Tea towel", 6.90), ("Espresso cups (2)", 18.50), ("Linen apron", 29.00), ("Bread knife", 34.95),
    ("Cast-iron pan", 64.00), ("Oak board", 42.50), ("Salt cellar", 12.50), ("Teapot", 39.90),
    ("Wool blanket", 89.00), ("Candle set", 15.75), ("Storage jar", 9.95), ("Coffee grinder", 119.00),
], start=1)]
STATUSES = ["new", "paid", "paid", "shipped", "shipped", "shipped", "delivered", "cancelled"]
REASONS = ["damaged", "wrong size", "not as described", "arrived late", "changed my mind"]


def object_id(collection_no, number):
    """An ObjectId that is the same on every run: a fixed time, the collection and the number."""
    return ObjectId(b"\x65\x80\x00\x00" + bytes([collection_no]) + number.to_bytes(7, "big"))


def customer(number, legacy=False):
    first, last = rng.choice(FIRST), rng.choice(LAST)
    city, country = rng.choice(PLACES)
    if legacy:  # the old shop kept a flat customer record
        return {"name": f"{first} {last}", "city": city}
    doc = {"name": f"{first} {last}", "customerNo": 1000 + number % 997}
    if rng.random() < 0.9:
        doc["email"] = f"{first[0].lower()}.{number % 997}@example.org"
    doc["address"] = {"street": f"{rng.choice(STREETS)} {rng.randint(1, 120)}", "city": city, "country": country}
    if rng.random() < 0.05:
        doc["address"]["zip"] = f"{rng.randint(1000, 99999)}"
    return doc


def line_items():
    items = []
    for _ in range(rng.randint(1, 4)):
        sku, name, price = rng.choice(PRODUCTS)
        items.append({"sku": sku, "name": name, "qty": rng.randint(1, 3), "price": price})
    return items


def total(items):
    return round(sum(item["qty"] * item["price"] for item in items), 2)


def created_value(when):
    """Mostly a real date; now and then a text as the import or the app wrote it."""
    draw = rng.random()
    if draw < 0.05:
        return when.strftime("%Y-%m-%d %H:%M:%S")
    if draw < 0.08:
        return when.strftime("%Y-%m-%d")
    if draw < 0.0825:
        return when.strftime("%Y-%m-%dT%H:%M:%SZ")
    return when


# Values planted in given documents (collection, number): (key, value). All
# but the last can only end in the bad-row file, whatever the session says.
BAD_VALUES = {
    ("orders", max(1, count * 7 // 25)): ("amount", "twelve"),
    ("orders", max(1, count * 3 // 5)): ("created", "2024-02-30 09:15:00"),
}
BAD_VALUES[("returns", max(1, count // 20 // 3))] = ("refund", "paid in store")
# Not bad: "N/A" is one of the spellings of a missing value.
BAD_VALUES[("returns", max(1, count // 20 * 2 // 3))] = ("refund", "N/A")

orders = []
# The import and the app came after the first weeks: the oldest orders all
# have real dates (and so do the first ten, which sessions sample).
regular = max(10, count // 50)
start = datetime.datetime(2024, 1, 2, 8, 0, 0)
step = datetime.timedelta(days=728) / max(count, 1)
for i in range(1, count + 1):
    when = (start + step * i + datetime.timedelta(minutes=rng.randint(0, 600))).replace(microsecond=0)
    items = line_items()
    amount = total(items)
    doc = {
        "_id": object_id(1, i),
        "orderNo": i,
        "customer": customer(i),
        "amount": f"{amount:.2f}" if rng.random() < 0.06 else amount,
        "currency": "EUR",
        "created": when if i <= regular else created_value(when),
        "items": items,
    }
    if i == 1 or rng.random() < 0.97:
        doc["status"] = rng.choice(STATUSES)
    if i > 1 and rng.random() < 0.01:
        del doc["items"]
    if rng.random() < 0.05:
        doc["coupon"] = rng.choice(["SPRING10", "WELCOME5", "XMAS24"])
    if rng.random() < 0.03:
        doc["giftWrap"] = True
    if rng.random() < 0.02:
        doc["notes"] = rng.choice(["Leave at the door", "Ring twice; the bell is broken", "Gift - no invoice"])
    orders.append(doc)

archived = []
start = datetime.datetime(2023, 1, 2, 8, 0, 0)
archived_count = count * 2 // 5
step = datetime.timedelta(days=360) / max(archived_count, 1)
for i in range(1, archived_count + 1):
    when = (start + step * i).replace(microsecond=0)
    items = line_items()
    doc = {
        "_id": object_id(2, i),
        "orderNo": 100000 + i,
        "legacyId": f"WS-{i:06d}",
        "customer": customer(i, legacy=True),
        "amount": f"{total(items):.2f}",
        "created": when,
        "items": items,
        "status": "closed",
    }
    archived.append(doc)

returns = []
for i in range(1, count // 20 + 1):
    order = orders[rng.randrange(len(orders))]
    items = order.get("items") or line_items()
    back = [dict(sku=item["sku"], qty=1) for item in items[:rng.randint(1, len(items))]]
    when = datetime.datetime(2024, 1, 10) + datetime.timedelta(days=rng.randint(0, 715), minutes=rng.randint(0, 1439))
    refund = round(sum(item["price"] for item in items[:len(back)]), 2)
    doc = {
        "_id": object_id(3, i),
        "returnNo": i,
        "orderNo": order["orderNo"],
        "returnedAt": when.strftime("%d.%m.%Y %H:%M:%S"),
        "refund": f"{refund:.2f}" if rng.random() < 0.5 else refund,
        "items": back,
    }
    if i == 1 or rng.random() < 0.9:
        doc["reason"] = rng.choice(REASONS)
    if rng.random() < 0.2:
        doc["inspectedBy"] = rng.choice(["warehouse", "Ines", "Jonas"])
    returns.append(doc)

collections = {"orders": orders, "archived_orders": archived, "returns": returns}
for (name, number), (key, value) in BAD_VALUES.items():
    docs = collections[name]
    if docs:
        docs[min(number, len(docs)) - 1][key] = value

sys.stdout.write(json_util.dumps({"shop": collections}))
