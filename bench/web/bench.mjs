// The web build against the bare SDL page, both opened in the same headless Chromium on the same
// phone-sized screen, RUNS times each: the page's start to its first title frame (the bare page:
// to its first frame), and a frame's cost in the busiest part of play (the centre hall walked
// through, against the bare page's full frame of pixel art), as the time the browser spends in the
// frame callback, and the time from one frame to the next (which holds the drawing the browser does
// after the callback, at the canvas's size). Both pages draw at the screen's own pixels, so the screen is measured at a
// phone's device pixel ratio of 3 (a 1170 x 2532 canvas) and, as a second table, at a ratio of 1
// (RATIOS=3,1 by default). Prints a table of medians and ratios for each.
import { createRequire } from 'module';

const require = createRequire(process.env.PW_DIR + '/');
const { chromium } = require('playwright-core');
const URL = process.env.URL, RUNS = Number(process.env.RUNS || 3);
const RATIOS = (process.env.RATIOS || '3,1').split(',').map(Number);
const W = 390, H = 844, DATA = '/libsdl/Kestrune/KestruneII';
const scale = W / 1280, top = (H - 1920 * scale) / 2;
const CONTINUE = { x: 640 * scale, y: 1652 * scale + top };

// Times every frame callback the page's code asks the browser for.
function timeFrames() {
  window.frameCosts = [];
  window.frameStarts = [];
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = cb => raf(t => {
    const start = performance.now();
    cb(t);
    window.frameCosts.push(performance.now() - start);
    window.frameStarts.push(start);
  });
}
// Marks the first frame on which the title is shown, uncovered.
function watchTitle() {
  const raf = window.requestAnimationFrame.bind(window);
  const look = () => {
    const k = window.kestrune;
    if (k && k.ready) {
      const s = k.state();
      if (s.activeScene === 'Title' && s.title.revealed && s.fade.alpha === 0) { window.titleFirstFrame = performance.now(); return; }
    }
    raf(look);
  };
  raf(look);
}

const median = v => { const s = [...v].sort((a, b) => a - b); return s.length ? s[Math.floor(s.length / 2)] : NaN; };
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'],
});
async function fresh(ratio) {
  const context = await browser.newContext({ viewport: { width: W, height: H }, hasTouch: true, isMobile: true, deviceScaleFactor: ratio });
  return { context, page: await context.newPage() };
}
// The canvas's backing store, which must be the screen's own pixels for the numbers to mean a phone.
async function backing(page, ratio, what) {
  const [w, h] = await page.evaluate(() => { const c = document.getElementById('canvas'); return [c.width, c.height]; });
  if (Math.abs(w - W * ratio) > 1 || Math.abs(h - H * ratio) > 1)
    throw new Error(`${what} draws into ${w}x${h} at a pixel ratio of ${ratio}, not the screen's ${W * ratio}x${H * ratio}`);
  return `${w}x${h}`;
}
async function frameCost(page, seconds) {  // -> [median callback, median interval]
  await page.evaluate(() => { window.frameCosts = []; window.frameStarts = []; });
  await page.waitForTimeout(seconds * 1000);
  const [costs, starts] = await page.evaluate(() => [window.frameCosts, window.frameStarts]);
  return [median(costs), median(starts.slice(1).map((t, i) => t - starts[i]))];
}

const line = (what, game, bare, unit) =>
  console.log(`${what.padEnd(44)} ${median(game).toFixed(2).padStart(9)} ${median(bare).toFixed(2).padStart(9)} ${unit.padEnd(3)} ${(median(game) / median(bare)).toFixed(2).padStart(7)}`);
const tables = [];
for (const ratio of RATIOS) {
  const rows = { startGame: [], startBare: [], frameGame: [], frameBare: [], stepGame: [], stepBare: [] }, canvases = {};
  const frames = async (page, seconds, cost, step) => { const [c, i] = await frameCost(page, seconds); cost.push(c); step.push(i); };
  for (let run = 0; run < RUNS; run++) {
    // The bare page.
    let { context, page } = await fresh(ratio);
    await page.addInitScript(timeFrames);
    await page.goto(URL + 'bare.html');
    await page.waitForFunction(() => window.bareFirstFrame, null, { timeout: 60000 });
    rows.startBare.push(await page.evaluate(() => window.bareFirstFrame));
    canvases.bare = await backing(page, ratio, 'the bare page');
    await frames(page, 3, rows.frameBare, rows.stepBare);
    await context.close();

    // The game: start to the title, then a continued game in the centre hall, walked by a drag.
    ({ context, page } = await fresh(ratio));
    await page.addInitScript(timeFrames);
    await page.addInitScript(watchTitle);
    await page.goto(URL);
    await page.waitForFunction(() => window.titleFirstFrame, null, { timeout: 120000, polling: 50 });
    rows.startGame.push(await page.evaluate(() => window.titleFirstFrame));
    canvases.game = await backing(page, ratio, 'the game');
    await page.evaluate(d => {
      const save = { EventData: { type: 'list<string>', value: [] }, ItemData: { type: 'list<string>', value: [] },
                     PlayableCharacter: { type: 'string', value: 'Hero' },
                     QuestData: { type: 'map<string,bool>', value: { 'オープニング': true } } };
      Module.FS.writeFile(d + '/savedata.es3', JSON.stringify(save));
    }, DATA);
    await page.evaluate(() => new Promise((ok, no) => window.kestrune.persist(e => (e ? no(e) : ok()))));
    await page.reload();
    await page.waitForFunction(() => window.titleFirstFrame && window.kestrune.state().title.continueEnabled, null, { timeout: 120000 });
    await page.waitForTimeout(1500);
    await page.touchscreen.tap(CONTINUE.x, CONTINUE.y);
    await page.waitForFunction(() => { const s = window.kestrune.state(); return s.activeScene === 'Castle_1F_Center' && s.player && s.player.active && !s.fade.isFade; }, null, { timeout: 60000 });
    const cdp = await context.newCDPSession(page);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: W / 2, y: H * 0.6, id: 1 }] });
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x: W / 2 + 60, y: H * 0.6, id: 1 }] });
    await frames(page, 2, rows.frameGame, rows.stepGame);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await context.close();
  }
  tables.push({ ratio, rows, canvases });
}
await browser.close();

for (const { ratio, rows, canvases } of tables) {
  console.log(`web (headless Chromium, ${W}x${H} at pixel ratio ${ratio}: canvas ${canvases.game}, bare ${canvases.bare}; ${RUNS} runs, medians)`);
  console.log(`${''.padEnd(44)} ${'game'.padStart(9)} ${'bare'.padStart(9)}     ${'ratio'.padStart(7)}`);
  line('page start to the first title frame', rows.startGame, rows.startBare, 'ms');
  line('a frame in the centre hall, walking (callback)', rows.frameGame, rows.frameBare, 'ms');
  line('one frame to the next, in the hall', rows.stepGame, rows.stepBare, 'ms');
}
