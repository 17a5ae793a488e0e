// The web build in a real headless Chromium, on a phone-sized portrait screen with touch and three
// device pixels to a CSS pixel: the canvas draws the screen's own pixels (its text sharp), the
// title shows, a tap starts a game, the progress save survives reloads of the page, a continued
// game is walked by a touch drag while a second finger holds the dash button, the back gesture
// pauses the game until the next touch, the game follows a new shape of the page and a new pixel
// ratio, and a browser without WebAssembly gets a plain message.
// Run by tests/web/run, which serves build-web/ and passes URL, OUT (screenshots) and PW_DIR.
import { createRequire } from 'module';
import fs from 'fs';
import zlib from 'zlib';

const require = createRequire(process.env.PW_DIR + '/');
const { chromium } = require('playwright-core');
const URL = process.env.URL, OUT = process.env.OUT;
const W = 390, H = 844;  // a phone's portrait screen in CSS pixels
const DPR = 3;           // its device pixels to a CSS pixel
const DATA = '/libsdl/Kestrune/KestruneII';

// The game's 1280-wide reference frame, fitted to the screen's width and centred.
const scale = W / 1280, top = (H - 1920 * scale) / 2;
const screen = (x, y) => ({ x: x * scale, y: y * scale + top });
const TITLE_OK = screen(640, 1347), NEW_GAME = screen(640, 1485), CONTINUE = screen(640, 1652);
// The welcome window's text (reference pixels); a phone's notch and home bar (CSS pixels), and the
// dash button at the bottom right of what they leave.
const WELCOME_TEXT = { x: 190, y: 610, w: 790, h: 400 };
const INSETS = { top: 47, bottom: 34 };
const DASH = { x: W - (330 + 95) * scale, y: H - INSETS.bottom - (130 + 95) * scale };

let passed = 0, failed = 0;
function check(name, ok, detail) {
  if (ok) passed++; else failed++;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${ok ? '' : ': ' + detail}`);
}

// A screenshot's pixels (8-bit RGB or RGBA PNG, not interlaced, as Chromium writes): its size and
// the colour at a pixel, as 0xRRGGBB.
function decode(png) {
  let pos = 8, w = 0, h = 0, type = 0, idat = [];
  while (pos < png.length) {
    const len = png.readUInt32BE(pos), kind = png.toString('ascii', pos + 4, pos + 8);
    const body = png.subarray(pos + 8, pos + 8 + len);
    if (kind === 'IHDR') { w = body.readUInt32BE(0); h = body.readUInt32BE(4); type = body[9]; }
    if (kind === 'IDAT') idat.push(body);
    pos += 12 + len;
  }
  const bpp = type === 6 ? 4 : 3, stride = w * bpp, raw = zlib.inflateSync(Buffer.concat(idat));
  const img = Buffer.alloc(stride * h);
  for (let y = 0; y < h; y++) {
    const f = raw[y * (stride + 1)], src = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; i++) {
      const a = i >= bpp ? img[y * stride + i - bpp] : 0, b = y ? img[(y - 1) * stride + i] : 0;
      const c = i >= bpp && y ? img[(y - 1) * stride + i - bpp] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const pred = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][f];
      img[y * stride + i] = (src[i] + pred) & 255;
    }
  }
  return { w, h, at: (x, y) => img.readUIntBE(y * stride + x * bpp, 3) };
}
function colours(image, x0 = 0, y0 = 0, x1 = image.w, y1 = image.h) {
  const seen = new Set();
  for (let y = y0; y < y1; y++) for (let x = x0; x < x1; x++) seen.add(image.at(x, y));
  return seen.size;
}
// Of the places where a row's colour changes, the share that lie inside a CSS pixel's cell of
// DPR x DPR device pixels: none in a picture drawn at CSS pixels and blown up by the browser.
function finerThanCss(image) {
  let inside = 0, all = 0;
  for (let y = 0; y < image.h; y++)
    for (let x = 0; x + 1 < image.w; x++)
      if (image.at(x, y) !== image.at(x + 1, y)) { all++; if (x % DPR !== DPR - 1) inside++; }
  return all ? inside / all : 0;
}

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  ignoreDefaultArgs: ['--autoplay-policy=no-user-gesture-required'],
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist', '--autoplay-policy=user-gesture-required'],
});
const context = await browser.newContext({ viewport: { width: W, height: H }, hasTouch: true, isMobile: true, deviceScaleFactor: DPR });
// Times every frame callback the game asks the browser for (the time a frame costs the page), and
// counts the framebuffer checks that reach the browser's WebGL (each one waits for the GPU).
await context.addInitScript(() => {
  window.frameCosts = [];
  window.gpuWaits = 0;
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = cb => raf(t => { const start = performance.now(); cb(t); window.frameCosts.push(performance.now() - start); });
  const P = WebGLRenderingContext.prototype, check = P.checkFramebufferStatus;
  P.checkFramebufferStatus = function (...a) { window.gpuWaits++; return check.apply(this, a); };
});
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
const screenOf = p => p.evaluate(() => window.kestrune.screen());  // CSS size, ratio, backing store
async function frameCost(seconds) {  // the median frame callback over a few seconds (ms), frames, waits
  await page.evaluate(() => { window.frameCosts = []; window.gpuWaits = 0; });
  await page.waitForTimeout(seconds * 1000);
  const [costs, waits] = await page.evaluate(() => [window.frameCosts, window.gpuWaits]);
  costs.sort((a, b) => a - b);
  return { ms: costs.length ? costs[costs.length >> 1] : NaN, frames: costs.length, waits };
}
const costLine = (w, h, c) => `info: a frame in the hall at ${w} x ${h} costs the page ${c.ms.toFixed(2)} ms (median callback of ${c.frames})`;

try {
  // 1. A first visit: the title and its welcome window, in a picture.
  let s = await load();
  check('the title shows on a first visit, with the welcome window', s.title.firstLaunchWindow === true, JSON.stringify(s.title));
  let scr = await screenOf(page);
  check('the canvas keeps the screen\'s own pixels: CSS size times the pixel ratio',
        scr.backing[0] === W * DPR && scr.backing[1] === H * DPR && scr.css[0] === W && scr.css[1] === H, JSON.stringify(scr));
  // The welcome window fades in: its text is looked at once two pictures in a row show it alike.
  const tl = screen(WELCOME_TEXT.x, WELCOME_TEXT.y), br = screen(WELCOME_TEXT.x + WELCOME_TEXT.w, WELCOME_TEXT.y + WELCOME_TEXT.h);
  const textBox = [tl.x, tl.y, br.x, br.y].map(v => Math.round(v * DPR));
  const textOf = image => {
    const rows = [];
    for (let y = textBox[1]; y < textBox[3]; y += 7) for (let x = textBox[0]; x < textBox[2]; x += 3) rows.push(image.at(x, y));
    return rows.join();
  };
  let shot = decode(await page.screenshot()), settled = false;
  for (let i = 0; i < 20 && !settled; i++) {
    await page.waitForTimeout(300);
    const next = decode(await page.screenshot({ path: OUT + '/web_title.png' }));
    settled = textOf(next) === textOf(shot);
    shot = next;
  }
  const n = colours(shot);
  check('the title is drawn (a picture, not a blank canvas)', n > 40, `${n} colours`);
  // Sharp: the text's glyphs are the font's own pixels on the window's colour (ink, its shadow and
  // the ground, nothing between), and the picture has detail finer than a CSS pixel.
  const ink = colours(shot, ...textBox);
  check('the welcome text is drawn sharp: no in-between colours on the glyphs\' edges', shot.w === W * DPR && ink >= 2 && ink <= 3,
        `${shot.w} x ${shot.h}, ${ink} colours in the text`);
  const fine = finerThanCss(shot);
  check('the picture has detail finer than a CSS pixel (drawn at device pixels, not blown up)', fine > 0.2,
        `${(100 * fine).toFixed(1)}% of the colour changes inside a CSS pixel`);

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
  check('the game draws on all of the device pixels, no bars', JSON.stringify(s.camera.window) === JSON.stringify([W * DPR, H * DPR]) &&
        JSON.stringify(s.camera.viewport) === JSON.stringify([0, 0, W * DPR, H * DPR]), JSON.stringify([s.camera.window, s.camera.viewport]));
  // The notch and the home bar come (as when the phone is turned): the buttons move inside what
  // they leave. A drag: a finger down in the middle of the screen, moved to the right and held
  // there; then a second finger holds the dash button where it now is and lets it go.
  const insets = { top: INSETS.top, bottom: INSETS.bottom, left: 0, right: 0 };
  for (const k of Object.keys(insets)) insets[k + 'Max'] = insets[k];
  await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets });
  await page.waitForTimeout(600);
  const from = { x: W / 2, y: H * 0.6 };
  // (Chromium's touch input: a start or a move lists the fingers down, an end the ones lifted.)
  const touch = (type, ...ps) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: ps.map(p => ({ x: p.x, y: p.y, id: p.id })) });
  let finger = { ...from, id: 1 };
  await touch('touchStart', finger);
  for (let i = 1; i <= 10; i++) { finger = { x: from.x + 8 * i, y: from.y, id: 1 }; await touch('touchMove', finger); await page.waitForTimeout(30); }
  await page.waitForTimeout(800);
  const walking = await state();
  const dash = { ...DASH, id: 2 };
  await touch('touchStart', finger, dash);
  await page.waitForTimeout(400);
  const dashing = await state();
  await touch('touchEnd', dash);
  await page.waitForTimeout(400);
  const walkingAgain = await state();
  await touch('touchEnd');
  await page.waitForTimeout(400);
  const after = (await state()).player;
  check('a touch drag walks the player', walking.player.status === 'WALK' && after.position[0] > before[0] + 1,
        `status ${walking.player.status}, from ${before} to ${after.position}`);
  check('a second finger on the dash button (above the home bar) speeds the walk up, and letting it go slows it down',
        dashing.player.status === 'WALK' && dashing.player.moveSpeed > walking.player.moveSpeed &&
        walkingAgain.player.status === 'WALK' && walkingAgain.player.moveSpeed === walking.player.moveSpeed,
        `speed ${walking.player.moveSpeed} -> ${dashing.player.moveSpeed} (${dashing.player.status}) -> ${walkingAgain.player.moveSpeed} (${walkingAgain.player.status})`);
  check('the player stops when the finger is lifted', after.status === 'IDLE', after.status);
  await page.screenshot({ path: OUT + '/web_walk.png' });
  const cost = await frameCost(2);
  console.log(costLine(W * DPR, H * DPR, cost));
  check('a frame does not wait for the GPU to ask whether the pictures it draws into are complete',
        cost.frames > 10 && cost.waits * 4 < cost.frames, `${cost.waits} waits in ${cost.frames} frames`);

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
  scr = await screenOf(page);
  const short = (await state()).camera.halfHeight;
  check('the game follows a new shape of the page', scr.backing[0] === W * DPR && scr.backing[1] === 640 * DPR && short < tall - 1,
        `canvas ${scr.backing}, half height ${tall} -> ${short}`);

  // 7. A new pixel ratio (the page zoomed, or moved to another screen): the backing store follows
  // it, the view of the room stays as it was, and a touch still lands where it is aimed.
  await cdp.send('Emulation.setDeviceMetricsOverride', { width: W, height: 640, deviceScaleFactor: 2, mobile: true });
  await page.waitForTimeout(500);
  scr = await screenOf(page);
  s = await state();
  check('the backing store follows a new pixel ratio', scr.ratio === 2 && scr.backing[0] === W * 2 && scr.backing[1] === 640 * 2 &&
        JSON.stringify(s.camera.window) === JSON.stringify(scr.backing) && Math.abs(s.camera.halfHeight - short) < 1e-3,
        `${JSON.stringify(scr)}, window ${s.camera.window}, half height ${short} -> ${s.camera.halfHeight}`);
  console.log(costLine(W * 2, 640 * 2, await frameCost(2)));
  await cdp.send('Emulation.setDeviceMetricsOverride', { width: W, height: 640, deviceScaleFactor: 1, mobile: true });
  await page.waitForTimeout(500);
  console.log(costLine(W, 640, await frameCost(2)));

  // 8. A browser that does not tell the canvas's box in device pixels (Safari): the page rounds
  // the CSS size times the ratio itself, and follows a new shape as well.
  const plain = await browser.newContext({ viewport: { width: W, height: H }, hasTouch: true, isMobile: true, deviceScaleFactor: DPR });
  const other = await plain.newPage();
  await other.addInitScript(() => { delete ResizeObserverEntry.prototype.devicePixelContentBoxSize; });
  await other.goto(URL);
  await other.waitForFunction(() => {
    const k = window.kestrune, s = k && k.ready && k.state();
    return s && s.activeScene === 'Title' && s.title.revealed && s.title.firstLaunchWindow && !s.fade.isFade;
  }, null, { timeout: 120000 });
  const first = await screenOf(other);
  // A mouse (a desktop browser's, zoomed): its click lands where it is aimed as a touch does.
  await other.waitForTimeout(500);
  await other.mouse.click(TITLE_OK.x, TITLE_OK.y);
  await other.waitForTimeout(500);
  const closed = await other.evaluate(() => window.kestrune.state().title.firstLaunchWindow);
  check('a mouse click on the welcome window\'s button closes it', closed === false, `the window is still ${closed ? 'open' : '?'}`);
  await other.setViewportSize({ width: 360, height: 700 });
  await other.waitForTimeout(500);
  const turned = await screenOf(other);
  await (await plain.newCDPSession(other)).send('Emulation.setDeviceMetricsOverride', { width: 360, height: 700, deviceScaleFactor: 1.5, mobile: true });
  await other.waitForTimeout(500);
  const zoomed = await screenOf(other);
  check('without the device-pixel box the page rounds the CSS size times the ratio, and follows shape and ratio',
        first.backing[0] === W * DPR && first.backing[1] === H * DPR && turned.backing[0] === 360 * DPR && turned.backing[1] === 700 * DPR &&
        zoomed.backing[0] === 540 && zoomed.backing[1] === 1050, `${first.backing}, then ${turned.backing}, then ${zoomed.backing}`);
  await plain.close();

  // 9. A browser without what the game needs is told so, plainly, instead of a black page.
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
