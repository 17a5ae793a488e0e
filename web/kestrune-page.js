// The page around the game: checks what the browser has, shows the loading of the assets, keeps
// the saves in the browser's storage, starts the sound on the first touch and turns the phone's
// back gesture into the back key.
(function () {
  'use strict';
  const canvas = document.getElementById('canvas');
  const bar = document.querySelector('#loading div');
  const message = document.getElementById('message');
  const SAVE_DIR = '/libsdl';  // where SDL keeps the game's data folder in the page

  function tell(text) {
    document.getElementById('loading').style.display = 'none';
    message.textContent = text;
    message.style.display = 'block';
    window.kestrune.failed = text;
  }
  window.kestrune = { ready: false, saved: 0, failed: '' };

  // What the game needs of the browser: WebAssembly, WebGL and IndexedDB.
  const lacks = [];
  if (typeof WebAssembly !== 'object') lacks.push('WebAssembly');
  try {
    const probe = document.createElement('canvas');
    if (!(probe.getContext('webgl') || probe.getContext('experimental-webgl'))) lacks.push('WebGL');
  } catch (e) { lacks.push('WebGL'); }
  if (!window.indexedDB) lacks.push('IndexedDB');
  if (lacks.length) {
    tell('このブラウザではプレイできません（' + lacks.join('、') + 'がありません）。\n' +
         'This browser cannot run the game: it lacks ' + lacks.join(', ') + '.');
    return;
  }

  // Drawing: SDL asks whether the framebuffer is complete each time the game draws into a picture
  // of its own (a few times a frame), and in a browser that question waits for the GPU to finish
  // all the drawing before it: at a phone's full resolution most of a frame went waiting. A
  // framebuffer found complete with a texture stays complete until a texture or a framebuffer is
  // made anew or let go, so the answer is kept until then.
  for (const name of ['WebGLRenderingContext', 'WebGL2RenderingContext']) {
    const GL = window[name];
    if (!GL) continue;
    const P = GL.prototype;
    const drawn = new WeakMap();     // context -> { fb, texture }: the framebuffer drawn into and its colour
    const complete = new WeakMap();  // context -> Map(framebuffer -> Set of colour textures it was complete with)
    const before = (f, first) => function (...a) { first.apply(this, a); return f.apply(this, a); };
    const forget = function () { complete.delete(this); };
    const isDraw = function (target) { return target === this.FRAMEBUFFER || target === this.DRAW_FRAMEBUFFER; };
    P.bindFramebuffer = before(P.bindFramebuffer, function (target, fb) {
      if (isDraw.call(this, target)) drawn.set(this, fb ? { fb, texture: null } : null);
    });
    P.framebufferTexture2D = before(P.framebufferTexture2D, function (target, attachment, textarget, texture) {
      const d = drawn.get(this);
      if (isDraw.call(this, target) && d && attachment === this.COLOR_ATTACHMENT0) d.texture = texture;
      else complete.delete(this);  // any other attachment: nothing known is kept
    });
    for (const f of ['texImage2D', 'texStorage2D', 'copyTexImage2D', 'deleteTexture', 'deleteFramebuffer',
                     'framebufferRenderbuffer', 'renderbufferStorage', 'deleteRenderbuffer'])
      if (P[f]) P[f] = before(P[f], forget);
    const check = P.checkFramebufferStatus;
    P.checkFramebufferStatus = function (target) {
      const d = isDraw.call(this, target) ? drawn.get(this) : null, known = complete.get(this);
      if (d && d.texture && known && known.has(d.fb) && known.get(d.fb).has(d.texture)) return this.FRAMEBUFFER_COMPLETE;
      const status = check.call(this, target);
      if (d && d.texture && status === this.FRAMEBUFFER_COMPLETE) {
        const map = known || new Map();
        complete.set(this, map);
        if (!map.has(d.fb)) map.set(d.fb, new Set());
        map.get(d.fb).add(d.texture);
      }
      return status;
    };
  }

  // Sound: browsers start an AudioContext suspended until the player touches the page.
  const audioContexts = [];
  for (const name of ['AudioContext', 'webkitAudioContext']) {
    const Original = window[name];
    if (!Original) continue;
    window[name] = function (...args) { const c = new Original(...args); audioContexts.push(c); return c; };
    window[name].prototype = Original.prototype;
  }
  window.kestrune.soundState = function () {
    return audioContexts.length ? audioContexts.map(c => c.state).join(',') : 'none';
  };
  function resumeSound() {
    for (const c of audioContexts) if (c.state !== 'running') c.resume();
  }
  for (const type of ['touchstart', 'touchend', 'pointerdown', 'keydown'])
    window.addEventListener(type, resumeSound, { capture: true, passive: true });

  // The phone's back gesture (or the browser's back button) is the back key: the game pauses as
  // when a phone sends it to the background. A touch (or a key) brings it back where it was.
  const paused = document.getElementById('paused');
  function pressBack() {
    for (const type of ['keydown', 'keyup'])
      window.dispatchEvent(new KeyboardEvent(type, { key: 'Escape', code: 'Escape', keyCode: 27, which: 27, bubbles: true }));
  }
  history.replaceState({ kestrune: 'base' }, '');
  history.pushState({ kestrune: 'game' }, '');
  window.addEventListener('popstate', function () {
    history.pushState({ kestrune: 'game' }, '');
    pressBack();
  });
  window.kestrune.back = pressBack;
  function backInFront() {
    if (window.kestrune.ready && !document.hidden && Module._kestrune_in_background()) Module._kestrune_foreground();
  }
  for (const type of ['touchstart', 'mousedown', 'keydown'])
    window.addEventListener(type, function (e) { if (!(e.key === 'Escape' && !e.isTrusted)) backInFront(); }, { capture: true, passive: true });
  setInterval(function () {
    if (window.kestrune.ready) paused.style.display = Module._kestrune_in_background() ? 'block' : 'none';
  }, 250);

  // The safe area (notches, rounded corners, the home bar), in CSS pixels.
  function safeInsets() {
    const s = getComputedStyle(document.getElementById('safe'));
    return ['Top', 'Right', 'Bottom', 'Left'].map(k => parseFloat(s['padding' + k]) || 0);
  }

  // Saves: the data folder lives in IndexedDB. The game writes each save whole beside the old one
  // and renames it over; a copy of the folder goes to IndexedDB in one transaction shortly after,
  // so what is stored is always a whole save (the new one or the previous one).
  // A copy asked for while one runs is made after it (the folder may have changed meanwhile), and
  // whoever asked hears when the copy that holds their change is stored.
  let syncing = false, again = false, waiting = [];
  function persist(done) {
    if (done) waiting.push(done);
    if (syncing) { again = true; return; }
    syncing = true;
    again = false;
    const told = waiting;
    waiting = [];
    Module.FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.warn('kestrune: saving to the browser storage failed', err);
      else window.kestrune.saved++;
      for (const f of told) f(err);
      if (again) persist();
    });
  }
  window.kestrune.persist = persist;
  // The game's state as the automation driver dumps it.
  window.kestrune.state = function () { return JSON.parse(Module.UTF8ToString(Module._kestrune_state())); };

  // The canvas's backing store is the screen's own pixels: its CSS size times the device pixel
  // ratio, rounded, so that the pixel art and the text are drawn at the phone's full sharpness
  // (the browser shows it at its CSS size, scaling pixelated where the rounding leaves a sliver).
  // Where the browser reports the exact box of device pixels the canvas covers, that is used, but
  // only when it agrees with the ratio to a pixel (an emulated ratio leaves it in CSS pixels).
  function cssSize() {
    const r = canvas.getBoundingClientRect();
    return [r.width || window.innerWidth, r.height || window.innerHeight];
  }
  let exact = null;  // { css, ratio, box } as the browser last reported the device-pixel box
  function devicePixels() {
    const css = cssSize(), ratio = window.devicePixelRatio || 1;
    if (exact && exact.ratio === ratio && exact.css[0] === css[0] && exact.css[1] === css[1]) return exact.box;
    return css.map(v => Math.max(64, Math.round(v * ratio)));
  }
  let sized = devicePixels();
  window.kestrune.screen = () => ({ css: cssSize(), ratio: window.devicePixelRatio || 1, backing: [canvas.width, canvas.height] });

  // The safe area in the game's reference frame: 1280 x 1920, fitted whole into the screen and
  // centred (a taller screen has reference pixels above and below it, a wider one beside it).
  let insetsSeen = false;  // once the screen has had insets, a screen without them is said so too
  function safeArea() {
    const insets = safeInsets();
    if (!insets.some(v => v > 0) && !insetsSeen) return null;
    insetsSeen = true;
    const [w, h] = cssSize(), k = Math.min(w / 1280, h / 1920);
    const ox = (w - 1280 * k) / 2, oy = (h - 1920 * k) / 2;
    return [(insets[3] - ox) / k, (insets[0] - oy) / k, (w - insets[1] - insets[3]) / k, (h - insets[0] - insets[2]) / k];
  }

  const args = [];
  const area = safeArea();
  if (area) args.push('--safe-area', area.map(v => v.toFixed(1)).join(','));
  args.push('--size', sized[0] + 'x' + sized[1]);

  // A new size of the page (a turned phone, the browser's bars), or a new pixel ratio (zoom, a
  // move to another screen): the backing store, and with it the game's fitting, follows.
  // The insets can change with no resize (a phone turned half-way round): they are looked at too.
  let areaSaid = area ? area.join() : '';
  function fit() {
    const size = devicePixels();
    if (size[0] !== sized[0] || size[1] !== sized[1] || canvas.width !== size[0] || canvas.height !== size[1]) {
      sized = size;
      Module._kestrune_resize(size[0], size[1]);
    }
    const now = safeArea();
    if (now && now.join() !== areaSaid) {
      areaSaid = now.join();
      Module._kestrune_safe_area(now[0], now[1], now[2], now[3]);
    }
  }
  function followTheScreen() {
    if (typeof ResizeObserverEntry === 'function' && 'devicePixelContentBoxSize' in ResizeObserverEntry.prototype) {
      new ResizeObserver(function (entries) {
        const e = entries[entries.length - 1], box = e.devicePixelContentBoxSize[0];
        const css = cssSize(), ratio = window.devicePixelRatio || 1;
        const b = [box.inlineSize, box.blockSize];
        exact = b.every((v, i) => v >= 64 && Math.abs(v - css[i] * ratio) <= 1) ? { css, ratio, box: b } : null;
        fit();
      }).observe(canvas, { box: 'device-pixel-content-box' });
    }
    window.addEventListener('resize', fit);
    window.addEventListener('orientationchange', fit);
    // The ratio alone can change (zoom, another screen) with no resize: a query on the ratio of
    // now tells when it stops matching, and a look four times a second catches what no event tells.
    (function watchRatio() {
      if (!window.matchMedia) return;
      const query = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
      const changed = function () { query.removeEventListener('change', changed); fit(); watchRatio(); };
      query.addEventListener('change', changed);
    })();
    setInterval(fit, 250);
  }

  window.Module = {
    canvas: canvas,
    arguments: args,
    preRun: [function () {
      const FS = Module.FS;
      FS.mkdir(SAVE_DIR);
      FS.mount(Module.IDBFS, {}, SAVE_DIR);
      Module.addRunDependency('kestrune-saves');
      FS.syncfs(true, function (err) {
        if (err) console.warn('kestrune: reading the browser storage failed', err);
        Module.removeRunDependency('kestrune-saves');
      });
    }],
    postRun: [function () {
      followTheScreen();
      fit();
      setInterval(persist, 1000);
      document.addEventListener('visibilitychange', function () { if (document.hidden) { Module._kestrune_background(); persist(); } });
      window.addEventListener('pagehide', function () { persist(); });
    }],
    onRuntimeInitialized: function () {
      document.getElementById('loading').style.display = 'none';
      window.kestrune.ready = true;
      canvas.focus();
    },
    setStatus: function (text) {
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
      if (m) bar.style.width = (100 * Number(m[1]) / Number(m[2])).toFixed(1) + '%';
    },
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    onAbort: function (what) { tell('ゲームを続けられません / The game stopped: ' + what); },
  };
  window.addEventListener('error', function (e) {
    if (!window.kestrune.ready && /wasm|WebAssembly/i.test(String(e.message))) tell('ゲームを読み込めません / The game could not load: ' + e.message);
  });

  const script = document.createElement('script');
  script.src = 'kestrune.js';
  script.onerror = function () { tell('ゲームを読み込めません / The game could not be loaded.'); };
  document.body.appendChild(script);
})();
