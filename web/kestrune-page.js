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
  let syncing = false, syncAgain = false;
  function persist(done) {
    if (syncing) { syncAgain = true; return; }
    syncing = true;
    Module.FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.warn('kestrune: saving to the browser storage failed', err);
      else window.kestrune.saved++;
      if (done) done(err);
      if (syncAgain) { syncAgain = false; persist(); }
    });
  }
  window.kestrune.persist = persist;
  // The game's state as the automation driver dumps it.
  window.kestrune.state = function () { return JSON.parse(Module.UTF8ToString(Module._kestrune_state())); };

  const args = [];
  const insets = safeInsets();
  if (insets.some(v => v > 0)) {
    // The game's reference frame is 1280 pixels across, scaled to the canvas's width.
    const w = window.innerWidth, h = window.innerHeight, k = 1280 / w;
    args.push('--safe-area', [insets[3] * k, insets[0] * k, (w - insets[1] - insets[3]) * k,
                              (h - insets[0] - insets[2]) * k].map(v => v.toFixed(1)).join(','));
  }
  args.push('--size', Math.max(64, Math.round(window.innerWidth)) + 'x' + Math.max(64, Math.round(window.innerHeight)));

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
      window.addEventListener('resize', function () {
        Module._kestrune_resize(Math.max(64, Math.round(window.innerWidth)), Math.max(64, Math.round(window.innerHeight)));
      });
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
