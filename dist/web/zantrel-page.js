// The page around the game: the save area kept in IndexedDB, sound that
// starts on the first touch or key, full screen on the first touch, the
// phone's keyboard for the name boxes, the request to turn a phone held
// upright, the offline cache, and exporting and importing the saves.
'use strict';
(function () {
  const canvas = document.getElementById('canvas');
  const typing = document.getElementById('typing');
  const notice = document.getElementById('notice');
  const turn = document.getElementById('turn');
  const loading = document.getElementById('loading');
  // A test page sets window.zantrelTest = {args: [...], memorySaves: bool} before this script.
  const test = window.zantrelTest || null;
  const SAVE_DIR = '/save';

  let noticeTimer = 0;
  function say(text, ms) {
    notice.textContent = text;
    notice.style.display = 'block';
    clearTimeout(noticeTimer);
    noticeTimer = setTimeout(() => { notice.style.display = 'none'; }, ms || 6000);
  }

  // ---- saves in IndexedDB -------------------------------------------------
  let storageOk = true, storageTold = false, syncing = false, syncAgain = false;
  function storageFailed(why) {
    storageOk = false;
    if (storageTold) return;
    storageTold = true;
    console.warn('zantrel: saves cannot be kept: ' + why);
    say('This browser cannot keep your progress (private browsing or full storage). The game plays on; export your saves from the options to keep them.', 10000);
  }
  function flush() {
    if (!storageOk || !Module.FS || test && test.memorySaves) return;
    if (syncing) { syncAgain = true; return; }
    syncing = true;
    Module.FS.syncfs(false, err => {
      syncing = false;
      if (err) storageFailed(err && (err.message || err.errno || err));
      Module.zantrelFlushes = (Module.zantrelFlushes || 0) + 1;
      if (syncAgain) { syncAgain = false; flush(); }
    });
  }
  function mountSaves() {
    const FS = Module.FS;
    FS.mkdir(SAVE_DIR);
    if (test && test.memorySaves) return;
    if (typeof indexedDB === 'undefined') { storageFailed('no IndexedDB'); return; }
    try {
      FS.mount(FS.filesystems.IDBFS, {}, SAVE_DIR);
    } catch (e) { storageFailed(e); return; }
    Module.addRunDependency('saves');
    FS.syncfs(true, err => {
      if (err) storageFailed(err.message || err);
      Module.removeRunDependency('saves');
    });
  }

  // ---- export and import of the whole save area ---------------------------
  // One file: "ZANTREL-SAVES 1\n" then, per file, "<path>\n<bytes>\n<base64>\n".
  function listFiles(dir, out, prefix) {
    const FS = Module.FS;
    for (const name of FS.readdir(dir)) {
      if (name === '.' || name === '..') continue;
      const path = dir + '/' + name, rel = prefix + name;
      const st = FS.stat(path);
      if (FS.isDir(st.mode)) listFiles(path, out, rel + '/');
      else if (FS.isFile(st.mode)) out.push(rel);
    }
    return out;
  }
  function toBase64(bytes) {
    let s = '';
    for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(s);
  }
  function exportSaves() {
    const FS = Module.FS;
    let text = 'ZANTREL-SAVES 1\n';
    for (const rel of listFiles(SAVE_DIR, [], '')) {
      const bytes = FS.readFile(SAVE_DIR + '/' + rel);
      text += rel + '\n' + bytes.length + '\n' + toBase64(bytes) + '\n';
    }
    return text;
  }
  // Checks the whole file before writing anything: a damaged file changes nothing.
  function importSaves(text) {
    const lines = text.split('\n');
    if (lines[0] !== 'ZANTREL-SAVES 1') throw new Error('not a Zantrel saves file');
    const files = [];
    for (let i = 1; i + 2 < lines.length; i += 3) {
      const rel = lines[i], size = Number(lines[i + 1]);
      // Only plain relative names inside the save area.
      if (!/^[^/\\][^\\]*$/.test(rel) || rel.split('/').some(p => p === '' || p === '.' || p === '..'))
        throw new Error('a file name that leaves the save area: ' + rel);
      const raw = atob(lines[i + 2]);
      if (raw.length !== size) throw new Error('a damaged file: ' + rel);
      const bytes = new Uint8Array(raw.length);
      for (let k = 0; k < raw.length; ++k) bytes[k] = raw.charCodeAt(k);
      files.push([rel, bytes]);
    }
    const FS = Module.FS;
    for (const [rel, bytes] of files) {
      const parts = rel.split('/');
      let dir = SAVE_DIR;
      for (const p of parts.slice(0, -1)) {
        dir += '/' + p;
        try { FS.mkdir(dir); } catch (e) { /* already there */ }
      }
      FS.writeFile(SAVE_DIR + '/' + rel, bytes);
    }
    flush();
    return files.length;
  }
  function download(name, text) {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([text], {type: 'application/octet-stream'}));
    a.download = name;
    document.body.appendChild(a);
    a.click();
    setTimeout(() => { URL.revokeObjectURL(a.href); a.remove(); }, 1000);
  }
  function pickAndImport() {
    const input = document.createElement('input');
    input.type = 'file';
    input.accept = '.zantrel-saves,text/plain';
    input.onchange = () => {
      const f = input.files && input.files[0];
      if (!f) return;
      f.text().then(t => {
        const n = importSaves(t);
        say('Imported ' + n + ' save files; the game starts again with them.');
        setTimeout(() => location.reload(), 1500);
      }).catch(e => say('Not imported: ' + e.message));
    };
    input.click();
  }

  // ---- first touch or key: sound, full screen ------------------------------
  let unlocked = false;
  function audioContext() { return Module.SDL2 && Module.SDL2.audioContext; }
  function firstGesture(e) {
    const ctx = audioContext();
    if (ctx && ctx.state === 'suspended' && !document.hidden) ctx.resume();
    if (ctx) unlocked = true;
    if (e.type === 'touchstart' && !document.fullscreenElement && document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen({navigationUI: 'hide'}).catch(() => {});
      if (screen.orientation && screen.orientation.lock) screen.orientation.lock('landscape').catch(() => {});
    }
  }
  for (const ev of ['touchstart', 'mousedown', 'keydown'])
    window.addEventListener(ev, firstGesture, {capture: true, passive: true});
  // Sound stops with the page out of sight and goes on where it was.
  document.addEventListener('visibilitychange', () => {
    const ctx = audioContext();
    if (document.hidden) {
      if (ctx) ctx.suspend();
      flush();
    } else if (ctx && unlocked) {
      ctx.resume();
    }
  });
  window.addEventListener('pagehide', flush);

  // ---- the phone's keyboard for the name boxes -----------------------------
  let lastRealKey = 0;
  window.addEventListener('keydown', e => {
    if (e.key && (e.key.length === 1 || e.key === 'Backspace')) lastRealKey = performance.now();
  }, true);
  typing.addEventListener('input', e => {
    // A real keyboard already typed it through the game's key events.
    if (performance.now() - lastRealKey < 100) { typing.value = ''; return; }
    if (e.inputType && e.inputType.startsWith('delete')) Module._zantrel_key(8);
    else if (e.data) Module.ccall('zantrel_type', null, ['string'], [e.data]);
    typing.value = '';
  });
  typing.addEventListener('keydown', e => {
    if (e.key === 'Enter' && e.keyCode !== 13) Module._zantrel_key(13);
  });
  canvas.addEventListener('touchend', () => {
    if (Module._zantrel_typing_wanted && Module._zantrel_typing_wanted()) {
      typing.focus({preventScroll: true});
    } else if (document.activeElement === typing) {
      typing.blur();
    }
  }, {passive: true});

  // ---- a phone held upright -------------------------------------------------
  // The game's picture is 4:3; held upright a phone shows it less than 560
  // CSS pixels wide, where its text is too small to read: ask to turn it.
  const MIN_WIDTH = 560;
  function checkShape() {
    const w = window.innerWidth, h = window.innerHeight;
    const pictureWidth = Math.min(w, h * 4 / 3);
    turn.style.display = h > w && pictureWidth < MIN_WIDTH && !test ? 'flex' : 'none';
  }
  window.addEventListener('resize', checkShape);
  checkShape();

  // ---- the game -------------------------------------------------------------
  const Module = window.Module = {
    canvas: canvas,
    arguments: test ? test.args : [],
    noInitialRun: true,
    print: t => console.log(t),
    printErr: t => console.warn(t),
    preRun: [() => mountSaves()],
    onRuntimeInitialized: () => {
      loading.style.display = 'none';
      Module.zantrelStarted = performance.now();
      if (test && test.beforeMain) test.beforeMain(Module);
      try {
        Module.zantrelExit = Module.callMain(Module.arguments);
      } catch (e) {
        if (e !== 'unwind' && !(e && e.name === 'ExitStatus')) throw e;
      }
      // A headless run has ended here; a windowed one goes on frame by frame.
      if (test && test.afterMain) test.afterMain(Module);
    },
    zantrelSaved: () => flush(),
    zantrelEnded: rc => { Module.zantrelExit = rc; },
    zantrelExportSaves: () => download('zantrel.zantrel-saves', exportSaves()),
    zantrelImportSaves: () => pickAndImport(),
    zantrelExportText: exportSaves,
    zantrelImportText: importSaves,
    zantrelStorageOk: () => storageOk,
  };
  setInterval(flush, 5000);  // removals are kept too (writes are kept at once)

  // ---- offline ----------------------------------------------------------------
  if ('serviceWorker' in navigator && !test && location.protocol !== 'file:') {
    navigator.serviceWorker.register('sw.js').catch(e => console.warn('zantrel: no offline copy: ' + e));
  }
})();
