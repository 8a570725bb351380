// The browser build in a real headless Chromium, driven through its DevTools protocol: the page
// loads without console errors, START unlocks the page's audio and leads to the main menu (its
// picture compared with the desktop's headless frame of the menu), keys reach the menu, a quick
// game starts and on the player's turn the keys make the zorp jump and fire, the page's effect
// player hears the right keys and pitches, every sound of the page decodes, and settings survive
// a reload. Prints the page's frame times, first frame and download size.
//
// Then the page of the seeded matches plays them and prints the same digests as the desktop's copy
// of that program.
//
//   node page_test.mjs --web build/web --desktop build/test/bin/zorps [--shots DIR]
//        [--web-check build/web-check --desktop-check build/test/tests/seeded_match_check]
//
// Exits 77 (skipped) when the web build is not there. Everything runs on 127.0.0.1.
import { spawn, spawnSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

const args = Object.fromEntries(
  process.argv.slice(2).reduce((acc, a, i, all) => (a.startsWith('--') ? [...acc, [a.slice(2), all[i + 1]]] : acc), []));
const WEB = path.resolve(args.web || 'build/web');
const DESKTOP = args.desktop ? path.resolve(args.desktop) : '';
const WEB_CHECK = args['web-check'] ? path.resolve(args['web-check']) : '';
const DESKTOP_CHECK = args['desktop-check'] ? path.resolve(args['desktop-check']) : '';
if (!fs.existsSync(path.join(WEB, 'zorps.wasm'))) {
  console.log(`web page test skipped: no web build in ${WEB} (scripts/web --build-only makes it)`);
  process.exit(77);
}

const failures = [];
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// A step the rest of the run needs: passes when `fn` answers within `ms`, else fails and stops.
async function reached(what, fn, ms) {
  let value = null;
  try {
    value = await waitFor(fn, ms, what);
  } finally {
    check(value !== null && value !== false && value !== undefined, what);
  }
  return value;
}
async function waitFor(fn, ms, what) {
  const until = Date.now() + ms;
  for (;;) {
    const v = await fn();
    if (v) return v;
    if (Date.now() > until) throw new Error('timed out waiting for ' + what);
    await sleep(100);
  }
}

// A small WebSocket client (RFC 6455, text frames) over node:http, so any Node from Debian's on
// drives the browser: onmessage gets {data}, send() masks as a client must.
function openSocket(url) {
  return new Promise((resolve, reject) => {
    const key = crypto.randomBytes(16).toString('base64');
    const req = http.request(url.replace(/^ws:/, 'http:'), {
      headers: { Connection: 'Upgrade', Upgrade: 'websocket', 'Sec-WebSocket-Key': key, 'Sec-WebSocket-Version': '13' },
    });
    req.on('error', reject);
    req.on('upgrade', (res, socket) => {
      const sock = { onmessage: null };
      let buf = Buffer.alloc(0);
      let parts = [];
      socket.on('data', (chunk) => {
        buf = Buffer.concat([buf, chunk]);
        for (;;) {
          if (buf.length < 2) return;
          let len = buf[1] & 127, at = 2;
          if (len === 126) { if (buf.length < 4) return; len = buf.readUInt16BE(2); at = 4; }
          else if (len === 127) { if (buf.length < 10) return; len = Number(buf.readBigUInt64BE(2)); at = 10; }
          if (buf.length < at + len) return;
          const op = buf[0] & 15, fin = (buf[0] & 128) !== 0;
          const payload = buf.subarray(at, at + len);
          buf = buf.subarray(at + len);
          if (op === 1 || op === 0) {
            parts.push(payload);
            if (fin) {
              const data = Buffer.concat(parts).toString('utf8');
              parts = [];
              if (sock.onmessage) sock.onmessage({ data });
            }
          }
        }
      });
      sock.send = (text) => {
        const body = Buffer.from(text, 'utf8');
        const head = body.length < 126 ? Buffer.from([0x81, 0x80 | body.length])
          : body.length < 65536 ? Buffer.from([0x81, 0x80 | 126, body.length >> 8, body.length & 255])
          : Buffer.concat([Buffer.from([0x81, 0x80 | 127]), (() => { const b = Buffer.alloc(8); b.writeBigUInt64BE(BigInt(body.length)); return b; })()]);
        const mask = crypto.randomBytes(4);
        const masked = Buffer.from(body.map((b, i) => b ^ mask[i & 3]));
        socket.write(Buffer.concat([head, mask, masked]));
      };
      sock.close = () => socket.destroy();
      resolve(sock);
    });
    req.end();
  });
}

// --- a loopback server for the page ---
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream',
  '.wav': 'audio/wav', '.mp3': 'audio/mpeg' };
const server = http.createServer((req, res) => {
  let rel = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
  // /check/ is the seeded-match page, beside the game's.
  let base = WEB;
  if (rel.startsWith('check/') && WEB_CHECK) {
    base = WEB_CHECK;
    rel = rel.slice('check/'.length);
  }
  const file = path.resolve(base, rel);
  if (!file.startsWith(base + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
    res.writeHead(404).end();
    return;
  }
  res.writeHead(200, { 'content-type': TYPES[path.extname(file)] || 'application/octet-stream', 'cache-control': 'no-store' });
  fs.createReadStream(file).pipe(res);
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const PAGE = `http://127.0.0.1:${server.address().port}/index.html`;

// --- Chromium ---
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zorps-chromium-'));
const flags = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`, '--remote-debugging-port=0',
  '--remote-debugging-address=127.0.0.1', '--window-size=1280,720', 'about:blank'];
if (process.getuid && process.getuid() === 0) flags.unshift('--no-sandbox');
const browser = spawn('chromium', flags, { stdio: ['ignore', 'ignore', 'pipe'] });
let stopped = false;
function stop() {
  if (stopped) return;
  stopped = true;
  try { browser.kill('SIGTERM'); } catch (e) { /* gone */ }
  server.close();
  // Chromium may still be writing its profile as it goes.
  try { fs.rmSync(profile, { recursive: true, force: true, maxRetries: 5 }); } catch (e) { /* left in /tmp */ }
}
process.on('exit', stop);
const watchdog = setTimeout(() => {
  console.log('FAIL the page test ran out of time');
  stop();
  process.exit(1);
}, 540000);

const portFile = path.join(profile, 'DevToolsActivePort');
await waitFor(() => fs.existsSync(portFile) && fs.readFileSync(portFile, 'utf8').includes('\n'), 20000, 'Chromium');
const devtools = Number(fs.readFileSync(portFile, 'utf8').split('\n')[0]);
const targets = await (await fetch(`http://127.0.0.1:${devtools}/json/list`)).json();
const pageTarget = targets.find((t) => t.type === 'page');
const ws = await openSocket(pageTarget.webSocketDebuggerUrl);
let nextId = 1;
const pending = new Map();
const consoleErrors = [];
// Every console line of the game's page, as [type, text]: the game's log reaches the console.
const consoleLines = [];
ws.onmessage = (m) => {
  const msg = JSON.parse(m.data);
  if (msg.id && pending.has(msg.id)) {
    pending.get(msg.id)(msg);
    pending.delete(msg.id);
  } else if (msg.method === 'Runtime.consoleAPICalled') {
    const text = msg.params.args.map((a) => a.value ?? a.description).join(' ');
    consoleLines.push([msg.params.type, text]);
    if (msg.params.type === 'error') consoleErrors.push(text);
  } else if (msg.method === 'Runtime.exceptionThrown') {
    consoleErrors.push('exception: ' + (msg.params.exceptionDetails.exception?.description || msg.params.exceptionDetails.text));
  } else if (msg.method === 'Log.entryAdded' && msg.params.entry.level === 'error') {
    consoleErrors.push('log: ' + msg.params.entry.text + ' ' + (msg.params.entry.url || ''));
  }
};
function send(method, params = {}) {
  const id = nextId++;
  ws.send(JSON.stringify({ id, method, params }));
  return new Promise((r, j) => pending.set(id, (msg) => (msg.error ? j(new Error(method + ': ' + msg.error.message)) : r(msg.result))));
}
async function js(expression) {
  const r = await send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
  if (r.exceptionDetails) throw new Error('page script failed: ' + expression + ': ' + r.exceptionDetails.text);
  return r.result.value;
}
async function click(x, y) {
  for (const type of ['mousePressed', 'mouseReleased'])
    await send('Input.dispatchMouseEvent', { type, x, y, button: 'left', clickCount: 1 });
}
const KEYS = { Enter: [13, 'Enter', '\r'], ArrowDown: [40, 'ArrowDown', ''], Space: [32, ' ', ' '] };
const turnLines = () => consoleLines.map((l) => l[1]).filter((t) => /I\/turn turn \d+: /.test(t));
async function key(code, holdMs = 60) {
  const [vk, k, text] = KEYS[code];
  await send('Input.dispatchKeyEvent', { type: text ? 'keyDown' : 'rawKeyDown', code, key: k, windowsVirtualKeyCode: vk, text });
  await sleep(holdMs);
  await send('Input.dispatchKeyEvent', { type: 'keyUp', code, key: k, windowsVirtualKeyCode: vk });
}
// --shots DIR keeps the pictures the test looks at.
async function screenshot(name) {
  const r = await send('Page.captureScreenshot', { format: 'png' });
  const png = Buffer.from(r.data, 'base64');
  if (args.shots) fs.writeFileSync(path.join(args.shots, name + '.png'), png);
  return decodePng(png);
}

// The page's calls to its own objects, recorded as the game makes them.
const SPY = `(() => {
  if (window.__zorpsCalls) return true;
  const calls = window.__zorpsCalls = [];
  const wrap = (obj, name, label) => { const f = obj[name]; obj[name] = function (...a) { calls.push([label, ...a]); return f.apply(this, a); }; };
  wrap(window, 'ZORPS_unlockAudio', 'unlock');
  wrap(window.ZORPS_htmlMusic, 'play', 'music');
  wrap(window.ZORPS_htmlSfx, 'play', 'sfx');
  wrap(window.ZORPS_htmlCutscene, 'play', 'clip');
  wrap(window.ZORPS_htmlCutscene, 'stop', 'clip_stop');
  return true; })()`;
const calls = () => js('window.__zorpsCalls || []');

// --- PNG decoding (the desktop's frame and Chromium's screenshots) ---
function decodePng(buf) {
  let pos = 8;
  let width = 0, height = 0, colorType = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos);
    const type = buf.toString('ascii', pos + 4, pos + 8);
    const data = buf.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      colorType = data[9];
    } else if (type === 'IDAT') idat.push(data);
    pos += 12 + len;
  }
  const bpp = colorType === 6 ? 4 : 3;
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * bpp;
  const out = Buffer.alloc(width * height * 4);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const f = raw[y * (stride + 1)];
    const row = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; i++) {
      const a = i >= bpp ? row[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const pred = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][f];
      row[i] = (row[i] + pred) & 255;
    }
    for (let x = 0; x < width; x++) {
      out[(y * width + x) * 4] = row[x * bpp];
      out[(y * width + x) * 4 + 1] = row[x * bpp + 1];
      out[(y * width + x) * 4 + 2] = row[x * bpp + 2];
      out[(y * width + x) * 4 + 3] = 255;
    }
    prev = row;
  }
  return { width, height, data: out };
}
// Mean difference per channel, and the share of pixels off by more than 48 in some channel.
function compare(a, b) {
  let sum = 0, off = 0;
  const n = a.width * a.height;
  for (let i = 0; i < n; i++) {
    let worst = 0;
    for (let k = 0; k < 3; k++) {
      const d = Math.abs(a.data[i * 4 + k] - b.data[i * 4 + k]);
      sum += d;
      worst = Math.max(worst, d);
    }
    if (worst > 48) off++;
  }
  return { mean: sum / (n * 3), off: off / n };
}

try {
  await send('Runtime.enable');
  await send('Log.enable');
  await send('Page.enable');
  await send('Emulation.setDeviceMetricsOverride', { width: 1280, height: 720, deviceScaleFactor: 1, mobile: false });

  // --- loading ---
  await send('Page.navigate', { url: PAGE });
  const firstFrame = await waitFor(() => js('typeof Module !== "undefined" && Module.zorpsFirstFrameAt'), 30000, 'the first frame');
  await js(SPY);
  check(firstFrame > 0, `the page shows its first frame (${Math.round(firstFrame)} ms after load)`);
  check(consoleErrors.length === 0, 'the page loads without console errors' + (consoleErrors.length ? ': ' + consoleErrors.slice(0, 5).join(' | ') : ''));
  await sleep(1500);
  await screenshot('boot');
  check((await calls()).length === 0, 'the boot screen waits for a press and plays nothing by itself');

  // --- START ---
  await click(640, 720 - 114);
  const afterStart = await waitFor(async () => {
    const c = await calls();
    return c.some((e) => e[0] === 'music' && e[1] === 'menu') ? c : null;
  }, 5000, 'the menu music');
  check(afterStart[0][0] === 'unlock', 'START calls ZORPS_unlockAudio first, inside the press');
  check(afterStart.some((e) => e[0] === 'sfx' && e[1] === 'ui_click' && e[2] === 1), 'START plays "ui_click" at pitch 1.0000');
  check(afterStart.some((e) => e[0] === 'clip_stop'), 'START stops the loading clip');
  const audioState = await js('Module.audioContext && Module.audioContext.state');
  check(audioState === 'running', `the page's audio runs after START (${audioState})`);

  // --- the main menu, beside the desktop's frame of it ---
  await sleep(2500);
  const menu = await screenshot('menu');
  if (DESKTOP && fs.existsSync(DESKTOP)) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zorps-desktop-'));
    const png = path.join(dir, 'menu.png');
    // The desktop opens the menu after its boot delay (3.5 s) and spin-out; 2.5 s later it is
    // where the page is now.
    const run = spawnSync(DESKTOP, ['--headless', '--user-data', dir, '--quit-after', String(Math.round((3.5 + 0.95 + 2.5) * 60)),
      '--screenshot', png], { timeout: 120000, env: { ...process.env, ASAN_OPTIONS: 'detect_leaks=0' } });
    if (run.status === 0 && fs.existsSync(png)) {
      const desk = decodePng(fs.readFileSync(png));
      const same = desk.width === menu.width && desk.height === menu.height;
      const d = same ? compare(desk, menu) : { mean: 255, off: 1 };
      // The figures parade and the logo floats differently in each run; the rest must match.
      check(same && d.mean < 6 && d.off < 0.05,
        `the page's main menu matches the desktop's (mean difference ${d.mean.toFixed(2)}, ${(d.off * 100).toFixed(1)}% of pixels off)`);
    } else {
      check(false, 'the desktop drew its main menu headless: ' + (run.stderr || '').toString().slice(-300));
    }
    fs.rmSync(dir, { recursive: true, force: true });
  }

  // --- keys: Quick Game (the first button), then the level below the last one ---
  let before = (await calls()).length;
  await key('Enter');
  // A page built with sound plays "ui_whoosh".
  const whoosh = await reached('Enter on the main menu opens the quick game levels',
    async () => (await calls()).slice(before).find((e) => e[0] === 'sfx' && e[1] === 'ui_whoosh'), 3000);
  check(whoosh[2] === 1, `the page turns with "ui_whoosh" at pitch 1.0000 (${whoosh[2]})`);
  before = (await calls()).length;
  await key('ArrowDown');
  await sleep(200);
  await key('Enter');
  await reached('the quick game starts and shows a loading clip',
    async () => (await calls()).slice(before).some((e) => e[0] === 'clip'), 15000);
  await reached('the battle music starts',
    async () => (await calls()).slice(before).some((e) => e[0] === 'music' && e[1] === 'battle'), 30000);

  // --- the player's turn, played from the keys: a jump, then a shot ---
  // The game logs each turn with who steers it; the computer may well go first.
  const localTurn = await reached("the player's team gets a turn",
    async () => turnLines().find((t) => t.endsWith('(local)')), 120000);
  const stillLocal = () => turnLines().at(-1) === localTurn;
  const turnSfx = (await calls()).filter((e) => e[0] === 'sfx' && e[1] === 'turn');
  check(turnSfx.length > 0 && turnSfx.every((e) => e[2] === 1), 'each turn starts with "turn" at pitch 1.0000');
  // Until the turn's banner has gone the zorp does not take the keys: press until it jumps.
  let from = (await calls()).length;
  const jump = await reached("Enter makes the player's zorp jump", async () => {
    const hit = (await calls()).slice(from).find((e) => e[0] === 'sfx' && e[1] === 'jump');
    if (hit) return hit;
    if (!stillLocal()) throw new Error("the player's turn ended before the zorp jumped");
    await key('Enter', 80);
    await sleep(300);
    return null;
  }, 20000);
  check(jump[2] === 1, `a jump plays "jump" at pitch 1.0000 (${jump[2]})`);
  await sleep(1500);
  from = (await calls()).length;
  const shoot = await reached("Space, held and let go, fires the player's weapon", async () => {
    const hit = (await calls()).slice(from).find((e) => e[0] === 'sfx' && e[1] === 'shoot');
    if (hit) return hit;
    if (!stillLocal()) throw new Error("the player's turn ended before a shot");
    await key('Space', 450);
    await sleep(300);
    return null;
  }, 20000);
  check(stillLocal(), `the shot is the player's, in ${localTurn.replace(/^.*I\/turn /, '')}`);
  check(shoot[2] === 1, `the shot plays "shoot" at pitch 1.0000 (${shoot[2]})`);
  await sleep(300);
  await screenshot('match');
  const sfx = (await calls()).filter((e) => e[0] === 'sfx');
  const badPitch = sfx.filter((e) => typeof e[2] !== 'number' || e[2] < 0.5 || e[2] > 2);
  check(badPitch.length === 0, `every effect goes to the page with a pitch in [0.5, 2] (${sfx.length} effects)`);
  const knownKey = /^(explode|shoot|jump|ui_click|splash|hurt|turn|crate|charge_tick|fuse|wind_howl|crate_land|sudden_death|ui_whoosh|backflip|death_pop|victory_cheer|bark_hurt|bark_fire|bark_victory|splash_big|voice_[a-z]+_\d+)$/;
  const unknown = sfx.filter((e) => !knownKey.test(e[1]));
  check(unknown.length === 0, 'every effect key is one of the game\'s: ' + unknown.map((e) => e[1]).join(' '));

  // --- figures: the match frame, measured in the page ---
  await sleep(3000);
  const times = await js('Module.zorpsFrameTimes.slice(-180)');
  const sorted = [...times].sort((a, b) => a - b);
  const median = sorted[Math.floor(sorted.length / 2)];
  const p95 = sorted[Math.floor(sorted.length * 0.95)];
  const resources = await js(`performance.getEntriesByType('resource').concat(performance.getEntriesByType('navigation'))
    .reduce((s, e) => s + (e.encodedBodySize || 0), 0)`);
  const files = fs.readdirSync(WEB, { recursive: true }).map((f) => path.join(WEB, f)).filter((f) => fs.statSync(f).isFile());
  const total = files.reduce((s, f) => s + fs.statSync(f).size, 0);
  console.log(`figures: match frame median ${median.toFixed(2)} ms, 95th percentile ${p95.toFixed(2)} ms, max ${sorted[sorted.length - 1].toFixed(2)} ms (${times.length} frames at 1280x720)`);
  console.log(`figures: first frame ${Math.round(firstFrame)} ms after load; downloaded so far ${(resources / 1048576).toFixed(2)} MB; whole page ${(total / 1048576).toFixed(2)} MB`);

  // --- the page's sounds: each one decodes here, and none the game asked for was missing ---
  const soundFiles = fs.readdirSync(path.join(WEB, 'audio'), { recursive: true })
    .filter((f) => /\.(mp3|wav)$/.test(f)).map((f) => f.split(path.sep).join('/'));
  const undecoded = await js(`(async () => {
    const bad = [];
    for (const f of ${JSON.stringify(soundFiles)}) {
      try {
        const b = await Module.audioContext.decodeAudioData(await (await fetch('audio/' + f)).arrayBuffer());
        if (!(b.duration > 0)) bad.push(f);
      } catch (e) { bad.push(f); }
    }
    return bad; })()`);
  check(soundFiles.length > 0 && undecoded.length === 0,
    `every sound of the page decodes in Chromium (${soundFiles.length} files)` + (undecoded.length ? ': ' + undecoded.slice(0, 5).join(' ') : ''));
  const noSound = consoleLines.filter((l) => l[1].startsWith('zorps: no sound'));
  check(noSound.length === 0, 'the page found every sound the game played' + (noSound.length ? ': ' + noSound[0][1] : ''));

  // --- settings survive a reload ---
  const saved = await js(`(() => { try { return new TextDecoder().decode(FS.readFile('/userdata/settings.cfg')); } catch (e) { return ''; } })()`);
  const level = (saved.match(/ai_difficulty\s*=\s*(\d)/) || [])[1];
  check(level === '4', `the quick game saved the computer's level (${level})`);
  await waitFor(() => js('Module.zorpsSyncs > 0 && !Module.zorpsSyncBusy'), 10000, 'IndexedDB');
  await send('Page.reload', { ignoreCache: true });
  await sleep(500);
  await waitFor(() => js('typeof Module !== "undefined" && Module.zorpsFirstFrameAt'), 30000, 'the reloaded page');
  const reloaded = await js(`(() => { try { return new TextDecoder().decode(FS.readFile('/userdata/settings.cfg')); } catch (e) { return ''; } })()`);
  check(/ai_difficulty\s*=\s*4/.test(reloaded), 'the saved level is back after a reload');

  // --- the seeded matches: the page's build plays them as the desktop's does ---
  if (WEB_CHECK || DESKTOP_CHECK) {
    for (const [what, file] of [['the seeded-match page', path.join(WEB_CHECK, 'seeded_match_check.wasm')],
      ["the desktop's seeded-match program", DESKTOP_CHECK]])
      if (!file || !fs.existsSync(file)) throw new Error(`${what} is missing (${file})`);
    const desktopRun = spawnSync(DESKTOP_CHECK, [fs.mkdtempSync(path.join(os.tmpdir(), 'zorps-seeded-'))],
      { timeout: 300000, env: { ...process.env, ASAN_OPTIONS: 'detect_leaks=0' } });
    // The program's own lines; the game's services may print theirs too.
    const own = (lines) => lines.filter((l) => /^(maths|seed \d+:|done$)/.test(l));
    const desktopLines = own((desktopRun.stdout || '').toString().trim().split('\n'));
    check(desktopRun.status === 0 && desktopLines.at(-1) === 'done',
      `the desktop plays the seeded matches (${desktopLines.length} lines, exit ${desktopRun.status})`);
    const started = Date.now();
    await send('Page.navigate', { url: PAGE.replace('index.html', 'check/seeded_match_check.html') });
    const pageLines = await waitFor(() => js(`typeof Module !== 'undefined' && Module.lines && Module.lines.at(-1) === 'done'
      ? Module.lines : null`), 240000, 'the seeded matches in the page').then(own);
    console.log(`figures: the page played the seeded matches in ${((Date.now() - started) / 1000).toFixed(1)} s`);
    const pageErrors = await js('Module.errors');
    check(pageErrors.length === 0, 'the seeded-match page reports no errors' + (pageErrors.length ? ': ' + pageErrors.slice(0, 3).join(' | ') : ''));
    check(pageLines.length === desktopLines.length, `the page prints as many lines as the desktop (${pageLines.length}, ${desktopLines.length})`);
    for (let i = 0; i < Math.max(pageLines.length, desktopLines.length); i++) {
      const what = (desktopLines[i] || pageLines[i] || '').split(':')[0].split(' ').slice(0, 2).join(' ');
      check(pageLines[i] === desktopLines[i], `the page's ${what} is the desktop's` +
        (pageLines[i] === desktopLines[i] ? '' : `\n  page:    ${pageLines[i]}\n  desktop: ${desktopLines[i]}`));
    }
    check(desktopLines.filter((l) => l.startsWith('seed ') && l.includes(': ended,')).length === 3,
      'all three seeded matches reach their end');
  }

  check(consoleErrors.length === 0, 'no console errors' + (consoleErrors.length ? ': ' + consoleErrors.slice(0, 5).join(' | ') : ''));
} catch (e) {
  check(false, e.message);
  if (consoleErrors.length) console.log('console errors: ' + consoleErrors.slice(0, 10).join(' | '));
}
clearTimeout(watchdog);
ws.close();
stop();
console.log(failures.length ? `${failures.length} failed` : 'all passed');
process.exit(failures.length ? 1 : 0);
