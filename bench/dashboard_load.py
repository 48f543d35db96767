#!/usr/bin/env python3
"""The dashboard's bench, against a running kelmar-fleet (started with --no-page-cache for
the page timings) on a generated fleet (bench/dashboard_generate.sql):

  timings: the server time (Server-Timing header) of the overview and of plant pages,
           median and worst of N requests each
  clients: C simulated browsers that poll /api/live every 0.7 s and fetch their page's live
           part when it changes (80 % on the overview, the rest on plant pages), while a
           batch is stored every --every seconds as a plant's mirror would; prints the CPU
           the server used (from /proc) per second of wall time

  dashboard_load.py --url http://127.0.0.1:8080 --user boss --password ... --pid PID
                    --admin "host=... dbname=kelmar_fleet user=postgres" [--clients 50]
                    [--seconds 60] [--requests 20]
"""
import argparse
import http.client
import os
import statistics
import subprocess
import threading
import time
import urllib.parse


def connect(url):
    u = urllib.parse.urlparse(url)
    return http.client.HTTPConnection(u.hostname, u.port, timeout=30)


def login(url, user, password):
    c = connect(url)
    body = urllib.parse.urlencode({"user": user, "password": password})
    c.request("POST", "/login", body, {"Content-Type": "application/x-www-form-urlencoded"})
    r = c.getresponse()
    r.read()
    cookie = r.getheader("Set-Cookie") or ""
    assert "kelmar_session=" in cookie, "login refused: %s" % r.status
    return cookie.split(";")[0]


def server_ms(conn, path, cookie, live_part=False):
    headers = {"Cookie": cookie}
    if live_part:
        headers["X-Live-Part"] = "1"
    conn.request("GET", path, headers=headers)
    r = conn.getresponse()
    body = r.read()
    assert r.status == 200, (path, r.status, body[:200])
    timing = r.getheader("Server-Timing") or "app;dur=0"
    return float(timing.split("dur=")[1]), body


def cpu_seconds(pid):
    fields = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def timings(args, cookie, plants):
    conn = connect(args.url)
    for name, paths in (("overview", ["/overview"]), ("plant page", ["/plant/" + p for p in plants])):
        server_ms(conn, paths[0], cookie)  # warm the connection pool
        samples = [server_ms(conn, paths[i % len(paths)], cookie)[0] for i in range(args.requests)]
        print("%-11s server time over %d requests: median %.1f ms, worst %.1f ms"
              % (name, len(samples), statistics.median(samples), max(samples)))


def store_batches(args, stop, stored):
    serial = 100000
    while not stop.is_set():
        serial += 1
        plant = "B%03d" % (1 + serial % 100)
        subprocess.run(["psql", "-X", "-q", "-d", args.admin, "-c",
                        "INSERT INTO batches (plant, work_date, serial, stored_at, design_code, design_name, m3,"
                        " truck, batch_no, hand_entered, row_s) VALUES ('%s', current_date, %d, now(), 101,"
                        " '25-21-150', 3.0, 1, 1, false, '{}')" % (plant, serial)], check=True)
        stored.append(time.monotonic())
        stop.wait(args.every)


def client(args, cookie, path, stop, fetches, failures):
    conn = connect(args.url)
    generation = None
    while not stop.is_set():
        try:
            conn.request("GET", "/api/live", headers={"Cookie": cookie})
            r = conn.getresponse()
            body = r.read().decode()
            g = body.split('"generation":')[1].split(",")[0]
            if generation is not None and g != generation:
                server_ms(conn, path, cookie, live_part=True)
                fetches.append(1)
            generation = g
        except Exception:  # noqa: BLE001 - counted, the client goes on
            failures.append(1)
            conn = connect(args.url)
        stop.wait(0.7)


def load(args, cookies, plants):
    stop = threading.Event()
    fetches, failures, stored = [], [], []
    threads = []
    for i in range(args.clients):
        path = "/overview" if i % 5 else "/plant/" + plants[i % len(plants)]
        threads.append(threading.Thread(target=client, args=(args, cookies[i % len(cookies)], path, stop, fetches,
                                                             failures)))
    threads.append(threading.Thread(target=store_batches, args=(args, stop, stored)))
    for t in threads:
        t.start()
    time.sleep(3)
    cpu0, t0 = cpu_seconds(args.pid), time.monotonic()
    time.sleep(args.seconds)
    cpu1, t1 = cpu_seconds(args.pid), time.monotonic()
    stop.set()
    for t in threads:
        t.join()
    print("%d clients for %.0f s, %d batches stored, %d live parts fetched, %d failures: server CPU %.3f core"
          % (args.clients, t1 - t0, len(stored), len(fetches), len(failures), (cpu1 - cpu0) / (t1 - t0)))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--url", required=True)
    p.add_argument("--user", required=True)
    p.add_argument("--password", required=True)
    p.add_argument("--pid", type=int, required=True)
    p.add_argument("--admin", required=True)
    p.add_argument("--clients", type=int, default=50)
    p.add_argument("--seconds", type=float, default=60)
    p.add_argument("--requests", type=int, default=20)
    p.add_argument("--every", type=float, default=1.0)
    p.add_argument("--skip-timings", action="store_true")
    p.add_argument("--skip-load", action="store_true")
    args = p.parse_args()
    plants = ["B%03d" % i for i in (1, 17, 42, 77, 100)]
    cookie = login(args.url, args.user, args.password)
    if not args.skip_timings:
        timings(args, cookie, plants)
    if not args.skip_load:
        cookies = [login(args.url, args.user, args.password) for _ in range(5)]
        load(args, cookies, plants)


if __name__ == "__main__":
    main()
