// Publishes a synthetic depth run in the witness format, as the recorder would:
// runs list, header, live rows once a tick, history chunks, the end. The run goes
// down with three tracks (one shifted by its sensor's offset), stretches of nulls,
// one withdrawal by moving back up across a history chunk and one rewrite.
//
//   node publish_run.mjs --modules DIR --url mqtt://USER:PASS@HOST:PORT/UNIT
//        [--run NAME] [--ticks N] [--rows-per-tick N] [--tick-ms N] [--expect FILE]
//        [--direction down|up|time]
//
// --expect writes {unit, run, rows} as the run ends: the rows a viewer must hold.
import { createRequire } from "node:module";
import { writeFileSync } from "node:fs";
import path from "node:path";
import { Random } from "./seeded_random.mjs";

function Args(argv) {
  const args = { run: "2026-12-10T03-15-00", ticks: 10, rowsPerTick: 300, tickMs: 1000, direction: "down" };
  for (let i = 2; i < argv.length; i += 2) {
    const key = argv[i].replace(/^--/, "").replace(/-(\w)/g, (_, c) => c.toUpperCase());
    args[key] = argv[i + 1];
  }
  for (const key of ["ticks", "rowsPerTick", "tickMs"]) args[key] = Number(args[key]);
  return args;
}

// Round to what "%.9g" prints, so the value survives the trip as the recorder's does.
const Float9 = (v) => Number(v.toPrecision(9));

export const kTracks = [
  { name: "ГК", mnemonic: "GK", unit: "мкР/ч", caption: "Гамма", offset: 0, shift: 0 },
  { name: "ПС", mnemonic: "PS", unit: "мВ", caption: "ПС", offset: 0, shift: 0 },
  { name: "КС", mnemonic: "KS", unit: "Ом·м", caption: "КС", offset: 1.5, shift: -1.5 },
];

const kLayout = {
  columns: [
    { width: 170, curves: [{ track: 0, min: -5, max: 25, color: "#c01818", log: false }] },
    {
      width: 230,
      curves: [
        { track: 1, min: -60, max: 40, color: "#1838c0", log: false },
        { track: 2, min: 1, max: 1000, color: "#108020", log: true },
      ],
    },
  ],
};

const kStartDepth = 1200;
const kStep = { down: 0.1, up: 0.1, time: 1 };

// Row i of the run; `pass` changes the values for rows written again after the tool
// moved back up.
function MakeRow(direction, i, pass, random) {
  const along = { down: kStartDepth + i * kStep.down, up: kStartDepth - i * kStep.up, time: i * kStep.time };
  const depth = Number(along[direction].toFixed(4));
  const gk = 10 + 6 * Math.sin(i / 37) + 2 * random() + pass;
  const ps = -20 + 15 * Math.cos(i / 53) + random() - pass;
  const ks = 10 ** (1 + Math.sin(i / 71) + 0.2 * random());
  const row = [depth, Float9(gk), Float9(ps), Float9(ks)];
  // Nulls: single samples, a stretch across the first history chunk's end, and
  // stretches in the shifted and the unshifted track.
  if (i % 97 === 0 || (i >= 990 && i < 1010)) row[1] = null;
  if (i >= 500 && i < 530) row[2] = null;
  if (i >= 1500 && i < 1530) row[3] = null;
  return row;
}

async function Main() {
  const args = Args(process.argv);
  const require = createRequire(path.join(args.modules, "x.js"));
  const mqtt = require("mqtt");
  const url = new URL(args.url);
  const unit = decodeURIComponent(url.pathname.slice(1));
  const run = args.run;
  const base = `kest/${unit}/${run}`;
  const client = await mqtt.connectAsync(`mqtt://${url.host}`, {
    username: decodeURIComponent(url.username),
    password: decodeURIComponent(url.password),
    clientId: `kest-test-publisher-${process.pid}`,
  });
  const publish = (topic, value, retain) =>
    client.publishAsync(topic, value === "" ? "" : JSON.stringify(value), { qos: 1, retain });

  const started = "2026-12-10T03:15:00+03:00";
  await publish(`kest/${unit}/runs`, { unit, runs: [{ run, started, state: "recording" }] }, true);
  const time = args.direction === "time";
  const header = {
    unit,
    run,
    research: "Стандартный каротаж",
    well: "Скв. 512 Южная",
    argument: time ? "time" : "depth",
    step: kStep[args.direction],
    direction: args.direction,
    started,
    layout: kLayout,
    // Time runs draw every track at the time of its row.
    tracks: time ? kTracks.map((track) => ({ ...track, shift: 0 })) : kTracks,
  };
  await publish(`${base}/header`, header, true);

  const random = Random(20261210);
  const rows = [];
  let sent = 0; // rows the live topic has carried
  let dirtyFrom = 0; // the first row whose history chunk must go out again
  let chunksOut = 0; // history chunks holding rows at the broker
  let withdrawn = false;
  let rewritten = false;

  for (let tick = 0; tick < args.ticks; ++tick) {
    let message;
    if (!withdrawn && rows.length > 2030) {
      // Back up the hole by 8 m: the rows below 1980 go, and with them history/2.
      rows.length = 1980;
      message = { from: 1980, rows: [] };
      withdrawn = true;
    } else if (withdrawn && !rewritten && rows.length > 2100) {
      // A rewrite: the last ten rows again with new values, then new rows.
      const from = rows.length - 10;
      rows.length = from;
      for (let k = 0; k < 10 + args.rowsPerTick; ++k)
        rows.push(MakeRow(args.direction, rows.length, 1, random));
      message = { from, rows: rows.slice(from) };
      rewritten = true;
    } else {
      for (let k = 0; k < args.rowsPerTick; ++k) rows.push(MakeRow(args.direction, rows.length, 0, random));
      message = { from: sent, rows: rows.slice(sent) };
    }
    dirtyFrom = Math.min(dirtyFrom, message.from);
    sent = rows.length;
    await publish(`${base}/rows`, message, false);

    const chunks = Math.ceil(rows.length / 1000);
    for (let n = Math.floor(dirtyFrom / 1000); n < chunks; ++n) {
      const chunk = { from: n * 1000, rows: rows.slice(n * 1000, n * 1000 + 1000), total: rows.length };
      await publish(`${base}/history/${n}`, chunk, true);
    }
    for (let n = chunks; n < chunksOut; ++n) await publish(`${base}/history/${n}`, "", true);
    chunksOut = chunks;
    dirtyFrom = rows.length;
    console.log(`tick ${tick} rows ${rows.length}`);
    await new Promise((resolve) => setTimeout(resolve, args.tickMs));
  }

  const file = `${run}.ls`;
  await publish(`${base}/end`, { file, rows: rows.length }, true);
  await publish(`kest/${unit}/runs`, { unit, runs: [{ run, started, state: "ended" }] }, true);
  if (args.expect) writeFileSync(args.expect, JSON.stringify({ unit, run, rows }));
  await client.endAsync();
  console.log(`ended rows ${rows.length}`);
}

Main().catch((error) => {
  console.error(`publish_run: ${error.stack || error}`);
  process.exit(1);
});
