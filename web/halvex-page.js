// The page around the program: the on-screen controls (made from the key table
// the program hands over), where the game box and the controls go, the drag
// hint, the corner buttons, the notices, the About panel, kiosk mode, the
// loading and end screens, and the service worker that keeps the site for use
// with no network. The program itself (halvex.js) only sees the canvas and the
// keyboard; the controls press keys as a keyboard would.
'use strict';
(() => {
  const $ = (id) => document.getElementById(id);
  const ui = {
    stage: $('stage'), game: $('game'), canvas: $('canvas'), turn: $('turn'), keysLine: $('keys-line'),
    notice: $('notice'), visitor: $('visitor'), holds: $('holds'), taps: $('taps'), more: $('more'),
    corner: $('corner'), dragHint: $('drag-hint'),
    showControls: $('show-controls'), fullscreen: $('fullscreen'), aboutOpen: $('about-open'), about: $('about'),
    aboutClose: $('about-close'), aboutBody: $('about-body'),
    aboutText: $('about-text'), screen: $('screen'), message: $('message'),
    report: $('report'), advice: $('advice'), again: $('again'), pageText: $('page-text'), goal: $('goal'),
    keysPanel: $('keys-panel'), keysClose: $('keys-close'),
    demos: $('demos'), demosList: $('demos-list'), demosClose: $('demos-close'), heading: $('page-heading'),
  };
  const touchDevice = matchMedia('(pointer: coarse)').matches || navigator.maxTouchPoints > 0;
  const kiosk = kioskArguments();
  // A phone or a tablet: a touch screen whose window is smaller than 540 CSS
  // px high or narrower than 16:10. There the page shows the caption, the
  // goal and the key list in its own text, and tells the program so, which
  // leaves them out of its picture and gives the pipe the room.
  const pageTexts = touchDevice && !!ui.heading.textContent &&
    !(innerHeight >= 540 && innerWidth * 10 >= innerHeight * 16);
  // What the program printed, for the end screen.
  const output = [];

  // ---- the on-screen controls ---------------------------------------------
  // Each control presses its key through a KeyboardEvent with the key's code,
  // so the program's keyboard snapshot cannot tell a finger from a key.
  // KeyboardEvent.key of the keys whose key is not their name's letter or digit.
  const keyValues = {
    Space: ' ', ShiftLeft: 'Shift', ControlLeft: 'Control', AltLeft: 'Alt', NumpadAdd: '+', NumpadSubtract: '-',
  };

  function sendKey(type, row, ctrl) {
    const key = row.name.length === 1 ? row.name.toLowerCase() : keyValues[row.domCode] || row.domCode;
    window.dispatchEvent(new KeyboardEvent(type, {
      code: row.domCode, key: key, ctrlKey: !!ctrl, shiftKey: row.domCode === 'ShiftLeft', bubbles: true,
      cancelable: true,
    }));
  }

  // A key, or a chord whose first key is the modifier: pressed in order, let
  // go in reverse.
  function pressKeys(rows) {
    rows.forEach((row, i) => sendKey('keydown', row, i > 0));
    rows.slice().reverse().forEach((row, i) => sendKey('keyup', row, i === 0 && rows.length > 1));
  }

  function controlButton(label, action, name) {
    const b = document.createElement('button');
    b.type = 'button';
    b.tabIndex = -1;
    b.textContent = label;
    b.dataset.key = name;
    b.setAttribute('aria-label', action);
    b.title = action;
    // The focus stays on the game, so the keyboard stays with it too.
    b.addEventListener('pointerdown', (e) => e.preventDefault());
    b.addEventListener('contextmenu', (e) => e.preventDefault());
    return b;
  }

  // Held exactly while a finger (or the mouse button) is down on it: the
  // capture brings the finger's end here wherever it goes, and a finger
  // sliding off lets go. Each finger counts once; several may hold it, and the
  // key is let go only when the last of them is.
  function holdControl(b, row) {
    b.classList.add('hold');
    const fingers = new Set();
    const release = (e) => {
      if (!fingers.delete(e.pointerId) || fingers.size) return;
      b.classList.remove('down');
      sendKey('keyup', row);
    };
    b.addEventListener('pointerdown', (e) => {
      b.setPointerCapture(e.pointerId);
      if (fingers.has(e.pointerId)) return;
      fingers.add(e.pointerId);
      if (fingers.size === 1) {
        b.classList.add('down');
        sendKey('keydown', row);
      }
    });
    b.addEventListener('pointermove', (e) => {
      const r = b.getBoundingClientRect();
      if (e.clientX < r.left || e.clientX >= r.right || e.clientY < r.top || e.clientY >= r.bottom) release(e);
    });
    for (const type of ['pointerup', 'pointercancel', 'lostpointercapture']) b.addEventListener(type, release);
  }

  function tapControl(b, rows) {
    b.addEventListener('click', () => {
      pressKeys(rows);
      ui.canvas.focus();
    });
  }

  // What a visitor plays with, first and large on a touch screen, in this
  // order: the quadrupole both ways, the steering both ways, a new beam, slow
  // motion and pause. The rest wait behind More.
  const VISITOR_KEYS = ['4', '5', '2', '3', 'SPACE', 'SHIFT', 'PAUSE'];

  // One control per key with a label: the visitor's, then in the table's
  // order those that act while held, those that act once per press, then
  // Save, the chord of Ctrl and S. Called by the program at its start with
  // its tables.
  function buildControls(tables) {
    if (ui.holds.childElementCount || ui.taps.childElementCount) return;
    const byName = new Map(tables.keys.map((row) => [row.name, row]));
    const visitors = [];
    for (const row of tables.keys.filter((r) => r.label)) {
      const b = controlButton(row.label, row.action, row.name);
      if (row.use === 'held') holdControl(b, row);
      else tapControl(b, [row]);
      // A visitor in kiosk mode has no way to end the program.
      if (row.name === 'Q') b.hidden = kiosk.length > 0;
      if (VISITOR_KEYS.includes(row.name)) visitors[VISITOR_KEYS.indexOf(row.name)] = b;
      else (row.use === 'held' ? ui.holds : ui.taps).appendChild(b);
    }
    ui.visitor.append(...visitors.filter((b) => b));
    const save = controlButton('Save', 'Save a screenshot', 'CTRL+S');
    tapControl(save, [byName.get('CTRL'), byName.get('S')]);
    ui.taps.appendChild(save);
    ui.taps.appendChild(demosControl(tables));
    if (touchDevice) nameControlsInAbout(byName);
    // The game's own texts name keys a touch screen does not have.
    const word = (name) => byName.get(name).label.split(' ')[0];
    ui.keysLine.textContent = word('F1') + ' = F1 · ' + word('SPACE') + ' = Space Bar · ' + word('LEFT') + ' ' +
                              word('RIGHT') + ' = arrow keys';
    layout();
  }

  // Shown by themselves where the screen is touched; the Controls button
  // shows and hides them anywhere.
  // On a touch screen the visitor's controls come alone, and More shows or
  // hides the rest.
  function controlsSwitch() {
    document.body.classList.toggle('controls-on', touchDevice);
    document.body.classList.toggle('touch', touchDevice);
    ui.more.hidden = !touchDevice;
    ui.showControls.addEventListener('click', () => {
      document.body.classList.toggle('controls-on');
      layout();
      ui.canvas.focus();
    });
    ui.more.addEventListener('click', () => {
      ui.more.setAttribute('aria-expanded', document.body.classList.toggle('more-on'));
      layout();
      ui.canvas.focus();
    });
  }

  // ---- where the boxes go -------------------------------------------------
  // The game box goes at the top left, with the lines of text under it (on
  // the stage) and the controls in a grid of 44 CSS px cells to its right and under the
  // lines. Of those layouts, the one with the tallest box: the program puts
  // its texts round the largest pipe the box leaves. On a screen held
  // sideways the box is at least 4:3, so the caption keeps its width; held
  // upright it takes the whole width, with the controls under it, and may be
  // as tall as 3:4: room for the goal text above the pipe.
  const EDGE = 4, GAP = 4, PITCH = 44 + GAP;
  const cellsIn = (length) => Math.max(0, Math.floor((length - 2 * EDGE + GAP) / PITCH));
  const columnsWidth = (columns) => (columns ? columns * PITCH - GAP + 2 * EDGE : 0);

  function planLayout(w, h, cells, textHeight, tallest = 4 / 3) {
    const upright = w < h;
    for (let gh = Math.min(h, Math.floor(upright ? w * tallest : w * 3 / 4)); gh > 0; gh--) {
      const least = upright ? w : Math.ceil(gh * 4 / 3);
      for (let columns = 0; columns <= cellsIn(w) && columnsWidth(columns) <= w - least; columns++) {
        const gw = w - columnsWidth(columns), text = textHeight(gw);
        if (gh + text <= h && columns * cellsIn(h) + cellsIn(gw) * cellsIn(h - gh - text) >= cells)
          return {w: gw, h: gh, columns: columns, text: text};
      }
    }
    return {w: w, h: h, columns: 0, text: 0};
  }

  // Where the page shows the game's texts, the program packs the rest of them
  // into a band over the pipe or beside it, and says how thick that band is
  // at each length (onBand: over, its height by the box's width; beside, its
  // width by the box's height; in the program's pixels, as steps). The box
  // is shaped for the band and the largest pipe it leaves: the pipe then
  // fills the box's short side. Until the program has said, any box.
  let textBand = null;
  const depthAt = (steps, length) => steps.reduce((depth, [from, d]) => (from <= length ? d : depth), Infinity);
  // CSS px to one of the program's pixels in a box of that CSS height: its
  // scale (the smallest whole number of device pixels at least the pixel
  // ratio and at least floor(height / 1080) CSS px) over the ratio.
  const whole = (x) => Math.ceil(x - 1e-3);
  const texel = (height) => {
    const ratio = window.devicePixelRatio || 1;
    return Math.max(whole(ratio), whole(Math.floor(height / 1080 + 1e-9) * ratio)) / ratio;
  };

  // The box inside gw x gh CSS px with the largest pipe beside or under the
  // band, as the program places them (over the pipe, its height at the box's
  // width; beside it, its width at the box's height), and that pipe's side:
  // the largest of a box the band and the pipe fill (the band over a square
  // or beside one), else, where the room holds none, the largest of any.
  function bandShape(gw, gh) {
    const t = texel(gh), ratio = window.devicePixelRatio || 1;
    const W = Math.floor(Math.round(gw * ratio) / (t * ratio)), H = Math.floor(Math.round(gh * ratio) / (t * ratio));
    let best = {w: W, h: H, side: 0, filled: false};
    for (const over of [true, false]) {
      const [length, thick] = over ? [W, H] : [H, W];
      for (let along = length; along > 0; along--) {
        const depth = depthAt(over ? textBand.over : textBand.beside, along);
        const side = Math.min(along, thick - depth), across = Math.min(thick, depth + along), filled = side === along;
        if (side <= 0 || (best.filled && !filled) || (best.filled === filled && side < best.side)) continue;
        best = over ? {w: along, h: across, side: side, filled: filled}
          : {w: across, h: along, side: side, filled: filled};
      }
    }
    return {w: best.w * t, h: best.h * t, pipe: best.side * t, filled: best.filled};
  }

  // The band's box with the cells beside it (columns of them) and under it
  // (rows as wide as the room beside the columns) and the lines under it:
  // of those, the one with the largest pipe, a box it fills first (where
  // the cells leave room for none, the tallest box). room: the width beside
  // the columns, in which the box stands in the middle.
  function planAroundBand(w, h, cells, textHeight) {
    let best = null;
    for (let columns = 0; columns <= cellsIn(w) && columnsWidth(columns) < w; columns++) {
      const room = w - columnsWidth(columns), under = cells - columns * cellsIn(h);
      if (under > 0 && !cellsIn(room)) continue;
      // Where the cells all stand beside the box, the lines go under them
      // in their columns if they fit there; else under the box, and where
      // the cells end above its foot, under both, the whole width.
      const foot = columns && Math.ceil(Math.min(cells, columns * cellsIn(h)) / columns) * PITCH + EDGE;
      const beside = columns > 0 && under <= 0 && textHeight(columnsWidth(columns)) <= h - foot;
      const ways = beside ? [{text: 0, lines: foot}] : [{text: textHeight(room)}];
      if (!beside && columns > 0 && under <= 0) ways.push({text: textHeight(w), wide: true});
      const rows = under > 0 ? Math.ceil(under / cellsIn(room)) : 0;
      for (const way of ways) {
        const gh = h - way.text - (rows ? rows * PITCH - GAP + 2 * EDGE : 0);
        if (gh <= 0) continue;
        const shape = bandShape(room, gh);
        if (way.wide && shape.h < foot) continue;
        if (!best || shape.filled > best.filled || (shape.filled === best.filled && shape.pipe > best.pipe))
          best = {w: shape.w, h: shape.h, pipe: shape.pipe, filled: shape.filled, columns: columns, text: way.text,
            room: room, lines: way.lines || false, wide: !!way.wide};
      }
    }
    return best || planLayout(w, h, cells, textHeight, Infinity);
  }

  // The visitor's controls on a touch screen: a band across the stage's foot,
  // in as few rows as keep each control at least VISITOR_SIZE CSS px and wide
  // enough for its label on one line, the rows as even as they can be (or
  // each as full as it can be, where that takes fewer rows); each
  // row's spare width shared out evenly. Returns the band's height and each
  // control's box in it.
  const VISITOR_SIZE = 56, LABEL_PADDING = 2;
  const measuring = document.createElement('canvas').getContext('2d');
  const labelWidth = (b) => {
    measuring.font = getComputedStyle(b).font;
    return Math.ceil(measuring.measureText(b.textContent).width) + LABEL_PADDING;
  };

  function visitorBand(w, buttons) {
    if (!buttons.length) return {height: 0, boxes: []};
    const least = buttons.map((b) => Math.max(VISITOR_SIZE, labelWidth(b)));
    const room = w - 2 * EDGE;
    const rowsOf = (count) => {
      const across = Math.ceil(buttons.length / count), rows = [];
      for (let i = 0; i < buttons.length; i += across) rows.push([i, Math.min(i + across, buttons.length)]);
      return rows;
    };
    const fits = ([from, to]) => least.slice(from, to).reduce((a, v) => a + v, 0) + (to - from - 1) * GAP <= room;
    // Each row as full as it can be, in order: fewer rows where the even ones
    // do not fit (long labels on a narrow phone).
    const filled = [];
    for (let i = 0; i < buttons.length; i++) {
      const last = filled[filled.length - 1];
      if (last && fits([last[0], i + 1])) last[1] = i + 1;
      else filled.push([i, i + 1]);
    }
    let rows = rowsOf(1);
    for (let count = 1; count <= buttons.length && !rows.every(fits); count++)
      rows = filled.length <= count && !rowsOf(count).every(fits) ? filled : rowsOf(count);
    const boxes = [];
    rows.forEach(([from, to], row) => {
      const widths = least.slice(from, to), spare = Math.max(0, room - (to - from - 1) * GAP -
        widths.reduce((a, v) => a + v, 0));
      let x = EDGE;
      widths.forEach((width) => {
        const wide = Math.floor(width + spare / widths.length);
        boxes.push([x, EDGE + row * (VISITOR_SIZE + GAP), wide]);
        x += wide + GAP;
      });
    });
    return {height: rows.length * (VISITOR_SIZE + GAP) - GAP + 2 * EDGE, boxes: boxes};
  }

  function place(element, left, top, width, height) {
    element.style.left = left + 'px';
    element.style.top = top + 'px';
    element.style.width = width + 'px';
    if (height !== undefined) element.style.height = height + 'px';
  }

  const shown = (element) => !element.hidden;

  // The page's heading on one line where a smaller size, down to 14 CSS px,
  // fits it there (a narrow phone's width): a second line would be taken
  // from the game box.
  const HEADING_LEAST = 14;
  function fitHeading() {
    ui.heading.style.fontSize = '';
    const style = getComputedStyle(ui.heading), size = parseFloat(style.fontSize);
    measuring.font = style.font;
    const room = ui.heading.clientWidth, width = measuring.measureText(ui.heading.textContent).width;
    if (width > room)
      ui.heading.style.fontSize = Math.max(HEADING_LEAST, Math.floor(10 * size * room / width) / 10) + 'px';
  }

  function layout() {
    const w = ui.stage.clientWidth, h = ui.stage.clientHeight;
    const controls = document.body.classList.contains('controls-on');
    const rest = !touchDevice || document.body.classList.contains('more-on');
    const visitors = controls && touchDevice ? [...ui.visitor.children] : [];
    const cells = controls ? [...(touchDevice ? [] : ui.visitor.children), ...(rest ? ui.holds.children : []),
      ...(rest ? ui.taps.children : []), ...ui.corner.children].filter(shown) : [];
    const band = (across) => visitorBand(across, visitors).height;
    // The stage less the visitor's band and the page's own text: above the
    // game upright, beside it sideways; the game's area is what is left.
    ui.pageText.hidden = !pageTexts;
    // The hint and a notice over the page's text, at its width: their height.
    const over = (width) => [ui.dragHint, ui.notice].reduce((height, e) => {
      e.style.maxWidth = width - 8 + 'px';
      return height + (e.offsetHeight && e.offsetHeight + 4);
    }, 4);
    // The lines and the cells in a column `width` wide: their height, or
    // none where the column is too narrow for a cell.
    const aside = (width) => {
      const across = cellsIn(width);
      if (cells.length && !across) return null;
      const lines = showing().filter((line) => line !== ui.turn)
        .reduce((height, line) => height + size(line, width), 0);
      return {height: lines + (cells.length ? Math.ceil(cells.length / across) * PITCH - GAP + 2 * EDGE : 0)};
    };
    const area = (across, down, column) => {
      const rest = {x: 0, y: 0, w: across, h: down - band(across)};
      if (!pageTexts) return rest;
      // Upright, the open goal takes at most a quarter of the height (the rest
      // scrolls), so a small phone's game box is not squeezed to nothing.
      if (across < down) {
        ui.pageText.style.width = across + 'px';
        ui.pageText.style.height = '';
        fitHeading();
        ui.pageText.style.maxHeight = Math.floor(0.25 * down) + 'px';
        const text = Math.max(ui.pageText.offsetHeight, over(across));
        return {x: 0, y: text, w: across, h: rest.h - text, text: [0, 0, across, text]};
      }
      const side = column || Math.min(280, Math.max(160, Math.floor(across / 4)));
      ui.pageText.style.maxHeight = '';
      // Sideways the lines and the cells go under the page's text in its
      // column, where they leave the text at least half of it: the game box
      // then has the whole height beside the column.
      const under = aside(side);
      if (under && under.height <= rest.h / 2) {
        const text = rest.h - under.height;
        return {x: side, y: 0, w: across - side, h: rest.h, text: [0, 0, side, text], aside: text};
      }
      return {x: side, y: 0, w: across - side, h: rest.h, text: [0, 0, side, rest.h]};
    };
    const keysWanted = !!(controls && touchDevice && ui.keysLine.textContent);
    ui.keysLine.hidden = !keysWanted;
    // The lines under the box, at the box's width: on a touch screen the drag
    // hint and the notices among them while they show, so that they never lie
    // over a control or over the game's own Reset; where the page shows the
    // game's texts, over those instead, and the box keeps its size.
    const said = touchDevice && !pageTexts ? [ui.dragHint, ui.notice] : [];
    const showing = () => [ui.turn, ui.keysLine, ...said].filter((e) => shown(e) &&
      getComputedStyle(e).display !== 'none');
    const size = (line, width) => {
      if (said.includes(line)) line.style.maxWidth = Math.max(width - 16, 0) + 'px';
      else line.style.width = width + 'px';
      return line.offsetHeight + 4;
    };
    const rows = (line) => {
      const range = document.createRange();
      range.selectNodeContents(line);
      return range.getClientRects().length;
    };
    const measured = new Map();
    const lines = (turn, keys = keysWanted) => (width) => {
      const key = width + (turn ? 't' : '') + (keys ? 'k' : '');
      if (!measured.has(key)) {
        ui.turn.hidden = !turn;
        ui.keysLine.hidden = !keys;
        // A line with a word wider than the width, or broken into more than
        // three rows (a column one cell wide), does not fit there at all.
        measured.set(key, showing().reduce((height, line) => height + size(line, width) +
          (line.scrollWidth > width || rows(line) > 3 ? Infinity : 0), 0));
      }
      return measured.get(key);
    };
    // The pipe can be no wider than the box's shorter side: an upright
    // device is asked to turn sideways only where that side would be longer.
    const shorter = (b) => (b.pipe === undefined ? Math.min(b.w, b.h) : b.pipe);
    // Where the page shows the texts, the box is shaped round the band and
    // the pipe; until the program has measured the band an upright box may
    // be as tall as it likes.
    const tallest = pageTexts ? Infinity : 4 / 3;
    const planIn = (a, textHeight) => {
      const [n, under] = a.aside ? [0, () => 0] : [cells.length, textHeight];
      return pageTexts && textBand ? planAroundBand(a.w, a.h, n, under) : planLayout(a.w, a.h, n, under, tallest);
    };
    // Sideways the page's column may be widened to hold the cells in fewer
    // rows under its text: of those widths (where they hold them there), the
    // one with the largest pipe.
    const choose = (across, down, textHeight) => {
      let best = null;
      for (let k = 0; k <= cellsIn(280); k++) {
        const column = k && columnsWidth(k);
        if (k && (across < down || column < 160)) continue;
        const a = area(across, down, column);
        if (k && !a.aside) continue;
        const box = planIn(a, textHeight);
        if (!best || shorter(box) > shorter(best.box)) best = {a: a, box: box};
      }
      return best;
    };
    // The keys line shows or not as asked (aside, the column's height, sees it).
    const withKeys = (keys, f) => {
      ui.keysLine.hidden = !keys;
      return f();
    };
    const plan = (across, down, keys) => withKeys(keys, () => choose(across, down, lines(false, keys)).box);
    // Upright, the advice to turn shows where the turned pipe would be larger.
    const turned = w < h ? shorter(plan(h, w, keysWanted)) : 0;
    const decide = (keys, turnable = true) => {
      const turn = turnable && w < h && turned > shorter(plan(w, h, keys));
      return {turn: turn, keys: keys, chosen: withKeys(keys, () => choose(w, h, lines(turn, keys)))};
    };
    // Where the pipe falls short of nine tenths of the box's short side
    // with them and reaches it without (a narrow phone), the keys line and
    // then the advice to turn give way.
    const fills = (d) => d.chosen.box.pipe >= 0.9 * Math.min(d.chosen.box.w, d.chosen.box.h);
    let lined = decide(keysWanted);
    for (const [keys, turnable] of [[false, true], [false, false]]) {
      if (!pageTexts || fills(lined) || (keys === lined.keys && (turnable || !lined.turn))) continue;
      const without = decide(keys, turnable);
      if (fills(without)) lined = without;
    }
    ui.keysLine.hidden = !lined.keys;
    const turn = lined.turn, chosen = lined.chosen;
    const {a, box} = chosen;
    if (a.text) {
      place(ui.pageText, ...a.text);
      let top = a.text[1] + 4;
      over(a.text[2]);
      for (const element of [ui.dragHint, ui.notice]) {
        element.style.left = a.text[0] + a.text[2] / 2 + 'px';
        element.style.top = top + 'px';
        top += element.offsetHeight && element.offsetHeight + 4;
      }
    }
    const room = box.room || box.w;
    ui.turn.hidden = !turn;
    place(ui.game, a.x + Math.floor((room - box.w) / 2), a.y, box.w, box.h);
    if (a.aside) {
      let y = a.aside;
      for (const line of showing()) {
        place(line, 0, y, a.x);
        y += size(line, a.x);
      }
      const across = cellsIn(a.x);
      cells.forEach((b, i) => place(b, EDGE + (i % across) * PITCH, y + EDGE + Math.floor(i / across) * PITCH,
        PITCH - GAP, PITCH - GAP));
    } else {
      let y = box.lines ? a.y + box.lines : a.y + box.h + 2;
      const [x, width] = box.lines ? [a.x + room, columnsWidth(box.columns)] : [a.x, box.wide ? a.w : room];
      for (const line of showing()) {
        if (said.includes(line)) {
          line.style.left = x + width / 2 + 'px';
          line.style.top = y + 'px';
        } else {
          place(line, x, y, width);
        }
        y += size(line, width);
      }
      const right = cellsIn(a.h), below = cellsIn(room);
      cells.forEach((b, i) => {
        const beside = i < box.columns * right;
        const k = beside ? i : i - box.columns * right, across = beside ? box.columns : below;
        const x = a.x + (beside ? room : 0) + EDGE + (k % across) * PITCH;
        place(b, x, a.y + (beside ? 0 : box.h + box.text) + EDGE + Math.floor(k / across) * PITCH, PITCH - GAP,
          PITCH - GAP);
      });
    }
    const v = visitorBand(w, visitors);
    visitors.forEach((b, i) => {
      const [x, y, width] = v.boxes[i];
      place(b, x, h - v.height + y, width, VISITOR_SIZE);
    });
    document.body.classList.toggle('corner-in-grid', cells.length > 0);
    lastBox = box;
    if (!touchDevice) placeInBox();
  }

  // With no touch screen the drag hint lies in the game box's lower part,
  // clear of the pipe's centre (and so of every control); a notice above it.
  let lastBox = {w: 0, h: 0};
  function placeInBox() {
    const box = lastBox;
    let bottom = box.h * 0.94;
    for (const element of [ui.dragHint, ui.notice]) {
      element.style.maxWidth = Math.max(box.w - 16, 0) + 'px';
      element.style.left = box.w / 2 + 'px';
      const top = element === ui.dragHint ? Math.max(bottom - element.offsetHeight, box.h / 2 + 8)
        : Math.max(bottom - element.offsetHeight, 4);
      element.style.top = top + 'px';
      if (element.offsetHeight) bottom = top - 6;
    }
  }

  // The first visit on a touch device says, once, what a drag does.
  function dragHint() {
    try {
      if (!touchDevice || localStorage.getItem('halvex-drag-hint')) return;
      localStorage.setItem('halvex-drag-hint', 'shown');
    } catch (e) {
      return;  // no storage (a private window): no hint
    }
    ui.dragHint.hidden = false;
    layout();
    const hide = () => {
      ui.dragHint.hidden = true;
      layout();
    };
    setTimeout(hide, 8000);
    ui.canvas.addEventListener('pointerdown', hide, {once: true});
  }

  // ---- corner buttons -------------------------------------------------------
  // With the on-screen controls they are cells of their grid. Without, they
  // sit over the luminosity bar's corner, so they show only for a few seconds
  // after the page opens or the pointer moves, and never while the page is
  // full screen; resting, they take no taps, so a tap that wakes them is not
  // also their press.
  function cornerButtons() {
    let resting = 0;
    const wake = () => {
      clearTimeout(resting);
      ui.corner.classList.toggle('resting', !!document.fullscreenElement);
      resting = setTimeout(() => ui.corner.classList.add('resting'), 4000);
    };
    if (!document.documentElement.requestFullscreen) ui.fullscreen.hidden = true;
    ui.fullscreen.addEventListener('click', () => {
      document.documentElement.requestFullscreen().catch(() => {});
      ui.canvas.focus();
    });
    window.addEventListener('pointermove', wake);
    window.addEventListener('pointerdown', wake);
    document.addEventListener('fullscreenchange', wake);
    wake();
  }

  // ---- notices ----------------------------------------------------------------
  // One line over the game, read out by screen readers: for some seconds, or
  // (seconds 0) until unsaid.
  let noticeTimer = 0;
  function say(text, seconds) {
    clearTimeout(noticeTimer);
    ui.notice.textContent = text;
    ui.notice.classList.add('on');
    placed();
    if (seconds) noticeTimer = setTimeout(() => unsay(text), seconds * 1000);
  }

  function unsay(text) {
    if (ui.notice.textContent !== text) return;
    ui.notice.classList.remove('on');
    ui.notice.textContent = '';
    placed();
    if (pauseNotice && text !== pauseNotice) say(pauseNotice, 0);
  }

  // Where the page shows the game's texts, the program's pause notice is said
  // here while the simulation is paused; a notice said meanwhile gives it
  // back when it goes.
  let pauseNotice = '';
  function pauseSaid(notice) {
    if (notice) say(notice, 0);
    else unsay(pauseNotice);
    pauseNotice = notice;
  }

  // A notice takes its place among the lines under the game box on a touch
  // screen, where the box makes room for it.
  function placed() {
    if (touchDevice) layout();
    else placeInBox();
  }

  function pictureSaved(name, error) {
    say(error ? 'The picture ' + name + ' was not saved: ' + error : 'Saved ' + name, 5);
  }

  // While the browser has taken the graphics back the canvas shows nothing;
  // the program redraws when they return, and says itself when they cannot.
  function lostGraphics() {
    const lost = 'The graphics were reset by the browser; waiting for them to come back…';
    ui.canvas.addEventListener('webglcontextlost', () => say(lost, 0));
    ui.canvas.addEventListener('webglcontextrestored', () => unsay(lost));
  }

  // ---- the About panel ------------------------------------------------------
  // The physics behind the pictures, written into the page by the build. It
  // takes every key press while open; Escape and its Close button close it.
  // While a panel of the page is open it takes the keys, and Escape closes
  // it. Key-ups still reach the program, so a key held when the panel opened
  // is let go.
  function closeOnEscape(panel, close) {
    window.addEventListener('keydown', (e) => {
      if (panel.hidden) return;
      e.stopImmediatePropagation();
      if (e.code === 'Escape') {
        e.preventDefault();
        close();
      }
    }, true);
  }

  function aboutPanel() {
    if (!ui.aboutText.childElementCount) {
      ui.aboutOpen.hidden = true;
      return;
    }
    const close = () => {
      ui.about.hidden = true;
      ui.canvas.focus();
    };
    ui.aboutOpen.addEventListener('click', () => {
      ui.about.hidden = false;
      ui.aboutBody.scrollTop = 0;
      ui.aboutClose.focus();
    });
    ui.aboutClose.addEventListener('click', close);
    // The contents list's links scroll the text, leaving the address as it is.
    ui.about.addEventListener('click', (e) => {
      const link = e.target.closest('#about-contents a');
      if (!link) return;
      e.preventDefault();
      document.getElementById(link.hash.slice(1)).scrollIntoView();
    });
    closeOnEscape(ui.about, close);
  }

  // On a touch screen the About text's keys are named with their controls'
  // labels as well: "keypad + (+ faster)", "hold 4 (4 focus)". Keys are named
  // as "keypad +" and "keypad −", Shift and Space, or as letters and digits
  // after "key", "keys", "hold" or "press" (several joined by commas, "and"
  // or "or"); code is left as it is.
  function nameControlsInAbout(byName) {
    const label = (name) => (byName.get(name) && byName.get(name).label ? ' (' + byName.get(name).label + ')' : '');
    const named = {'keypad +': 'ADD', 'keypad −': 'SUBTRACT', 'keypad -': 'SUBTRACT', Shift: 'SHIFT', Space: 'SPACE'};
    const keys = new RegExp('\\b(keypad [+−-]|Shift\\b|Space\\b(?![ -]charge))|' +
                            '\\b((?:[Kk]eys?|[Hh]old|[Pp]ress) )([A-Z0-9](?:(?:, | and | or )[A-Z0-9])*)\\b', 'g');
    const walker = document.createTreeWalker(ui.aboutText, NodeFilter.SHOW_TEXT,
      {acceptNode: (n) => (n.parentElement.closest('code') ? NodeFilter.FILTER_REJECT : NodeFilter.FILTER_ACCEPT)});
    const texts = [];
    while (walker.nextNode()) texts.push(walker.currentNode);
    for (const t of texts) {
      t.textContent = t.textContent.replace(keys, (all, word, lead, list) => (word ? word + label(named[word])
        : lead + list.replace(/[A-Z0-9](?![a-z])/g, (k) => k + label(k))));
    }
  }

  // ---- the page's own texts ---------------------------------------------------
  // The goal folds to one line once the visitor first squeezes the beam (a
  // quadrupole key, a control of one, or a drag on the game), and with a
  // tap; a tap opens it again. Each time the game box takes the room it leaves.
  function goalText() {
    if (!pageTexts) return;
    const fold = (folded) => {
      ui.goal.classList.toggle('folded', folded);
      ui.goal.setAttribute('aria-expanded', !folded);
      layout();
    };
    let squeezed = false;
    const first = () => {
      if (squeezed) return;
      squeezed = true;
      fold(true);
    };
    ui.goal.addEventListener('click', () => {
      squeezed = true;
      fold(!ui.goal.classList.contains('folded'));
      ui.canvas.focus();
    });
    window.addEventListener('keydown', (e) => {
      if (['Digit4', 'Digit5', 'ArrowLeft', 'ArrowRight'].includes(e.code)) first();
    });
    // A drag, not the game box moving under a still finger as the page
    // makes room (the drag hint going at the first touch).
    let down = null;
    ui.canvas.addEventListener('pointerdown', (e) => {
      down = [e.clientX, e.clientY];
    });
    ui.canvas.addEventListener('pointermove', (e) => {
      if (e.buttons && down && (e.clientX !== down[0] || e.clientY !== down[1])) first();
    });
  }

  // F1 and the Keys control open the key list as a panel of the page where
  // it shows the game's texts; Space, Escape and its Close button close it,
  // as they leave the game's own page. It takes every key press while open.
  function keysPanel() {
    if (!pageTexts) return;
    const close = () => {
      ui.keysPanel.hidden = true;
      ui.canvas.focus();
    };
    ui.keysClose.addEventListener('click', close);
    window.addEventListener('keydown', (e) => {
      if (ui.keysPanel.hidden && e.code !== 'F1') return;
      e.stopImmediatePropagation();
      e.preventDefault();
      if (ui.keysPanel.hidden) {
        ui.keysPanel.hidden = false;
        ui.keysClose.focus();
      } else if (e.code === 'Space' || e.code === 'Escape') {
        close();
      }
    }, true);
  }

  // ---- kiosk mode -------------------------------------------------------------
  // ?kiosk or ?kiosk=SECONDS in the address: the program's own --kiosk
  // argument, as given.
  function kioskArguments() {
    const query = new URLSearchParams(location.search);
    if (!query.has('kiosk')) return [];
    return [query.get('kiosk') ? '--kiosk=' + query.get('kiosk') : '--kiosk'];
  }

  // ---- demonstrations -------------------------------------------------------
  // ?demo=NAME in the address, one of the handout's exercises (01-steering to
  // 08-scraper): the program's own --demo argument. Kiosk mode plays none.
  function demoArguments() {
    const query = new URLSearchParams(location.search);
    if (!query.get('demo') || query.has('kiosk')) return [];
    return ['--demo', query.get('demo')];
  }

  // The Demos control opens the list of the handout's exercises, named as the
  // program's key table names their keys (F2 to F9, "Demonstration: exercise
  // 1, Steer the beam"). Choosing one presses its key, so it starts in the
  // running program as F2 to F9 start it: from the start-up state, on the
  // replay's clock, until a key or a touch on the game takes over. The list
  // takes every key press while open; Escape and Close close it. Kiosk mode
  // plays none.
  function demosControl(tables) {
    const demos = tables.keys.map((row) => [row, /^Demonstration: exercise (\d+), (.+)$/.exec(row.action)])
      .filter(([, title]) => title);
    const b = controlButton('Demos', 'Play a demonstration of an exercise', 'DEMOS');
    b.hidden = kiosk.length > 0 || !demos.length;
    const close = () => {
      ui.demos.hidden = true;
      ui.canvas.focus();
    };
    ui.demosList.replaceChildren(...demos.map(([row, title]) => {
      const item = document.createElement('li'), choose = document.createElement('button');
      choose.type = 'button';
      choose.textContent = title[1] + ' ' + title[2];
      choose.dataset.demo = row.name;
      choose.addEventListener('click', () => {
        close();
        pressKeys([row]);
      });
      item.appendChild(choose);
      return item;
    }));
    b.addEventListener('click', () => {
      ui.demos.hidden = false;
      ui.demosList.querySelector('button').focus();
    });
    ui.demosClose.addEventListener('click', close);
    closeOnEscape(ui.demos, close);
    return b;
  }

  // ---- recordings -----------------------------------------------------------
  // The program hands a finished recording (E) to the browser as a download,
  // as it does a screenshot, and the page says so.
  function recordingOffered(name, error) {
    say(error ? 'The recording ' + name + ' could not be downloaded: ' + error : 'Recording downloaded: ' + name, 5);
  }

  // ---- loading and the end ------------------------------------------------
  // The steps of opening the window at which a browser without WebGL fails,
  // as the program's tables name them.
  let graphicsSteps = [];
  let over = false;

  // The game goes; the end screen says what happened and what to do (advice:
  // text and links), with a button that can help, if there is one.
  function finish(title, text, details, advice, button) {
    over = true;
    ui.screen.hidden = false;
    ui.stage.hidden = true;
    ui.about.hidden = true;
    ui.keysPanel.hidden = true;
    ui.demos.hidden = true;
    if (document.fullscreenElement) document.exitFullscreen();
    ui.message.textContent = text;
    ui.report.textContent = details;
    ui.advice.replaceChildren(...advice);
    ui.again.textContent = button;
    ui.again.hidden = !button;
    if (button) ui.again.focus();
    document.title = title;
  }

  // The end of a run: failure is null after quitting, else the step of
  // opening the window that failed ('' for another fatal report) and the
  // report's text.
  function showEnd(status, failure) {
    if (over) return;
    if (!failure && status === 0) return finish('Halvex: ended', 'Halvex has ended.', '', [], 'Play again');
    const printed = output.join('\n').trim() || (failure ? failure.message : '');
    finish('Halvex: failed', 'Halvex could not run in this browser.', printed,
      [failure && graphicsSteps.includes(failure.step)
        ? 'This browser gave the page no WebGL graphics. Try another browser, or turn on hardware ' +
          'acceleration (graphics acceleration) in this browser\'s settings and press Try again.'
        : 'Press Try again; if the same happens, try another browser.'], 'Try again');
  }

  // A part of the page that could not be loaded: say which, and what to do.
  // From a file, a reload cannot help: the one-file page can.
  function showLoadFailure(part, why) {
    if (over) return;
    if (location.protocol !== 'file:')
      return finish('Halvex: not loaded', 'Halvex could not load ' + part + '.', why || '',
        ['Check the network connection and press Reload.'], 'Reload');
    const link = document.createElement('a');
    link.href = 'halvex-standalone.html';
    link.textContent = 'halvex-standalone.html';
    finish('Halvex: not loaded', 'Halvex could not load ' + part + '.', why || '',
      ['A page opened from a file may not load the rest of the game. Open ', link,
        ' (the game in one file) instead, or serve this folder over http.'], '');
  }

  function loadingAndEnd() {
    ui.message.textContent = 'Loading Halvex…';
    ui.again.addEventListener('click', () => location.reload());
    // A script of the page that does not arrive fires an error on its element.
    window.addEventListener('error', (e) => {
      if (e.target instanceof HTMLScriptElement) showLoadFailure(e.target.src.replace(/.*\//, ''), '');
    }, true);
    setTimeout(() => {
      if (!ui.screen.hidden && !over)
        ui.message.textContent = 'Still loading Halvex… If this stays, check the connection and reload.';
    }, 20000);
  }

  // The WebAssembly: given inline (the one-file page) or fetched, and a fetch
  // that fails says so on the page rather than only in the console.
  function instantiateWasm(imports, receive) {
    const bytes = window.Module.wasmBinary ? Promise.resolve(window.Module.wasmBinary)
      : fetch('halvex.wasm').then((r) => {
        if (!r.ok) throw new Error('the server answered ' + r.status + ' ' + r.statusText);
        return r.arrayBuffer();
      });
    bytes.then((b) => WebAssembly.instantiate(b, imports))
      .then((r) => receive(r.instance, r.module), (e) => showLoadFailure('halvex.wasm', String(e)));
    return {};
  }

  function startModule() {
    let started = false;
    window.Module = {
      canvas: ui.canvas,
      arguments: kiosk.length ? kiosk : demoArguments(),
      pageShowsTexts: pageTexts,
      print: (text) => { output.push(text); console.log(text); },
      printErr: (text) => { output.push(text); console.warn(text); },
      onRuntimeInitialized: () => { started = true; ui.screen.hidden = true; ui.canvas.focus(); },
      onAbort: (what) => { if (!started) showLoadFailure('halvex.wasm', String(what || '')); },
      instantiateWasm: instantiateWasm,
      onTables: (tables) => {
        graphicsSteps = tables.graphicsSteps;
        buildControls(tables);
      },
      onBand: (band) => {
        textBand = band;
        layout();
      },
      onPictureSaved: pictureSaved,
      onPause: pauseSaid,
      onFileOffered: recordingOffered,
      onEnd: showEnd,
      // A run that ends before the program hooks its end (an argument refused
      // at the start); after the program's own onEnd, which says why, if both come.
      onExit: (status) => setTimeout(() => showEnd(status, null), 0),
    };
  }

  // Kept for use with no network; only a served page can have a worker.
  function offlineCopy() {
    if ('serviceWorker' in navigator && /^https?:$/.test(location.protocol))
      navigator.serviceWorker.register('halvex-sw.js').catch((e) => console.warn('no offline copy: ' + e));
  }

  document.body.classList.toggle('kiosk', kiosk.length > 0);
  controlsSwitch();
  cornerButtons();
  aboutPanel();
  keysPanel();
  goalText();
  lostGraphics();
  new ResizeObserver(layout).observe(ui.stage);
  layout();
  dragHint();
  loadingAndEnd();
  startModule();
  offlineCopy();
})();
