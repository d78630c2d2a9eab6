// The witness page in headless Chromium against a real broker on 127.0.0.1.
//
// A broker (password file, MQTT and WebSockets listeners, the built page as its
// http_dir) is started on free ports; a publisher records a run into it; the page is
// opened mid-run and must end up holding every row of the run, sample for sample,
// following the newest row unless scrolled back, with nulls drawn as gaps, and must
// shrug off malformed and oversized messages with a notice while staying connected.
//
//   node witness_page_test.mjs --www DIR --modules DIR --out DIR
//
// The publisher is publish_run.mjs beside this file, or the shell command in
// KEST_WITNESS_PUBLISHER with {url} replaced by mqtt://USER:PASS@127.0.0.1:PORT/UNIT
// and {dir} by a scratch folder (e.g. `kest-tool record ... --publish {url}`). The
// row count to reach then comes from the run's retained end message.
// Exits 77 (skipped) when mosquitto or chromium is missing.
import { spawn, execFileSync } from "node:child_process";
import { createRequire } from "node:module";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const kUnit = "unit-7";
const kUnitUser = ["unit7", "unit7-secret"]; // plain ASCII: any publisher takes it in a URL
const kViewer = ["viewer", "смотрю"];

function Args(argv) {
  const args = {};
  for (let i = 2; i < argv.length; i += 2) args[argv[i].replace(/^--/, "")] = argv[i + 1];
  for (const key of ["www", "modules", "out"]) {
    if (!args[key]) throw new Error(`missing --${key}`);
  }
  return args;
}

function Which(name, extra) {
  const dirs = (process.env.PATH || "").split(":").concat(extra);
  for (const dir of dirs) {
    const file = path.join(dir, name);
    if (existsSync(file)) return file;
  }
  return null;
}

function Skip(reason) {
  console.log(`SKIPPED: ${reason}`);
  process.exit(77);
}

function Check(condition, what) {
  if (!condition) throw new Error(`FAILED: ${what}`);
  console.log(`ok: ${what}`);
}

const Sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function FreePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function WaitForPort(port, ms) {
  const until = Date.now() + ms;
  while (Date.now() < until) {
    const open = await new Promise((resolve) => {
      const socket = net.connect(port, "127.0.0.1", () => {
        socket.end();
        resolve(true);
      });
      socket.on("error", () => resolve(false));
    });
    if (open) return;
    await Sleep(100);
  }
  throw new Error(`nothing listens on port ${port}`);
}

async function WaitFor(what, ms, probe) {
  const until = Date.now() + ms;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > until) throw new Error(`FAILED: timed out waiting for ${what}`);
    await Sleep(100);
  }
}

function StartBroker(mosquitto, passwd, dir, www, ports) {
  const passwords = path.join(dir, "passwords");
  writeFileSync(passwords, "");
  for (const [user, password] of [kUnitUser, kViewer])
    execFileSync(passwd, ["-b", passwords, user, password]);
  const config = path.join(dir, "mosquitto.conf");
  writeFileSync(
    config,
    [
      "persistence false",
      // Run as root, the broker would become the user "mosquitto", who cannot read
      // the scratch folder.
      `user ${os.userInfo().username}`,
      "allow_anonymous false",
      `password_file ${passwords}`,
      `listener ${ports.mqtt} 127.0.0.1`,
      `listener ${ports.ws} 127.0.0.1`,
      "protocol websockets",
      `http_dir ${www}`,
      "",
    ].join("\n"),
  );
  const broker = spawn(mosquitto, ["-c", config], { stdio: ["ignore", "inherit", "inherit"] });
  return broker;
}

function StartPublisher(args, url, dir) {
  const template = process.env.KEST_WITNESS_PUBLISHER;
  if (template) {
    const command = template.replaceAll("{url}", url).replaceAll("{dir}", dir);
    console.log(`publisher: ${command}`);
    return { child: spawn("sh", ["-c", command], { stdio: ["ignore", "inherit", "inherit"] }), expect: null };
  }
  const expect = path.join(dir, "expected.json");
  const child = spawn(
    process.execPath,
    [path.join(here, "publish_run.mjs"), "--modules", args.modules, "--url", url, "--expect", expect],
    { stdio: ["ignore", "inherit", "inherit"] },
  );
  return { child, expect };
}

// The test's own subscriber: tells when the run is under way and how it ended.
async function Watch(mqtt, port) {
  const client = await mqtt.connectAsync(`mqtt://127.0.0.1:${port}`, {
    username: kUnitUser[0],
    password: kUnitUser[1],
  });
  const seen = { rowsMessages: 0, run: null, end: null };
  client.on("message", (topic, payload) => {
    const parts = topic.split("/");
    if (parts[3] === "rows") {
      ++seen.rowsMessages;
      seen.run = parts[2];
    }
    if (parts[3] === "end" && payload.length) seen.end = JSON.parse(payload.toString());
  });
  await client.subscribeAsync([`kest/${kUnit}/+/rows`, `kest/${kUnit}/+/end`]);
  return { client, seen };
}

// Messages a viewer must refuse: each would change the rows if the page took it.
function Malformed(rowsTopic, headerTopic, trackCount) {
  const row = (arg) => [arg, ...Array(trackCount).fill(0)];
  const one = JSON.stringify(row(1234.5));
  const big = { from: 0, rows: Array(Math.ceil((1024 * 1024) / one.length) + 1).fill(row(1234.5)) };
  return [
    [rowsTopic, '{"from":0,"rows":[[1200,'],
    [rowsTopic, JSON.stringify({ from: 0, rows: [[1200, 1, 2]] })],
    [rowsTopic, JSON.stringify({ from: 0, rows: [[1200, "7", 1, 2]] })],
    [rowsTopic, JSON.stringify({ from: -5, rows: [row(1)] })],
    [rowsTopic, JSON.stringify(big)],
    [rowsTopic, Buffer.from([0x7b, 0xff, 0xfe, 0x7d])],
    [headerTopic, JSON.stringify({ argument: "depth", tracks: "none" })],
  ];
}

// Pixels of `color` in a canvas column between two heights (CSS pixels).
async function CountColor(page, column, y0, y1, color) {
  return page.evaluate(
    (column, y0, y1, color) => {
      const canvas = document.getElementById("plot");
      const ratio = canvas.width / canvas.getBoundingClientRect().width;
      const x = Math.round((column.x + 2) * ratio);
      const w = Math.round((column.width - 3) * ratio);
      const top = Math.round(y0 * ratio);
      const h = Math.round((y1 - y0) * ratio);
      if (h <= 0) return -1;
      const data = canvas.getContext("2d").getImageData(x, top, w, h).data;
      const want = [1, 3, 5].map((k) => parseInt(color.slice(k, k + 2), 16));
      const strongest = (rgb) => rgb.indexOf(Math.max(...rgb));
      let count = 0;
      for (let i = 0; i < data.length; i += 4) {
        // Of the curve's hue, anti-aliased edges included: coloured (not the white
        // ground, grey grid or black text) with the curve's strongest channel.
        const rgb = [data[i], data[i + 1], data[i + 2]];
        if (Math.max(...rgb) - Math.min(...rgb) > 40 && strongest(rgb) === strongest(want)) ++count;
      }
      return count;
    },
    column,
    y0,
    y1,
    color,
  );
}

// Every stretch of nulls of a drawn curve longer than `minRows`: the page must leave
// it blank, while the rows just before it are drawn.
async function CheckGaps(page, header, out) {
  const geometry = await page.evaluate(() => window.kestWitness.geometry());
  const rows = await page.evaluate(() => {
    const w = window.kestWitness;
    return Array.from({ length: w.rows }, (_, i) => w.row(i));
  });
  let checked = 0;
  header.columns.forEach((column, c) => {
    column.curves.forEach((curve) => (curve.column = geometry.columns[c + 1]));
  });
  for (const curve of header.columns.flatMap((column) => column.curves)) {
    const shift = header.tracks[curve.track].shift || 0;
    for (let i = 1; i < rows.length; ++i) {
      if (rows[i][curve.track + 1] !== null || rows[i - 1][curve.track + 1] === null) continue;
      let j = i;
      while (j < rows.length && rows[j][curve.track + 1] === null) ++j;
      if (j - i < 10 || j === rows.length) continue;
      const first = rows[i][0] + shift;
      const last = rows[j - 1][0] + shift;
      await page.evaluate((a) => window.kestWitness.scrollTo(a - 3), Math.min(first, last));
      const y = await page.evaluate(
        (a, b) => [window.kestWitness.yOf(a), window.kestWitness.yOf(b)],
        first,
        last,
      );
      const [top, bottom] = [Math.min(...y), Math.max(...y)];
      const inGap = await CountColor(page, curve.column, top + 3, bottom - 2, curve.color);
      const before = await CountColor(page, curve.column, top - 25, top - 1, curve.color);
      const what = `track ${curve.track} rows ${i}..${j - 1} (${first}..${last} m)`;
      Check(inGap === 0, `${what}: nothing drawn where the samples are null (${inGap} pixels)`);
      Check(before > 0, `${what}: the curve is drawn just above the gap (${before} pixels)`);
      if (checked === 0) await page.screenshot({ path: path.join(out, "witness_page_gap.png") });
      ++checked;
    }
  }
  return checked;
}

async function Main() {
  const args = Args(process.argv);
  const mosquitto = Which("mosquitto", ["/usr/sbin", "/sbin"]);
  const passwd = Which("mosquitto_passwd", ["/usr/bin"]);
  const chromium = process.env.KEST_CHROMIUM || Which("chromium", ["/usr/bin"]);
  if (!mosquitto || !passwd) Skip("mosquitto is not installed (scripts/packages lists it)");
  if (!chromium) Skip("chromium is not installed (scripts/packages lists it)");
  if (!existsSync(path.join(args.www, "index.html")) || !existsSync(path.join(args.www, "mqtt.min.js")))
    throw new Error(`the built page is not in ${args.www}`);

  const require = createRequire(path.join(args.modules, "x.js"));
  const mqtt = require("mqtt");
  const puppeteer = require("puppeteer-core");
  mkdirSync(args.out, { recursive: true });
  rmSync(path.join(args.out, "witness_page_failed.png"), { force: true });
  const dir = mkdtempSync(path.join(os.tmpdir(), "kest-witness-page-"));
  const ports = { mqtt: await FreePort(), ws: await FreePort() };
  const children = [];
  let browser = null;
  let watcher = null;
  let page = null;
  try {
    children.push(StartBroker(mosquitto, passwd, dir, args.www, ports));
    await WaitForPort(ports.mqtt, 5000);
    await WaitForPort(ports.ws, 5000);
    watcher = await Watch(mqtt, ports.mqtt);
    browser = await puppeteer.launch({
      executablePath: chromium,
      headless: true,
      args: ["--no-sandbox", "--disable-gpu", "--force-device-scale-factor=1"],
      defaultViewport: { width: 900, height: 760 },
    });
    page = await browser.newPage();
    const pageErrors = [];
    page.on("pageerror", (error) => pageErrors.push(String(error)));
    // The browser is up before the run starts: its start can take seconds on a busy
    // machine, and the page must come in while the run records.
    const url = `mqtt://${kUnitUser[0]}:${encodeURIComponent(kUnitUser[1])}@127.0.0.1:${ports.mqtt}/${kUnit}`;
    const publisher = StartPublisher(args, url, dir);
    children.push(publisher.child);
    const exited = new Promise((resolve) => publisher.child.on("exit", resolve));
    const seen = watcher.seen;
    // Mid-run: the history holds rows and live rows keep coming.
    await WaitFor("the run to be under way", 30000, () => seen.rowsMessages >= 3);
    const query = new URLSearchParams({ user: kViewer[0], password: kViewer[1] });
    await page.goto(`http://127.0.0.1:${ports.ws}/index.html?${query}`);
    await WaitFor("the page to connect and take rows", 20000, () =>
      page.evaluate(() => window.kestWitness.connected && window.kestWitness.rows > 0),
    );
    Check(seen.end === null, "the page was opened while the run was recording");

    // Scrolled back, the view stays put while rows come in; the button brings it back.
    // Only a run taller than the view can be scrolled back.
    await WaitFor("a run taller than the view", 60000, () =>
      page.evaluate(() => {
        const k = window.kestWitness;
        const span = Math.abs(k.yOf(k.row(k.rows - 1)[0]) - k.yOf(k.row(0)[0]));
        return span > document.getElementById("frame").clientHeight + 50;
      }),
    );
    const firstArg = await page.evaluate(() => window.kestWitness.row(0)[0]);
    await page.evaluate((a) => window.kestWitness.scrollTo(a), firstArg);
    const rowsThen = await page.evaluate(() => window.kestWitness.rows);
    const placeThen = await page.evaluate((a) => window.kestWitness.yOf(a), firstArg);

    const runName = seen.run;
    const header = JSON.parse(await page.evaluate(() => JSON.stringify(window.kestWitness.header || null)));
    const base = `kest/${kUnit}/${runName}`;
    const trackCount = await page.evaluate(() => window.kestWitness.row(0).length - 1);
    for (const [topic, payload] of Malformed(`${base}/rows`, `${base}/header`, trackCount))
      await watcher.client.publishAsync(topic, payload, { qos: 1 });

    await WaitFor("more live rows", 20000, () =>
      page.evaluate((n) => window.kestWitness.rows !== n, rowsThen),
    );
    await Sleep(300);
    const placeNow = await page.evaluate((a) => window.kestWitness.yOf(a), firstArg);
    Check(
      Math.abs(placeNow - placeThen) < 1,
      `scrolled back, the view stays put as rows arrive (${placeThen} → ${placeNow})`,
    );
    Check(await page.$eval("#follow", (b) => !b.hidden), "the way back to the newest row is offered");
    await page.click("#follow");

    await WaitFor("the run's end", 60000, () => seen.end !== null);
    const code = await exited;
    Check(code === 0, `the publisher ended well (exit ${code})`);
    const total = seen.end.rows;
    await WaitFor(`the page to hold ${total} rows`, 20000, () =>
      page.evaluate((n) => window.kestWitness.rows === n && window.kestWitness.run.ended, total),
    );
    Check(true, `the page holds all ${total} rows and knows the run ended`);

    const state = await page.evaluate(() => ({
      connected: window.kestWitness.connected,
      ignored: window.kestWitness.ignored,
      notices: window.kestWitness.notices,
      shown: document.getElementById("notices").textContent,
      last: window.kestWitness.lastArgument,
    }));
    const malformed = Malformed("", "", trackCount).length;
    Check(state.connected, "still connected after the malformed messages");
    Check(state.ignored === malformed, `each malformed message ignored (${state.ignored} of ${malformed})`);
    Check(state.shown.includes("Сообщение пропущено"), "the notice is shown on the page");
    Check(pageErrors.length === 0, `no script errors on the page (${pageErrors.join("; ")})`);

    if (publisher.expect) {
      const expected = JSON.parse(readFileSync(publisher.expect, "utf8")).rows;
      const held = await page.evaluate(() =>
        Array.from({ length: window.kestWitness.rows }, (_, i) => window.kestWitness.row(i)),
      );
      const differ = expected.findIndex((row, i) => JSON.stringify(row) !== JSON.stringify(held[i]));
      Check(
        held.length === expected.length && differ < 0,
        `every sample equals the published run, nulls as nulls (first difference at row ${differ})`,
      );
      Check(state.last === expected[expected.length - 1][0], `the last argument is ${state.last}`);
    }

    // Following: the newest row is in view at the bottom of the canvas.
    const view = await page.evaluate(() => {
      const w = window.kestWitness;
      return {
        y: w.yOf(w.lastArgument),
        height: document.getElementById("plot").getBoundingClientRect().height,
      };
    });
    Check(view.y > 0 && view.y <= view.height, `the newest row is in view (y ${view.y} of ${view.height})`);
    await page.screenshot({ path: path.join(args.out, "witness_page.png") });

    const gaps = await CheckGaps(page, header, args.out);
    if (!publisher.expect && gaps === 0) console.log("note: the run has no stretch of nulls to look at");
    if (publisher.expect) Check(gaps >= 3, `${gaps} stretches of nulls looked at`);

    // A viewer with a wrong password is told so and not let in.
    const refused = await browser.newPage();
    const wrong = new URLSearchParams({ user: kViewer[0], password: "не тот" });
    await refused.goto(`http://127.0.0.1:${ports.ws}/index.html?${wrong}`);
    const status = await WaitFor("the refusal", 10000, () =>
      refused.evaluate(
        () => document.getElementById("notices").textContent && document.getElementById("status").textContent,
      ),
    );
    Check(status === "Нет связи: доступ запрещён", `a wrong password is refused: «${status}»`);
    Check(
      !(await refused.evaluate(() => window.kestWitness.connected || window.kestWitness.rows > 0)),
      "nothing shown to it",
    );
    console.log(`screenshots in ${args.out}`);
  } catch (error) {
    if (page) {
      const state = await page
        .evaluate(() => {
          const w = window.kestWitness;
          return { rows: w.rows, connected: w.connected, run: w.run, notices: w.notices };
        })
        .catch((e) => String(e));
      console.error(`the page then: ${JSON.stringify(state, null, 1)}`);
      await page.screenshot({ path: path.join(args.out, "witness_page_failed.png") }).catch(() => {});
    }
    throw error;
  } finally {
    if (browser) await browser.close().catch(() => {});
    if (watcher) await watcher.client.endAsync().catch(() => {});
    for (const child of children.reverse()) {
      if (child.exitCode === null) child.kill("SIGTERM");
    }
    rmSync(dir, { recursive: true, force: true });
  }
}

Main().then(
  () => process.exit(0),
  (error) => {
    console.error(error.stack || String(error));
    process.exit(1);
  },
);
