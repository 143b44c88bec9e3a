// The published sample site in Debian's Chromium, driven by playwright-core:
// every link resolves, no page scrolls sideways on a phone, each match box
// of a draw of 32 stands between the two boxes that feed it, the order of
// play shows every scheduled match once in its court's column, and
// screenshots at 390 and 1280 pixels are written for a look.
//
// node check_site.mjs SITE SHOTS
import { chromium } from 'playwright-core';
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL, fileURLToPath } from 'node:url';

const [site, shots] = process.argv.slice(2);
if (!site || !shots) {
  console.error('usage: node check_site.mjs SITE SHOTS');
  process.exit(2);
}
const root = fs.realpathSync(site);
fs.mkdirSync(shots, { recursive: true });
const browserPath = '/usr/bin/chromium';
if (!fs.existsSync(browserPath)) {
  console.error(`${browserPath} is missing (Debian's chromium)`);
  process.exit(1);
}

let failures = 0;
let checks = 0;
function check(ok, what) {
  checks += 1;
  if (!ok) {
    failures += 1;
    console.error('FAIL: ' + what);
  }
}

function pages(dir) {
  const out = [];
  for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
    const p = path.join(dir, e.name);
    if (e.isDirectory()) out.push(...pages(p));
    else if (e.name.endsWith('.html')) out.push(p);
  }
  return out.sort();
}

const browser = await chromium.launch({
  executablePath: browserPath,
  args: ['--disable-gpu', '--disable-background-networking', '--disable-component-update',
         '--no-first-run', '--disable-sync'],
});
const phone = await browser.newPage({ viewport: { width: 390, height: 844 } });
const desk = await browser.newPage({ viewport: { width: 1280, height: 900 } });
// Nothing may be loaded from elsewhere.
for (const p of [phone, desk]) {
  p.on('request', (r) => {
    const u = r.url();
    check(u.startsWith('file:') || u.startsWith('data:'), `request to elsewhere: ${u}`);
  });
}

// Every page on a phone: no sideways scrolling; every link and every id.
const all = pages(root);
const ids = new Map();    // file -> Set of ids
const links = [];         // [from, href]
for (const file of all) {
  const url = pathToFileURL(file).href;
  await phone.goto(url);
  const got = await phone.evaluate(() => ({
    width: document.documentElement.scrollWidth,
    ids: [...document.querySelectorAll('[id]')].map((e) => e.id),
    links: [...document.querySelectorAll('a[href]')].map((a) => a.href),
    scripts: document.querySelectorAll('script').length,
  }));
  check(got.width <= 390, `${path.relative(root, file)} is ${got.width}px wide at 390`);
  check(got.scripts === 0, `${path.relative(root, file)} holds a script`);
  ids.set(file, new Set(got.ids));
  for (const l of got.links) links.push([file, l]);
}
for (const [from, href] of links) {
  const u = new URL(href);
  check(u.protocol === 'file:', `${path.relative(root, from)} links elsewhere: ${href}`);
  if (u.protocol !== 'file:') continue;
  const target = fileURLToPath(u);
  const real = fs.existsSync(target) ? fs.realpathSync(target) : target;
  check(fs.existsSync(target) && real.startsWith(root),
        `${path.relative(root, from)}: ${href} does not resolve`);
  if (u.hash && real.endsWith('.html')) {
    const known = ids.get(real);
    check(known && known.has(decodeURIComponent(u.hash.slice(1))),
          `${path.relative(root, from)}: ${href} names no element`);
  }
}
console.log(`${all.length} pages, ${links.length} links`);

// A draw of 32 on a desktop: each match box between its two feeders, to
// their right.
const events = fs.readdirSync(path.join(root, 't01/events')).filter((f) => /^\d\d-.*\.html$/.test(f));
let drawOf32 = null;
for (const f of events) {
  const file = path.join(root, 't01/events', f);
  await desk.goto(pathToFileURL(file).href);
  const boxes = await desk.$$eval('.bracket[data-tree="main"] [data-row]', (l) => l.length);
  // 32 lines: 16 + 8 + 4 + 2 + 1 match or bye boxes, and the winner's.
  if (boxes === 32) {
    drawOf32 = file;
    break;
  }
}
check(drawOf32 !== null, 'the sample has a main draw of 32 lines');
if (drawOf32) {
  await desk.goto(pathToFileURL(drawOf32).href);
  // Each box names its place's row in the draw's layout and the rows of
  // the two places that feed its match.
  const geometry = await desk.$$eval('.bracket[data-tree="main"] [data-row]', (list) =>
    list.filter((e) => e.dataset.row !== 'winner').map((e) => {
      const r = e.getBoundingClientRect();
      return { row: e.dataset.row, from: (e.dataset.from || '').split(' ').filter((x) => x),
               y: r.top + r.height / 2, left: r.left, right: r.right };
    }));
  const byRow = new Map(geometry.map((g) => [g.row, g]));
  let between = 0;
  for (const g of geometry) {
    const a = byRow.get(g.from[0]);
    const b = byRow.get(g.from[1]);
    if (!a || !b) continue;
    between += 1;
    const lo = Math.min(a.y, b.y), hi = Math.max(a.y, b.y);
    check(g.y > lo && g.y < hi && Math.abs(g.y - (lo + hi) / 2) <= 2,
          `match box on row ${g.row} (y ${g.y}) is not between ${a.y} and ${b.y}`);
    check(g.left >= Math.max(a.right, b.right), `match box on row ${g.row} is not right of its feeders`);
  }
  check(between === 15, `15 matches with two feeding boxes, found ${between}`);
  // On a phone one round shows at a time, and its tab shows another.
  await phone.goto(pathToFileURL(drawOf32).href);
  const visible = () => phone.$$eval('.bracket[data-tree="main"] .round', (l) =>
    l.filter((e) => getComputedStyle(e).display !== 'none').map((e) => e.id || 'winner'));
  const first = await visible();
  check(first.length === 1 && first[0] === 'main-r1', `one round at first on a phone: ${first}`);
  await phone.click('nav.tabs a[href="#main-r3"]');
  const third = await visible();
  check(third.length === 1 && third[0] === 'main-r3', `the third round's tab shows it: ${third}`);
  await desk.screenshot({ path: path.join(shots, 'draw-32-1280.png'), fullPage: true });
  await phone.goto(pathToFileURL(drawOf32).href);
  await phone.screenshot({ path: path.join(shots, 'draw-32-390.png'), fullPage: true });
}

// The order of play: every scheduled match of the event pages once, on
// its day, in its court's column.
const scheduled = new Map();  // id -> {day, court}
for (const f of events) {
  await desk.goto(pathToFileURL(path.join(root, 't01/events', f)).href);
  const list = await desk.$$eval('[data-day]', (l) => l.map((e) => ({
    id: e.id, day: e.dataset.day, court: e.dataset.court })));
  for (const m of list) scheduled.set(m.id, m);
}
check(scheduled.size > 10, `the sample schedules matches (${scheduled.size})`);
const seen = new Map();
const days = fs.readdirSync(path.join(root, 't01/days')).filter((f) => /^\d{4}-\d\d-\d\d\.html$/.test(f));
for (const f of days) {
  await desk.goto(pathToFileURL(path.join(root, 't01/days', f)).href);
  const shown = await desk.$$eval('table.oop', (tables) => tables.flatMap((t) => {
    const heads = [...t.querySelectorAll('thead th[data-court]')].map((h) => {
      const r = h.getBoundingClientRect();
      return { court: h.dataset.court, left: r.left, right: r.right };
    });
    return [...t.querySelectorAll('[data-match]')].map((m) => {
      const r = m.getBoundingClientRect();
      const x = r.left + r.width / 2;
      const col = heads.find((h) => x >= h.left && x <= h.right);
      return { id: m.dataset.match, court: m.dataset.court, column: col ? col.court : null };
    });
  }));
  for (const m of shown) {
    seen.set(m.id, (seen.get(m.id) || []).concat([{ day: f.slice(0, 10), column: m.column }]));
    check(m.column === m.court, `${m.id} on ${f} stands in court ${m.column}'s column, not ${m.court}'s`);
  }
  if (f === days[0]) {
    await desk.screenshot({ path: path.join(shots, 'day-1280.png'), fullPage: true });
    await phone.goto(pathToFileURL(path.join(root, 't01/days', f)).href);
    await phone.screenshot({ path: path.join(shots, 'day-390.png'), fullPage: true });
  }
}
for (const [id, m] of scheduled) {
  const where = seen.get(id) || [];
  check(where.length === 1, `${id} is shown ${where.length} times in the order of play`);
  if (where.length === 1) {
    check(where[0].day === m.day, `${id} is shown on ${where[0].day}, scheduled on ${m.day}`);
    check(where[0].column === m.court, `${id} is shown in court ${where[0].column}, not ${m.court}`);
  }
}
for (const id of seen.keys()) check(scheduled.has(id), `${id} is in the order of play but scheduled nowhere`);

// Screenshots of the other pages.
const players = fs.readdirSync(path.join(root, 't01/players')).filter((f) => /^\d{4}\.html$/.test(f));
for (const [name, rel] of [['index', 't01/index.html'], ['compass', 't01/events/' + events[0]],
                           ['groups', 't01/events/' + (events.find((f) => /round-robin/.test(f)) || events[0])],
                           ['player', 't01/players/' + players[0]], ['board', 't01/board.html']]) {
  for (const [page, w] of [[phone, 390], [desk, 1280]]) {
    await page.goto(pathToFileURL(path.join(root, rel)).href);
    await page.screenshot({ path: path.join(shots, `${name}-${w}.png`), fullPage: true });
  }
}

await browser.close();
console.log(`${checks - failures} passed, ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
