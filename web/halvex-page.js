// The page around the program: where the game box goes (filling a landscape
// window, a 4:3 box across the top of a portrait one, beside or under the
// on-screen controls), the on-screen controls, the corner buttons, the
// loading and end screens, and the service worker that keeps the site for
// use with no network. The program itself (halvex.js) only sees the canvas
// and the keyboard; the controls press keys as a keyboard would.
'use strict';
(() => {
  const $ = (id) => document.getElementById(id);
  const stage = $('stage'), game = $('game'), canvas = $('canvas'), turn = $('turn'), holds = $('holds');
  const taps = $('taps'), screen = $('screen'), message = $('message'), report = $('report');
  const advice = $('advice'), again = $('again'), fullscreen = $('fullscreen'), showControls = $('show-controls');
  const corner = $('corner'), dragHint = $('drag-hint');
  const output = [];
  message.textContent = 'Loading Halvex…';

  // ---- the on-screen controls ---------------------------------------------
  // [name as halvex-replay's scripts write it, label on the button, what it
  // does (its accessible name, as the key list says), held or tapped]. Each
  // presses its key through a KeyboardEvent with the key's code, so the
  // program's keyboard snapshot cannot tell a finger from a key.
  const keys = [
    ['2', '2', 'Left steering dipole', true], ['3', '3', 'Right steering dipole', true],
    ['4', '4', 'Focussing quadrupole', true], ['5', '5', 'Defocussing quadrupole', true],
    ['6', '6', 'Sextupoles, one way', true], ['7', '7', 'Sextupoles, the other way', true],
    ['8', '8', 'Octupoles, one way', true], ['9', '9', 'Octupoles, the other way', true],
    ['O', 'O', 'Apply solenoid field, one way', true], ['0', '0', 'Apply solenoid field, the other way', true],
    ['LEFT', '←', 'Move scraper left', true], ['RIGHT', '→', 'Move scraper right', true],
    ['SHIFT', 'Slow', 'Slow motion', true], ['R', 'R', 'Reset the held maxima of the phase-space graphs', true],
    ['P', 'P', 'Create matched Parallel beam', false], ['K', 'K', 'Create matched K-V beam', false],
    ['W', 'W', 'Create matched Waterbag beam', false], ['G', 'G', 'Create matched Gaussian beam', false],
    ['SPACE', 'Space', 'Reset the beam', false], ['D', 'D', 'Toggle momentum spread', false],
    ['F', 'F', 'Toggle FODO cell with matched beam', false], ['I', 'I', 'Toggle ORVEL lattice with matched beam', false],
    ['H', 'H', 'Toggle highlighting of one particle', false], ['A', 'A', 'Toggle phase-space graphs', false],
    ['L', 'L', 'Toggle luminous particles', false], ['S', 'S', 'Toggle scraper', false],
    ['C', 'C', 'Toggle space-charge (uniform beam approximation)', false],
    ['ADD', '+', 'Increase simulation speed', false], ['SUBTRACT', '−', 'Decrease simulation speed', false],
    ['CTRL+S', 'Save', 'Save a screenshot', false], ['F1', 'Keys', 'Key list', false], ['Q', 'Quit', 'Quit', false],
  ];
  const codes = {SPACE: ['Space', ' '], LEFT: ['ArrowLeft', 'ArrowLeft'], RIGHT: ['ArrowRight', 'ArrowRight'],
                 SHIFT: ['ShiftLeft', 'Shift'], CTRL: ['ControlLeft', 'Control'], ADD: ['NumpadAdd', '+'],
                 SUBTRACT: ['NumpadSubtract', '-'], F1: ['F1', 'F1']};
  const codeOf = (name) => codes[name] || (/^[0-9]$/.test(name) ? ['Digit' + name, name] : ['Key' + name, name.toLowerCase()]);
  const send = (type, name, ctrl) => {
    const [code, key] = codeOf(name);
    window.dispatchEvent(new KeyboardEvent(type, {code: code, key: key, ctrlKey: !!ctrl, shiftKey: name === 'SHIFT',
                                                  bubbles: true, cancelable: true}));
  };
  const press = (name) => {
    const parts = name.split('+');
    parts.forEach((part, i) => send('keydown', part, i > 0));
    parts.slice().reverse().forEach((part, i) => send('keyup', part, i === 0 && parts.length > 1));
  };
  for (const [name, label, action, held] of keys) {
    const b = document.createElement('button');
    b.type = 'button';
    b.tabIndex = -1;
    b.textContent = label;
    b.dataset.key = name;
    b.setAttribute('aria-label', action);
    b.title = action + ' (' + name.replace('SUBTRACT', '-').replace('ADD', '+') + ')';
    // The focus stays on the game, so the keyboard stays with it too.
    b.addEventListener('pointerdown', (e) => e.preventDefault());
    b.addEventListener('contextmenu', (e) => e.preventDefault());
    if (held) {
      b.classList.add('hold');
      // Held exactly while a finger (or the mouse button) is down on it: the
      // capture brings the finger's end here wherever it goes, and a finger
      // sliding off lets go. Each finger counts once; several may hold it.
      const fingers = new Set();
      const release = (e) => {
        if (!fingers.delete(e.pointerId) || fingers.size) return;
        b.classList.remove('down');
        send('keyup', name);
      };
      b.addEventListener('pointerdown', (e) => {
        b.setPointerCapture(e.pointerId);
        if (fingers.has(e.pointerId)) return;
        fingers.add(e.pointerId);
        if (fingers.size === 1) { b.classList.add('down'); send('keydown', name); }
      });
      b.addEventListener('pointermove', (e) => {
        const r = b.getBoundingClientRect();
        if (e.clientX < r.left || e.clientX >= r.right || e.clientY < r.top || e.clientY >= r.bottom) release(e);
      });
      for (const type of ['pointerup', 'pointercancel', 'lostpointercapture']) b.addEventListener(type, release);
      holds.appendChild(b);
    } else {
      b.addEventListener('click', () => { press(name); canvas.focus(); });
      taps.appendChild(b);
    }
  }

  // Shown by themselves where the screen is touched; the Controls button
  // shows and hides them anywhere.
  const touchDevice = matchMedia('(pointer: coarse)').matches || navigator.maxTouchPoints > 0;
  document.body.classList.toggle('controls-on', touchDevice);
  showControls.addEventListener('click', () => {
    document.body.classList.toggle('controls-on');
    layout();
    canvas.focus();
  });

  // ---- where the boxes go -------------------------------------------------
  const place = (element, left, top, width, height) => {
    element.style.left = left + 'px';
    element.style.top = top + 'px';
    element.style.width = width + 'px';
    if (height !== undefined) element.style.height = height + 'px';
  };
  // Landscape: the game fills the window, or with the controls on, what the
  // two control columns leave, kept at least 4:3 so the texts at the sides
  // do not run into the pipe. Portrait: a 4:3 landscape box across the full
  // width, the line asking to turn the device, then the controls.
  function layout() {
    const w = stage.clientWidth, h = stage.clientHeight, portrait = h > w;
    const controls = document.body.classList.contains('controls-on');
    document.body.classList.toggle('portrait', portrait);
    // The corner buttons go into the right column, off the luminosity bar.
    document.body.classList.toggle('side-columns', !portrait && controls);
    if (portrait) {
      const gh = Math.round(w * 3 / 4);
      place(game, 0, 0, w, gh);
      place(turn, 0, gh + 4, w);
      const below = gh + 4 + turn.offsetHeight + 8;
      place(holds, 4, below, w - 8);
      place(taps, 4, below + holds.offsetHeight + 8, w - 8);
    } else if (controls) {
      const column = 3 * 44 + 2 * 4 + 12, gw = Math.max(w - 2 * column, 1), gh = Math.min(h, Math.round(gw * 3 / 4));
      place(game, column, Math.round((h - gh) / 2), gw, gh);
      place(holds, 6, 6, column - 12);
      place(taps, w - column + 6, 6, column - 12);
    } else {
      place(game, 0, 0, w, h);
    }
  }
  new ResizeObserver(layout).observe(stage);
  layout();

  // The first visit on a touch device says, once, what a drag does.
  try {
    if (touchDevice && !localStorage.getItem('halvex-drag-hint')) {
      localStorage.setItem('halvex-drag-hint', 'shown');
      dragHint.hidden = false;
      const hide = () => { dragHint.hidden = true; };
      setTimeout(hide, 8000);
      canvas.addEventListener('pointerdown', hide, {once: true});
    }
  } catch (e) { /* no storage (a private window): no hint */ }

  // ---- corner buttons -------------------------------------------------------
  // They sit over the luminosity bar's corner, so they show only for a few
  // seconds after the page opens or the pointer moves, and never while the
  // page is full screen.
  let resting = 0;
  const wake = () => {
    clearTimeout(resting);
    corner.classList.toggle('resting', !!document.fullscreenElement);
    resting = setTimeout(() => corner.classList.add('resting'), 4000);
  };
  if (!document.documentElement.requestFullscreen) fullscreen.hidden = true;
  fullscreen.addEventListener('click', () => {
    document.documentElement.requestFullscreen().catch(() => {});
    canvas.focus();
  });
  window.addEventListener('pointermove', wake);
  window.addEventListener('pointerdown', wake);
  document.addEventListener('fullscreenchange', wake);
  wake();

  // ---- loading and the end ------------------------------------------------
  let over = false;
  const finish = (title, text, details, what, button) => {
    over = true;
    screen.hidden = false;
    stage.hidden = true;
    if (document.fullscreenElement) document.exitFullscreen();
    message.textContent = text;
    report.textContent = details;
    advice.textContent = what;
    again.textContent = button;
    again.hidden = false;
    again.focus();
    document.title = title;
  };
  // The end of a run, by quitting or by a fatal report: the game goes, the
  // end screen (with what the program printed, if it failed) comes.
  function showEnd(status) {
    if (over) return;
    if (status === 0) return finish('Halvex: ended', 'Halvex has ended.', '', '', 'Play again');
    const printed = output.join('\n').trim();
    finish('Halvex: failed', 'Halvex could not run in this browser.', printed,
           /GL Rendering Context/.test(printed)
             ? 'This browser gave the page no WebGL graphics. Try another browser, or turn on hardware ' +
               'acceleration (graphics acceleration) in this browser\'s settings and press Try again.'
             : 'Press Try again; if the same happens, try another browser.', 'Try again');
  }
  // A part of the page that could not be loaded: say which, and what to do.
  function showLoadFailure(part, why) {
    if (over) return;
    const fromFile = location.protocol === 'file:';
    finish('Halvex: not loaded', 'Halvex could not load ' + part + '.', why || '',
           fromFile ? 'A page opened from a file may not load the rest of the game. Open ' +
                      'halvex-standalone.html (the game in one file) instead, or serve this folder over http.'
                    : 'Check the network connection and press Reload.', 'Reload');
  }
  again.addEventListener('click', () => location.reload());
  // A script of the page that does not arrive fires an error on its element.
  window.addEventListener('error', (e) => {
    if (e.target instanceof HTMLScriptElement) showLoadFailure(e.target.src.replace(/.*\//, ''), '');
  }, true);
  let started = false;
  setTimeout(() => {
    if (!started && !over) message.textContent = 'Still loading Halvex… If this stays, check the connection and reload.';
  }, 20000);

  window.Module = {
    canvas: canvas,
    print: (text) => { output.push(text); console.log(text); },
    printErr: (text) => { output.push(text); console.warn(text); },
    onRuntimeInitialized: () => { started = true; screen.hidden = true; canvas.focus(); },
    onAbort: (what) => { if (!started) showLoadFailure('halvex.wasm', String(what || '')); },
    // The WebAssembly: given inline (the one-file page) or fetched, and a
    // fetch that fails says so on the page rather than only in the console.
    instantiateWasm: (imports, receive) => {
      const bytes = window.Module.wasmBinary ? Promise.resolve(window.Module.wasmBinary)
        : fetch('halvex.wasm').then((r) => {
          if (!r.ok) throw new Error('the server answered ' + r.status + ' ' + r.statusText);
          return r.arrayBuffer();
        });
      bytes.then((b) => WebAssembly.instantiate(b, imports))
        .then((r) => receive(r.instance, r.module), (e) => showLoadFailure('halvex.wasm', String(e)));
      return {};
    },
    onEnd: showEnd,
    onExit: showEnd,
  };

  // Kept for use with no network; only a served page can have a worker.
  if ('serviceWorker' in navigator && /^https?:$/.test(location.protocol))
    navigator.serviceWorker.register('halvex-sw.js').catch((e) => console.warn('no offline copy: ' + e));
})();
