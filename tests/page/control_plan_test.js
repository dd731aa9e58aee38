// The page's plan of the game box and the control grid (planLayout in
// web/halvex-page.js), run in node over many screens: every control finds a
// cell, the box keeps its shape, the box takes the whole screen when there are
// no controls (less the lines under it), more controls never make it larger,
// and the lines under it are measured at its width and stay on the screen. The page's script is one closure over the document,
// so its plan (the constants and the function) is read from the file.
// Called as: node control_plan_test.js <web/halvex-page.js>
'use strict';
const assert = require('assert');
const fs = require('fs');

const source = fs.readFileSync(process.argv[2], 'utf8');
const block = source.match(/\n( *)const EDGE = [\s\S]*?\n\1function planLayout\([\s\S]*?\n\1}\n/);
assert(block, 'planLayout and its constants not found in ' + process.argv[2]);
const {planLayout, cellsIn} = new Function(block[0] + 'return {planLayout, cellsIn};')();

let checked = 0;
for (let w = 240; w <= 2560; w += 37) {
  for (let h = 240; h <= 1600; h += 41) {
    const upright = w < h;
    let previous = null;
    for (let cells = 0; cells <= 40; cells += 3) {
      for (const text of [0, 26]) {
        const seen = [];
        const p = planLayout(w, h, cells, (width) => { seen.push(width); return text; });
        const where = JSON.stringify({w, h, cells, text, plan: p});
        assert(p.w <= w && p.h <= h && p.w > 0 && p.h > 0, 'outside the screen: ' + where);
        assert(p.h + p.text <= h, 'the lines under the box run off the screen: ' + where);
        if (p.columns === 0 && p.w === w && p.h === h && p.text === 0 && cells > 0) continue;  // no plan fits
        const beside = p.columns * cellsIn(h), below = cellsIn(p.w) * cellsIn(h - p.h - p.text);
        assert(beside + below >= cells, 'a control without a cell: ' + where);
        assert.strictEqual(p.text, text, 'the lines under the box lost: ' + where);
        assert.strictEqual(seen[seen.length - 1], p.w, 'the lines measured at another width: ' + where);
        if (upright) {
          assert(p.w === w && p.h <= Math.floor(w * 4 / 3), 'upright box not the width, or taller than 3:4: ' + where);
        } else {
          assert(p.w >= Math.ceil(p.h * 4 / 3), 'wide box narrower than 4:3: ' + where);
        }
        if (cells === 0) {
          const tallest = Math.min(h - text, Math.floor(upright ? w * 4 / 3 : w * 3 / 4));
          assert(p.h === tallest && p.w === w, 'no controls, yet not the largest box: ' + where);
        }
        if (text === 0) {
          if (previous) assert(p.h <= previous.h, 'more controls made the box taller: ' + where);
          previous = p;
        }
        checked++;
      }
    }
  }
}
// A phone held upright with the controls: the box across the whole width,
// the controls under it; held sideways, the controls beside the box.
const upright = planLayout(390, 844, 20, () => 0);
assert(upright.w === 390 && upright.columns === 0 && upright.h < 844, JSON.stringify(upright));
const sideways = planLayout(844, 390, 20, () => 0);
assert(sideways.columns > 0 && sideways.h === 390, JSON.stringify(sideways));
// Where the page's own texts stand above an upright box, the box may be as
// tall as the room left.
const tall = planLayout(390, 600, 0, () => 0, Infinity);
assert(tall.w === 390 && tall.h === 600, JSON.stringify(tall));
console.log('control plan: %d plans checked', checked);
