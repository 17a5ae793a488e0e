// The web build in a real headless Chromium, on a phone-sized portrait screen with touch: the
// title shows, a tap starts a game, the progress save survives reloads of the page, a continued
// game is walked by a touch drag, the back gesture pauses the game until the next touch, the game
// follows a new shape of the page, and a browser without WebAssembly gets a plain message.
// Run by tests/web/run, which serves build-web/ and passes URL, OUT (screenshots) and PW_DIR.
import { createRequire } from 'module';
import fs from 'fs';
import zlib from 'zlib';

const require = createRequire(process.env.PW_DIR + '/');
const { chromium } = require('playwright-core');
const URL = process.env.URL, OUT = process.env.OUT;
const W = 390, H = 844;  // a phone's portrait screen in CSS pixels
const DATA = '/libsdl/Kestrune/KestruneII';

// The game's 1280-wide reference frame, fitted to the screen's width and centred.
const scale = W / 1280, top = (H - 1920 * scale) / 2;
const screen = (x, y) => ({ x: x * scale, y: y * scale + top });
const TITLE_OK = screen(640, 1347), NEW_GAME = screen(640, 1485), CONTINUE = screen(640, 1652);

let passed = 0, failed = 0;
function check(name, ok, detail) {
  if (ok) passed++; else failed++;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${ok ? '' : ': ' + detail}`);
}

// Distinct colours in a screenshot (8-bit RGB or RGBA PNG, not interlaced, as Chromium writes).
function colours(png) {
  let pos = 8, w = 0, h = 0, type = 0, idat = [];
  while (pos < png.length) {
    const len = png.readUInt32BE(pos), kind = png.toString('ascii', pos + 4, pos + 8);
    const body = png.subarray(pos + 8, pos + 8 + len);
    if (kind === 'IHDR') { w = body.readUInt32BE(0); h = body.readUInt32BE(4); type = body[9]; }
    if (kind === 'IDAT') idat.push(body);
    pos += 12 + len;
  }
  const bpp = type === 6 ? 4 : 3, stride = w * bpp, raw = zlib.inflateSync(Buffer.concat(idat));
  const img = Buffer.alloc(stride * h), seen = new Set();
  for (let y = 0; y < h; y++) {
    const f = raw[y * (stride + 1)], src = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; i++) {
      const a = i >= bpp ? img[y * stride + i - bpp] : 0, b = y ? img[(y - 1) * stride + i] : 0;
      const c = i >= bpp && y ? img[(y - 1) * stride + i - bpp] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const pred = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][f];
      img[y * stride + i] = (src[i] + pred) & 255;
    }
    for (let x = 0; x < w; x++) seen.add(img.readUIntBE(y * stride + x * bpp, 3));
  }
  return seen.size;
}

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  ignoreDefaultArgs: ['--autoplay-policy=no-user-gesture-required'],
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist', '--autoplay-policy=user-gesture-required'],
});
const context = await browser.newContext({ viewport: { width: W, height: H }, hasTouch: true, isMobile: true, deviceScaleFactor: 1 });
const page = await context.newPage();
const log = [];
page.on('console', m => log.push(m.text()));
page.on('pageerror', e => log.push('page error: ' + e.message));
const cdp = await context.newCDPSession(page);

const state = () => page.evaluate(() => window.kestrune.state());
async function until(what, test, seconds) {
  const end = Date.now() + seconds * 1000;
  let s;
  while (Date.now() < end) {
    s = await state();
    if (test(s)) return s;
    await page.waitForTimeout(100);
  }
  throw new Error(`${what} did not happen in ${seconds} s (scene ${s && s.activeScene})`);
}
async function load() {
  await page.goto(URL);
  await page.waitForFunction(() => window.kestrune && (window.kestrune.ready || window.kestrune.failed), null, { timeout: 120000 });
  const failedText = await page.evaluate(() => window.kestrune.failed);
  if (failedText) throw new Error('the page says: ' + failedText);
  return until('the title', s => s.activeScene === 'Title' && s.title.revealed && !s.fade.isFade, 60);
}
const tap = p => page.touchscreen.tap(p.x, p.y);
const saveFile = () => page.evaluate(d => {
  try { return new TextDecoder().decode(Module.FS.readFile(d + '/savedata.es3')); } catch (e) { return null; }
}, DATA);
async function stored() {  // the folder copied to IndexedDB now
  await page.evaluate(() => new Promise((ok, no) => window.kestrune.persist(e => (e ? no(e) : ok()))));
}
const sound = () => page.evaluate(() => window.kestrune.soundState());  // the page's AudioContexts

try {
  // 1. A first visit: the title and its welcome window, in a picture.
  let s = await load();
  check('the title shows on a first visit, with the welcome window', s.title.firstLaunchWindow === true, JSON.stringify(s.title));
  const shot = await page.screenshot({ path: OUT + '/web_title.png' });
  const n = colours(shot);
  check('the title is drawn (a picture, not a blank canvas)', n > 40, `${n} colours`);

  // 2. Taps: the welcome window closes, "New Game" starts a game, and its save is written whole.
  await tap(TITLE_OK);
  s = await until('the welcome window to close', s => !s.title.firstLaunchWindow, 10);
  check('sound starts with the first touch', (await sound()) === 'running', await sound());
  await page.waitForTimeout(500);
  await tap(NEW_GAME);
  s = await until('a new game', s => s.activeScene !== 'Title' && s.activeScene !== '', 20);
  check('a tap on New Game starts the game', s.activeScene === 'PreOpening', s.activeScene);
  const written = await saveFile();
  check('the new game is saved', written && JSON.parse(written).PlayableCharacter.value === 'NakedHero', written);
  await stored();

  // 3. A reload: the save is read back from the browser's storage, byte for byte.
  s = await load();
  check('the save survives a reload', (await saveFile()) === written, await saveFile());
  check('the welcome window is not shown again', s.title.firstLaunchWindow === false, JSON.stringify(s.title));

  // 4. A game with progress (the opening seen), kept across a reload, is continued and walked.
  const progress = JSON.parse(written);
  progress.PlayableCharacter.value = 'Hero';
  progress.QuestData.value['オープニング'] = true;
  await page.evaluate(([d, text]) => Module.FS.writeFile(d + '/savedata.es3', text), [DATA, JSON.stringify(progress, null, 1)]);
  await stored();
  s = await load();
  check('a progress save offers Continue after a reload', s.title.continueEnabled === true, JSON.stringify(s.title));
  await tap(CONTINUE);
  s = await until('the hall with the player in control', s => s.activeScene === 'Castle_1F_Center' && s.player && s.player.active && !s.isDuringEvent && !s.fade.isFade, 30);
  await page.waitForTimeout(500);
  s = await state();
  const before = s.player.position;
  // A drag: a finger down in the middle of the screen, moved to the right and held there.
  const from = { x: W / 2, y: H * 0.6 };
  const touch = (type, p) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: p ? [{ x: p.x, y: p.y, id: 1 }] : [] });
  await touch('touchStart', from);
  for (let i = 1; i <= 10; i++) { await touch('touchMove', { x: from.x + 8 * i, y: from.y }); await page.waitForTimeout(30); }
  await page.waitForTimeout(800);
  const walking = await state();
  await touch('touchEnd');
  await page.waitForTimeout(400);
  const after = (await state()).player;
  check('a touch drag walks the player', walking.player.status === 'WALK' && after.position[0] > before[0] + 1,
        `status ${walking.player.status}, from ${before} to ${after.position}`);
  check('the player stops when the finger is lifted', after.status === 'IDLE', after.status);
  await page.screenshot({ path: OUT + '/web_walk.png' });

  // 5. The back gesture pauses the game; a touch brings it back.
  await page.goBack();
  await page.waitForTimeout(300);
  const paused = await page.evaluate(() => Module._kestrune_in_background());
  await tap({ x: W / 2, y: 40 });
  await page.waitForTimeout(300);
  const back = await page.evaluate(() => Module._kestrune_in_background());
  check('the back gesture pauses the game and a touch resumes it', paused === 1 && back === 0, `paused ${paused}, after the touch ${back}`);
  check('the page stayed on the game', page.url().startsWith(URL), page.url());

  // 6. The page takes a new shape (the browser's bars, a turned phone): the game follows it, and
  // a shorter screen sees less of the room.
  const tall = (await state()).camera.halfHeight;
  await page.setViewportSize({ width: W, height: 640 });
  await page.waitForTimeout(500);
  const shape = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
  const short = (await state()).camera.halfHeight;
  check('the game follows a new shape of the page', shape[1] === 640 && short < tall - 1, `canvas ${shape}, half height ${tall} -> ${short}`);

  // 7. A browser without what the game needs is told so, plainly, instead of a black page.
  const bare = await browser.newContext({ viewport: { width: W, height: H }, hasTouch: true, isMobile: true });
  const old = await bare.newPage();
  await old.addInitScript(() => { delete window.WebAssembly; });
  await old.goto(URL);
  const said = await old.evaluate(() => ({ text: window.kestrune.failed, shown: getComputedStyle(document.getElementById('message')).display }));
  check('a browser without WebAssembly is told so', said.shown === 'block' && /WebAssembly/.test(said.text), JSON.stringify(said));
  await bare.close();
} catch (e) {
  check('the page played through', false, e.message);
  console.log(log.slice(-20).join('\n'));
}
await browser.close();
console.log(`web: ${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
