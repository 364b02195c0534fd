"""Writes a seed file of sample orders for the MongoDB test server.

Usage: make_orders.py COUNT > seed.json
The file is MongoDB Extended JSON: {"shop": {"orders": [...]}}.
"""
import datetime
import random
import sys

from bson import ObjectId, json_util

count = int(sys.argv[1]) if len(sys.argv) > 1 else 20000
rng = random.Random(42)
cities = ["Lyon", "Porto", "Graz", "Tartu", "Cork", "Gdańsk", "Malmö", "Zürich"]
statuses = ["new", "paid", "shipped", "returned"]
start = datetime.datetime(2024, 1, 1, 8, 0, 0)
orders = []
for i in range(1, count + 1):
    orders.append({
        "_id": ObjectId(),
        "orderNo": i,
        "customer": {"name": f"Customer {i % 997}", "city": rng.choice(cities)},
        "amount": round(rng.uniform(5, 900), 2),
        "created": start + datetime.timedelta(minutes=17 * i),
        "items": [{"sku": f"SKU-{rng.randint(1, 300)}", "qty": rng.randint(1, 5)} for _ in range(rng.randint(1, 3))],
        "status": rng.choice(statuses),
    })
sys.stdout.write(json_util.dumps({"shop": {"orders": orders}}))
