// The browser backend's page side (linked with --js-library beside web.cpp):
// the page's listeners, the one record of what they saw (Module.halvex), and
// the calls web.cpp makes into the page. Nothing here decides a rule of the
// program or owns one of its numbers: keys go to the neutral code as
// positions, typed letters and Windows virtual-key codes, focus changes as
// events, and every code, event kind and button bit comes from web.cpp's
// tables (Module.halvex.tables).
const LibraryHalvexWeb = {
  // Whether a key's browser action stays: the key table's rows that keep it
  // (h.tables.kept: F5, F11, F12, the keys that move or edit). With Ctrl every
  // key is the browser's (Ctrl+R, Ctrl+W, Ctrl+T...) except Ctrl+S, the
  // program's screenshot, and the modifiers.
  $HalvexKept: {
    kept: function(h, key, e) {
      if (e.ctrlKey || e.metaKey) return !(e.code in h.tables.modifiers) && !HalvexKept.isS(key);
      return h.tables.kept.includes(e.code);
    },
    // The S key, by the letter it types or, where it types none, its place.
    isS: function(key) {
      return key.letter === 'S' || (key.letter === '' && key.position === 'S'.charCodeAt(0) - 0x41);
    },
  },

  // The page side's pieces, each installed once by web_start.
  $HalvexPage__deps: ['$HalvexKept'],
  $HalvexPage: {
    // ---- the record ---------------------------------------------------------
    // Events wait in queue until the next pump; keys live in down (code ->
    // key) and tapped (released before any snapshot saw them); shown holds
    // the keys the last snapshot showed down; layout holds the Latin letter
    // typed at each of the 26 letter positions, '?' until known.
    record: function(tables) {
      return Module.halvex = {
        tables: tables, queue: [], down: new Map(), tapped: [], shown: new Set(), layout: new Array(26).fill('?'),
        lastPump: performance.now(), hiddenTotal: 0, hiddenSince: document.hidden ? performance.now() : -1,
        failedStep: '', failure: null, ended: false,
      };
    },

    // ---- keys ---------------------------------------------------------------
    // A key as the program sees it: the code of a key that is no letter key,
    // its letter position (0 for KeyA ... 25 for KeyZ, else -1) and the Latin
    // letter it types ('' for none). Null for a key the program ignores.
    keyOf: function(h, e) {
      const vk = h.tables.codes[e.code] || 0;
      const m = /^Key([A-Z])$/.exec(e.code);
      const position = m ? m[1].charCodeAt(0) - 0x41 : -1;
      const letter = /^[a-zA-Z]$/.test(e.key) ? e.key.toUpperCase() : '';
      if (position >= 0) h.layout[position] = letter;
      if (vk === 0 && position < 0 && letter === '') return null;
      return {vk: vk, position: position, letter: letter};
    },

    // The letters of the layout, where the browser can tell them before any
    // key is pressed.
    readLayout: function(h) {
      if (!navigator.keyboard || !navigator.keyboard.getLayoutMap) return;
      navigator.keyboard.getLayoutMap().then((map) => {
        for (let p = 0; p < 26; p++) {
          const typed = map.get('Key' + String.fromCharCode(0x41 + p));
          if (typed === undefined || h.layout[p] !== '?') continue;
          h.layout[p] = /^[a-zA-Z]$/.test(typed) ? typed.toUpperCase() : '';
        }
      }, () => {});
    },

    // While the program runs every key is the game's, wherever the page's
    // focus is: the page has no field to type into.
    listenKeys: function(h) {
      window.addEventListener('keydown', (e) => {
        const key = HalvexPage.keyOf(h, e);
        if (!key || h.ended) return;
        // Cmd (a Mac's Ctrl) with S saves as Ctrl+S does. Keys let go while
        // Cmd is down send no key-up on a Mac, so they count once, as a tap,
        // and every other Cmd shortcut stays the browser's.
        if (e.metaKey) {
          if (!HalvexKept.isS(key)) return;
          e.preventDefault();
          h.tapped.push({vk: h.tables.codes.ControlLeft, position: -1, letter: ''}, key);
          return;
        }
        if (!HalvexKept.kept(h, key, e)) e.preventDefault();
        if (!e.repeat && !h.down.has(e.code)) h.down.set(e.code, key);
      });
      window.addEventListener('keyup', (e) => {
        const key = h.down.get(e.code);
        if (key === undefined) return;
        h.down.delete(e.code);
        if (!key.seen) h.tapped.push(key);
      });
    },

    // ---- focus --------------------------------------------------------------
    // Keys let go of while the page has no focus never send their key-up, so
    // they are forgotten here; letting go of them is the program's own rule.
    listenFocus: function(h) {
      const E = h.tables.events;
      window.addEventListener('blur', () => {
        h.down.clear();
        h.queue.push([E.focusLost, 0, 0, 0]);
      });
      window.addEventListener('focus', () => h.queue.push([E.focusGained, 0, 0, 0]));
    },

    // ---- pointer and wheel --------------------------------------------------
    listenPointer: function(h, canvas) {
      const E = h.tables.events, B = h.tables.buttons;
      // PointerEvent.buttons: 1 left, 2 right, 4 middle; PointerEvent.button:
      // 0 left, 1 middle, 2 right.
      const bits = (b) => (b & 1 ? B.left : 0) | (b & 2 ? B.right : 0) | (b & 4 ? B.middle : 0);
      const pointer = (e) => {
        const r = canvas.getBoundingClientRect();
        const x = Math.round((e.clientX - r.left) * canvas.width / Math.max(r.width, 1));
        const y = Math.round((e.clientY - r.top) * canvas.height / Math.max(r.height, 1));
        // A press made on the page is seen arriving as a mouse would: first
        // at that spot with the button still up. A finger has no hover of its
        // own, and without this its first touch would count as a button held
        // since before the program started.
        if (e.type === 'pointerdown') h.queue.push([E.pointer, x, y, bits(e.buttons & ~[1, 4, 2][e.button])]);
        h.queue.push([E.pointer, x, y, bits(e.buttons)]);
      };
      canvas.style.touchAction = 'none';
      for (const type of ['pointermove', 'pointerdown', 'pointerup', 'pointercancel']) {
        canvas.addEventListener(type, (e) => {
          if (type === 'pointerdown') {
            canvas.focus();
            canvas.setPointerCapture(e.pointerId);
          }
          pointer(e);
          e.preventDefault();
        });
      }
      canvas.addEventListener('contextmenu', (e) => e.preventDefault());
      canvas.addEventListener('wheel', (e) => {
        e.preventDefault();
        if (e.deltaY !== 0) h.queue.push([E.wheel, e.deltaY < 0 ? 1 : -1, 0, 0]);
      }, {passive: false});
    },

    // ---- the page: its size, its closing, its visibility ---------------------
    listenPage: function(h, canvas) {
      const E = h.tables.events;
      const resized = () => {
        if (!h.queue.some((q) => q[0] === E.resize)) h.queue.push([E.resize, 0, 0, 0]);
      };
      // The canvas's own box, not only the window: its size can change with no
      // window resize (the first layout settling, full screen, the page's own
      // styles), and a drawable left at an old size is shown stretched. The
      // window's resize still counts, for a change of pixel ratio (zoom).
      new ResizeObserver(resized).observe(canvas);
      window.addEventListener('resize', resized);
      document.addEventListener('fullscreenchange', resized);
      // A page kept for the back and forward buttons comes back running; only
      // one really closing ends the run.
      window.addEventListener('pagehide', (e) => {
        if (!e.persisted) h.queue.push([E.close, 0, 0, 0]);
      });
      document.addEventListener('visibilitychange', () => {
        const now = performance.now();
        if (document.hidden) {
          h.hiddenSince = now;
        } else if (h.hiddenSince >= 0) {
          h.hiddenTotal += now - h.hiddenSince;
          h.hiddenSince = -1;
        }
      });
      canvas.tabIndex = 0;
      canvas.focus();
    },

    // ---- the end of the run -------------------------------------------------
    // The runtime exiting (main returning at start-up, the last frame, a
    // fatal report), or a crash, which the browser leaves on the console. The
    // page's Module.onEnd(status, failure) hears of it first, once: failure
    // null unless a fatal report ended the run, else {step, message}; then the
    // page's own onExit, if it has one.
    hookEnd: function(h) {
      const end = (status) => {
        if (h.ended) return;
        h.ended = true;
        if (Module['onEnd']) Module['onEnd'](status, h.failure);
      };
      const pageExit = Module['onExit'];
      Module['onExit'] = (status) => {
        end(status | 0);
        if (pageExit) pageExit(status);
      };
      window.addEventListener('error', () => end(1));
    },
  },

  // Once, as the program starts: the record with web.cpp's tables (JSON),
  // handed to the page's Module.onTables(tables) if it has one; then the
  // listeners and the hook for the run's end.
  web_start__deps: ['$HalvexPage'],
  web_start: function(tablesJson) {
    const canvas = Module['canvas'];
    const h = HalvexPage.record(JSON.parse(UTF8ToString(tablesJson)));
    if (Module['onTables']) Module['onTables'](h.tables);
    HalvexPage.readLayout(h);
    HalvexPage.listenKeys(h);
    HalvexPage.listenFocus(h);
    HalvexPage.listenPointer(h, canvas);
    HalvexPage.listenPage(h, canvas);
    HalvexPage.hookEnd(h);
  },

  // The canvas's box as the program's screen: its size in device pixels and
  // the device pixels to a CSS pixel, as three doubles at size. The drawable
  // is the box's own device pixels, so the browser never resamples it; the
  // program's whole-number scale makes each of its pixels a sharp block.
  web_canvas_css_size: function(size) {
    const r = Module['canvas'].getBoundingClientRect();
    const ratio = window.devicePixelRatio || 1;
    const ok = r.width >= 1 && r.height >= 1;
    HEAPF64[size >> 3] = ok ? Math.round(r.width * ratio) : 0;
    HEAPF64[(size >> 3) + 1] = ok ? Math.round(r.height * ratio) : 0;
    HEAPF64[(size >> 3) + 2] = ratio;
  },

  // Sizes the drawable to the box's device pixels; the canvas's CSS box stays
  // as the page made it. Where the box is not a whole number of device pixels
  // the browser still stretches the drawable a little: nearest, not blurred.
  web_set_canvas_size: function(width, height) {
    const canvas = Module['canvas'];
    if (canvas.width !== width) canvas.width = width;
    if (canvas.height !== height) canvas.height = height;
    canvas.style.imageRendering = 'pixelated';
  },

  // The step of opening the window that failed, by its name in window_step.
  web_failed_step: function(step) { Module.halvex.failedStep = UTF8ToString(step); },

  // A fatal report is ending the run: kept for the page's onEnd.
  web_fatal_report: function(message) {
    const h = Module.halvex;
    if (h) h.failure = {step: h.failedStep, message: UTF8ToString(message)};
  },

  // The next queued event as {kind, a, b, c}; 0 when there is none.
  web_next_event: function(event) {
    const e = Module.halvex.queue.shift();
    if (!e) return 0;
    for (let i = 0; i < 4; i++) HEAP32[(event >> 2) + i] = e[i];
    return 1;
  },

  web_queue_pointer: function(x, y, buttons) {
    const h = Module.halvex;
    h.queue.push([h.tables.events.pointer, x, y, buttons]);
  },

  // The keys down and those tapped since the last snapshot: codes of keys
  // that are no letter keys into state, letter keys as (position, letter)
  // pairs into held (at most max pairs), the layout as 26 bytes. Returns the
  // number of pairs.
  web_keyboard_snapshot: function(state, layout, held, max) {
    const h = Module.halvex;
    let count = 0;
    const add = (key) => {
      if (key.vk) HEAPU8[state + key.vk] = 0x80;
      if ((key.position >= 0 || key.letter !== '') && count < max) {
        HEAP32[(held >> 2) + 2 * count] = key.position;
        HEAP32[(held >> 2) + 2 * count + 1] = key.letter === '' ? 0 : key.letter.charCodeAt(0);
        count++;
      }
    };
    const id = (key) => key.vk + ' ' + key.position + ' ' + key.letter;
    const holding = new Set(), now = new Set();
    h.down.forEach((key) => {
      key.seen = true;
      add(key);
      holding.add(id(key));
      now.add(id(key));
    });
    // A tap of a key this snapshot or the last shows down waits for the
    // next, so that the key shows up between them and every tap is a press
    // of its own, however slow the frames (a key held down now is down anyway).
    const later = [];
    for (const key of h.tapped) {
      const k = id(key);
      if (!h.shown.has(k) && !now.has(k)) {
        add(key);
        now.add(k);
      } else if (!holding.has(k)) {
        later.push(key);
      }
    }
    h.tapped = later;
    h.shown = now;
    for (let p = 0; p < 26; p++) HEAPU8[layout + p] = h.layout[p] === '' ? 0 : h.layout[p].charCodeAt(0);
    return count;
  },

  // The time of the latest pump, which the browser tests wait on.
  web_mark_pump: function() { Module.halvex.lastPump = performance.now(); },

  // The program's clock: the page's, less the time the tab spent hidden
  // since the program last read it (the loop does not run then, and the next
  // step must not cover it). It never stands still while it is read: leaving
  // for another page, the browser may still run a frame after the tab is
  // hidden, and that frame's pacing wait reads the clock until its time has
  // passed, which on a stopped clock would hold the tab for good.
  web_clock_ms: function() {
    const h = Module.halvex, now = performance.now();
    if (!h) return now;
    if (h.hiddenSince >= 0) h.hiddenSince = now;
    return now - h.hiddenTotal;
  },

  web_page_hidden: function() { return document.hidden ? 1 : 0; },

  web_show_cursor: function(shown) { Module['canvas'].style.cursor = shown ? '' : 'none'; },

  web_max_touch_points: function() { return navigator.maxTouchPoints || 0; },

  web_page_shows_texts: function() { return Module['pageShowsTexts'] ? 1 : 0; },

  // The band of the game's texts beside or over the pipe, for the page to
  // shape the game box by.
  web_page_band: function(json) {
    if (Module['onBand']) Module['onBand'](JSON.parse(UTF8ToString(json)));
  },

  // The pause notice, or '' once the simulation runs again.
  web_page_pause: function(notice) {
    if (Module['onPause']) Module['onPause'](UTF8ToString(notice));
  },
};
mergeInto(LibraryManager.library, LibraryHalvexWeb);
