#!/usr/bin/env python3
"""The dashboard in a real browser: headless Chromium (Debian's chromium and
chromium-driver) driven by Selenium against kelmar-fleet on a private PostgreSQL with the
demo fleet. Logs in, checks the overview's totals against SQL and that the charts are
drawn, stores a new batch as a plant's mirror would and waits for it on the open page
(no reload, within 2 s), checks that a plant manager is refused another plant, and that
logging out ends the session. With --screens DIR it saves pictures of the overview and
a plant page there."""
import argparse
import os
import subprocess
import sys
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

PASSWORD = "browser test 1"


def sh(*args, **kw):
    return subprocess.run(args, check=True, text=True, capture_output=True, **kw).stdout


class Fleet:
    def __init__(self, fleet, setup, work):
        self.fleet, self.setup, self.db = fleet, setup, os.path.join(work, "db")
        os.makedirs(work, exist_ok=True)
        sh("bash", setup, "start", self.db, fleet)
        env = dict(line.split("=", 1) for line in open(os.path.join(self.db, "env")).read().split())
        self.admin = "host=%s port=%s dbname=kelmar_fleet user=postgres" % (env["PGHOST"], env["PGPORT"])
        for user, role in (("boss", ["--role", "company"]), ("p01mgr", ["--role", "plant", "--plant", "P01"])):
            sh(fleet, "user", "add", user, *role, "--db", self.admin, input=PASSWORD + "\n")
        conninfo = open(os.path.join(self.db, "conninfo")).read().strip()
        self.server = subprocess.Popen([fleet, "serve", "--db", conninfo, "--listen", "127.0.0.1:0"],
                                       stdout=subprocess.PIPE, text=True)
        line = self.server.stdout.readline()
        assert line.startswith("listening "), line
        self.url = "http://127.0.0.1:%s" % line.split()[1]

    def sql(self, query):
        return sh("psql", "-X", "-A", "-t", "-q", "-v", "ON_ERROR_STOP=1", "-d", self.admin, "-c", query).strip()

    def close(self):
        self.server.terminate()
        self.server.wait(timeout=20)
        sh("bash", self.setup, "stop", self.db)


def browser():
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for arg in ("--headless=new", "--disable-gpu", "--window-size=1280,1100", "--lang=ko-KR"):
        options.add_argument(arg)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def log_in(driver, fleet, user):
    driver.get(fleet.url + "/login")
    driver.find_element(By.ID, "user").send_keys(user)
    driver.find_element(By.ID, "password").send_keys(PASSWORD)
    driver.find_element(By.ID, "login").click()
    # the click only starts the form's navigation: wait until it has led off the login page
    WebDriverWait(driver, 10).until(lambda d: not d.current_url.endswith("/login"))


def fetch_status(driver, path):
    return driver.execute_async_script(
        "var done = arguments[arguments.length - 1];"
        "fetch(arguments[0], {credentials: 'same-origin'}).then(function (r) { done(r.status); });", path)


def check(condition, message):
    if not condition:
        raise AssertionError(message)
    print("ok -", message)


def run(args):
    fleet = Fleet(args.fleet, args.setup, args.work)
    driver = browser()
    try:
        log_in(driver, fleet, "boss")
        check(driver.current_url.endswith("/overview"), "the company user lands on the overview")
        # the totals equal the database's sums
        rows = fleet.sql("SELECT plant, to_char(sum(m3), 'FM999990.00'), count(*) FROM batches"
                         " WHERE work_date = current_date GROUP BY plant ORDER BY plant")
        total_m3, total_batches = 0.0, 0
        for line in rows.splitlines():
            plant, m3, count = line.split("|")
            row = driver.find_element(By.CSS_SELECTOR, 'tr[data-plant="%s"]' % plant)
            check(row.find_element(By.CSS_SELECTOR, "td.m3").text == m3, "%s shows %s m³ as SQL sums" % (plant, m3))
            check(row.find_element(By.CSS_SELECTOR, "td.batches").text == count, "%s shows %s batches" % (plant, count))
            total_m3 += float(m3)
            total_batches += int(count)
        check(driver.find_element(By.ID, "total-m3").text == "%.2f" % total_m3, "the total m³ equals the SQL sum")
        check(driver.find_element(By.ID, "total-batches").text == str(total_batches), "the total batches equal SQL")
        paths = driver.find_elements(By.CSS_SELECTOR, "svg#chart-hourly path.series")
        check(len(paths) >= 2 and all(p.get_attribute("d").count("L") > 0 for p in paths),
              "the hourly chart draws a line per producing plant")
        if args.screens:
            os.makedirs(args.screens, exist_ok=True)
            driver.save_screenshot(os.path.join(args.screens, "overview.png"))

        # a batch stored by a plant appears on the open page, without a reload
        driver.execute_script("window.notReloaded = true;")
        # read in one script call: the live part may be swapped between a find and a read
        read_cell = "var e = document.querySelector('tr[data-plant=\"P01\"] td.batches'); return e ? e.textContent : '';"
        before = int(driver.execute_script(read_cell))
        time.sleep(1.2)  # the page has taken its first generation
        fleet.sql("INSERT INTO batches (plant, work_date, serial, stored_at, design_code, design_name, m3, truck,"
                  " batch_no, batch_of, hand_entered, row_s) VALUES ('P01', current_date, 500, now(), 101,"
                  " '25-21-150', 3.0, 177, 1, 1, false, '{}')")
        stored = time.monotonic()
        seen = None
        while time.monotonic() - stored < 5:
            if driver.execute_script(read_cell) == str(before + 1):
                seen = time.monotonic() - stored
                break
            time.sleep(0.05)
        check(seen is not None and seen < 2.0, "the new batch is on the page after %.2f s (< 2 s)" % (seen or 99))
        check(driver.execute_script("return window.notReloaded === true;"), "the page was not reloaded")

        driver.get(fleet.url + "/plant/P01")
        check(len(driver.find_elements(By.CSS_SELECTOR, "svg#chart-plant-hourly rect.bar")) > 0,
              "the plant's hourly bars are drawn")
        check(len(driver.find_elements(By.CSS_SELECTOR, "svg#chart-accuracy path.series")) == 4,
              "the accuracy chart has a line per material class")
        check(len(driver.find_elements(By.CSS_SELECTOR, 'tr[data-serial="500"]')) == 1, "the new batch is listed")
        if args.screens:
            driver.save_screenshot(os.path.join(args.screens, "plant.png"))

        # logging out ends the session
        driver.find_element(By.ID, "logout").click()
        WebDriverWait(driver, 10).until(lambda d: d.current_url.endswith("/login"))
        check(driver.current_url.endswith("/login"), "logging out leads to the login page")
        driver.get(fleet.url + "/overview")
        check(driver.current_url.endswith("/login"), "after logging out the overview asks for a login")
        check(fetch_status(driver, "/api/overview") == 401, "after logging out the API answers 401")

        # a plant manager sees only their plant
        log_in(driver, fleet, "p01mgr")
        check(driver.current_url.endswith("/plant/P01"), "the plant manager lands on their plant")
        driver.get(fleet.url + "/plant/P02")
        check("다른 플랜트의 자료는 볼 수 없습니다" in driver.page_source and "수원 플랜트" not in driver.page_source,
              "another plant's page is refused")
        check(fetch_status(driver, "/api/plant/P02") == 403, "another plant's data is refused by the API (403)")
        check(fetch_status(driver, "/report/P02/batches.csv") == 403, "another plant's report is refused (403)")
        check(fetch_status(driver, "/api/overview") == 403, "the fleet overview is refused to a plant manager")
    finally:
        driver.quit()
        fleet.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--fleet", required=True)
    parser.add_argument("--setup", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--screens")
    args = parser.parse_args()
    try:
        run(args)
    except AssertionError as e:
        print("FAILED -", e)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
