// The browser build's GL layer (web_gl.cpp with web_gl.js, built alone as
// web_gl_layer.js) run in node against a recording stand-in for the WebGL
// context. The stand-in keeps what a real context would (buffers, attribute
// pointers, enables, the blend function, the bound texture, uniforms, texture
// levels) and turns each draw call into the primitives it draws, with the
// state they are drawn with; a table of GL 1.x call sequences says what each
// must draw, which calls it must make and which GL error it must leave.
// Usage: node gl_layer_test.js <folder holding web_gl_layer.js and .wasm>
'use strict';
const fs = require('fs');
const path = require('path');
const assert = require('assert');

const GL = {  // the GL 1.x and WebGL numbers the cases use (the same where both have them)
  POINTS: 0, LINES: 1, LINE_LOOP: 2, LINE_STRIP: 3, TRIANGLES: 4, TRIANGLE_STRIP: 5, TRIANGLE_FAN: 6,
  QUADS: 7, QUAD_STRIP: 8, POLYGON: 9, ZERO: 0, ONE: 1, ONE_MINUS_SRC_COLOR: 0x0301, SRC_ALPHA: 0x0302,
  DEPTH_TEST: 0x0B71, LIGHTING: 0x0B50, COLOR_MATERIAL: 0x0B57, BLEND: 0x0BE2, TEXTURE_2D: 0x0DE1,
  MODELVIEW: 0x1700, PROJECTION: 0x1701, RGBA: 0x1908, RGB: 0x1907, BGR: 0x80E0, UNSIGNED_BYTE: 0x1401,
  TEXTURE_WIDTH: 0x1000, TEXTURE_HEIGHT: 0x1001, TEXTURE_INTERNAL_FORMAT: 0x1003, TEXTURE_MIN_FILTER: 0x2801,
  LINEAR: 0x2601, NEAREST: 0x2600, TEXTURE_MAG_FILTER: 0x2800, COLOR_BUFFER_BIT: 0x4000, DEPTH_BUFFER_BIT: 0x0100, LEQUAL: 0x0203, LESS: 0x0201,
  INVALID_ENUM: 0x0500, INVALID_OPERATION: 0x0502, STACK_UNDERFLOW: 0x0504,
  ALL_ATTRIB_BITS: 0x000FFFFF, TEXTURE_LOD_BIAS: 0x8501,
};

const WEBGL = {
  ARRAY_BUFFER: 0x8892, ELEMENT_ARRAY_BUFFER: 0x8893, FLOAT: 0x1406, UNSIGNED_SHORT: 0x1403,
  UNSIGNED_BYTE: 0x1401, VERTEX_SHADER: 0x8B31, FRAGMENT_SHADER: 0x8B30, COMPILE_STATUS: 0x8B81,
  LINK_STATUS: 0x8B82, STATIC_DRAW: 0x88E4, STREAM_DRAW: 0x88E0, TEXTURE_2D: 0x0DE1, BLEND: 0x0BE2,
  COLOR_BUFFER_BIT: 0x4000, MAX_TEXTURE_SIZE: 0x0D33, VERSION: 0x1F02, UNPACK_ALIGNMENT: 0x0CF5,
  PACK_ALIGNMENT: 0x0D05, RGBA: 0x1908, TRIANGLES: 4,
};

// The stand-in context: every call recorded as [name, ...args].
function standIn(options = {}) {
  const s = {calls: [], draws: [], buffers: new Map(), bound: {}, attribs: [{}, {}, {}], enabled: new Set(),
             blend: [1, 0], texture: null, uniforms: new Map(), textures: new Map(), next: 1};
  const object = (kind) => ({kind: kind, id: s.next++});
  const methods = {
    createProgram: () => object('program'), createShader: () => object('shader'), createBuffer: () => object('buffer'),
    createTexture: () => { const t = object('texture'); s.textures.set(t, {levels: [], parameters: {}}); return t; },
    getShaderParameter: () => !options.badShader, getShaderInfoLog: () => 'ERROR: 0:1: planted shader fault',
    getProgramParameter: () => !options.badShader, getProgramInfoLog: () => 'not linked',
    getUniformLocation: (p, name) => name,
    getParameter: (p) => (p === WEBGL.MAX_TEXTURE_SIZE ? 4096 : p === WEBGL.VERSION ? 'WebGL 1.0 (stand-in)' : 0),
    bindBuffer: (target, b) => { s.bound[target] = b; },
    bufferData: (target, data) => {
      s.buffers.set(s.bound[target], typeof data === 'number' ? new Uint8Array(data)
        : new Uint8Array(data.buffer.slice(data.byteOffset, data.byteOffset + data.byteLength)));
    },
    bufferSubData: (target, offset, data) => {
      const into = s.buffers.get(s.bound[target]);
      assert.ok(offset + data.byteLength <= into.length, 'bufferSubData past the buffer\'s end');
      into.set(new Uint8Array(data.buffer, data.byteOffset, data.byteLength), offset);
    },
    vertexAttribPointer: (i, size, type, normalised, stride, offset) => {
      s.attribs[i] = {size, type, normalised, stride, offset, buffer: s.bound[WEBGL.ARRAY_BUFFER]};
    },
    enable: (cap) => s.enabled.add(cap), disable: (cap) => s.enabled.delete(cap),
    blendFunc: (src, dst) => { s.blend = [src, dst]; },
    bindTexture: (target, t) => { s.texture = t; },
    texImage2D: (target, level, internal, w, h, border, format, type, pixels) => {
      s.textures.get(s.texture).levels[level] = {w, h, format, pixels: pixels ? Array.from(pixels) : null};
    },
    texParameteri: (target, pname, value) => { s.textures.get(s.texture).parameters[pname] = value; },
    uniform1i: (loc, v) => s.uniforms.set(loc, v), uniform1f: (loc, v) => s.uniforms.set(loc, v),
    uniformMatrix4fv: (loc, transpose, m) => s.uniforms.set(loc, Array.from(m)),
    drawArrays: (mode, first, count) => draw(mode, Array.from({length: count}, (_, i) => first + i)),
    drawElements: (mode, count, type, offset) => {
      assert.strictEqual(type, WEBGL.UNSIGNED_SHORT);
      const bytes = s.buffers.get(s.bound[WEBGL.ELEMENT_ARRAY_BUFFER]);
      draw(mode, Array.from(new Uint16Array(bytes.buffer, offset, count)));
    },
    readPixels: (x, y, w, h, format, type, out) => out.forEach((_, k) => { out[k] = k % 251; }),
  };
  // Vertex i as the attribute pointers read it.
  const fetch = (i) => {
    const read = (a) => {
      const bytes = s.buffers.get(a.buffer), view = new DataView(bytes.buffer), at = a.offset + i * a.stride;
      return Array.from({length: a.size}, (_, k) => (a.type === WEBGL.FLOAT ? view.getFloat32(at + 4 * k, true)
        : view.getUint8(at + k) / 255));
    };
    const [p, c, t] = s.attribs.map(read);
    return {x: p[0], y: p[1], colour: c.map((v) => Math.round(v * 255)), s: t[0], t: t[1]};
  };
  function draw(mode, indices) {
    const v = indices.map(fetch), prims = [];
    const per = {0: 1, 1: 2, 4: 3}[mode];
    if (per) for (let i = 0; i + per <= v.length; i += per) prims.push(v.slice(i, i + per));
    else if (mode === 6) for (let i = 1; i + 1 < v.length; i++) prims.push([v[0], v[i], v[i + 1]]);
    else if (mode === 5) for (let i = 0; i + 2 < v.length; i++) prims.push([v[i], v[i + 1], v[i + 2]]);
    else if (mode === 3 || mode === 2) {
      for (let i = 0; i + 1 < v.length; i++) prims.push([v[i], v[i + 1]]);
      if (mode === 2) prims.push([v[v.length - 1], v[0]]);
    }
    s.draws.push({mode: {0: 'points', 1: 'lines', 2: 'lines', 3: 'lines', 4: 'triangles', 5: 'triangles',
                         6: 'triangles'}[mode],
                  prims: prims, blend: s.enabled.has(WEBGL.BLEND) ? s.blend.slice() : null,
                  texture: s.uniforms.get('u_textured') ? s.texture.id : null, bias: s.uniforms.get('u_bias'),
                  matrix: s.uniforms.get('u_matrix')});
  }
  const context = new Proxy({}, {
    get: (target, name) => {
      if (name in WEBGL) return WEBGL[name];
      if (name === 'drawingBufferWidth' || name === 'drawingBufferHeight') return 64;
      return (...args) => {
        s.calls.push([name, ...args]);
        return methods[name] ? methods[name](...args) : undefined;
      };
    },
  });
  const listeners = {};
  s.canvas = {getContext: () => context, addEventListener: (type, f) => { listeners[type] = f; }};
  s.fire = (type) => {
    const e = {defaultPrevented: false, preventDefault() { this.defaultPrevented = true; }};
    listeners[type](e);
    return e;
  };
  s.count = (name) => s.calls.filter((c) => c[0] === name).length;
  return s;
}

// Shorthands for the cases: v(x, y) a vertex, with colour c and texture coordinate t when given.
const vert = (x, y, colour = [255, 255, 255, 255], st = [0, 0]) => ({x, y, colour, s: st[0], t: st[1]});
const RED = [255, 0, 0, 255], GREEN = [0, 255, 0, 255], BLUE = [0, 0, 255, 255], WHITE = [255, 255, 255, 255];
const ORTHO = [2 / 64, 0, 0, 0, 0, -2 / 32, 0, 0, 0, 0, -1, 0, -1, 1, 0, 1].map(Math.fround);  // glOrtho(0, 64, 32, 0, -1, 1)
const IDENTITY = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1];
const square = (g, mode, n, x0 = 0) => {  // n vertices on a zigzag
  g.glBegin(mode);
  for (let i = 0; i < n; i++) g.glVertex2f(x0 + i, i % 2);
  g.glEnd();
};
const zig = (n, x0 = 0, colour = WHITE) => Array.from({length: n}, (_, i) => vert(x0 + i, i % 2, colour));

// Each case: calls on g (the GL entry points), then what must be drawn (the
// draws after the opening frame, as {mode, prims, blend, texture, matrix}
// where given), the GL error left, and an optional check of the stand-in.
const CASES = [
  {name: 'a colour given before glBegin colours every vertex, and stays current after glEnd',
   calls: (g) => {
     g.glColor3ub(255, 0, 0);
     g.glBegin(GL.POINTS); g.glVertex2f(1, 1); g.glVertex2f(2, 2); g.glEnd();
     g.glBegin(GL.POINTS); g.glVertex2f(3, 3); g.glEnd();
   },
   draws: [{mode: 'points', prims: [[vert(1, 1, RED)], [vert(2, 2, RED)], [vert(3, 3, RED)]]}]},
  {name: 'glColor inside a block colours the vertices after it; glColor3f clamps',
   calls: (g) => {
     g.glBegin(GL.LINES);
     g.glColor3f(0, 1, 0); g.glVertex2f(0, 0); g.glColor3f(0, 0, 2); g.glVertex2f(4, 0);
     g.glColor4ub(255, 0, 0, 128); g.glVertex2d(0, 4); g.glVertex2d(4, 4);
     g.glEnd();
   },
   draws: [{mode: 'lines', prims: [[vert(0, 0, GREEN), vert(4, 0, BLUE)],
                                   [vert(0, 4, [255, 0, 0, 128]), vert(4, 4, [255, 0, 0, 128])]]}]},
  {name: 'glColor3f after a translucent glColor4ub is opaque',
   calls: (g) => {
     g.glColor4ub(255, 0, 0, 64);
     g.glBegin(GL.POINTS); g.glVertex2f(1, 1); g.glColor3f(0, 1, 0); g.glVertex2f(2, 2); g.glEnd();
     g.glColor4ub(0, 0, 255, 128); g.glColor3f(0, 0, 1);
     g.glBegin(GL.POINTS); g.glVertex2f(3, 3); g.glEnd();
   },
   draws: [{mode: 'points', prims: [[vert(1, 1, [255, 0, 0, 64])], [vert(2, 2, GREEN)], [vert(3, 3, BLUE)]]}]},
  {name: 'a texture coordinate given before glBegin is the block\'s current one',
   calls: (g, t) => {
     g.glEnable(GL.TEXTURE_2D); g.glBindTexture(GL.TEXTURE_2D, t[1]);
     g.glTexCoord2f(0.25, 0.75);
     g.glBegin(GL.POINTS); g.glVertex2f(0, 0); g.glEnd();
     g.glBegin(GL.POINTS); g.glVertex2f(1, 0); g.glTexCoord2f(0.5, 1); g.glVertex2f(2, 0); g.glEnd();
   },
   draws: [{mode: 'points', texture: 'second',
            prims: [[vert(0, 0, WHITE, [0.25, 0.75])], [vert(1, 0, WHITE, [0.25, 0.75])], [vert(2, 0, WHITE, [0.5, 1])]]}]},
  {name: 'a LOD bias changed on the bound texture reaches the next draw with it',
   calls: (g, t) => {
     g.glEnable(GL.TEXTURE_2D); g.glBindTexture(GL.TEXTURE_2D, t[1]);
     square(g, GL.POINTS, 1);
     g.glTexParameterf(GL.TEXTURE_2D, GL.TEXTURE_LOD_BIAS, -0.5);
     square(g, GL.POINTS, 1, 1);
     g.glTexParameteri(GL.TEXTURE_2D, GL.TEXTURE_LOD_BIAS, 2);
     square(g, GL.POINTS, 1, 2);
   },
   draws: [{mode: 'points', prims: [zig(1)], texture: 'second', bias: 0},
           {mode: 'points', prims: [zig(1, 1)], texture: 'second', bias: -0.5},
           {mode: 'points', prims: [zig(1, 2)], texture: 'second', bias: 2}]},
  {name: 'texture coordinates are current values too, drawn with the bound texture and its bias',
   calls: (g, t) => {
     g.glEnable(GL.TEXTURE_2D); g.glBindTexture(GL.TEXTURE_2D, t[1]);
     g.glTexParameterf(GL.TEXTURE_2D, GL.TEXTURE_LOD_BIAS, -0.5);
     g.glBegin(GL.TRIANGLES);
     g.glTexCoord2f(0.25, 0.5); g.glVertex2f(0, 0); g.glVertex2f(1, 0); g.glTexCoord2f(1, 1); g.glVertex2f(1, 1);
     g.glEnd();
   },
   draws: [{mode: 'triangles', texture: 'second', bias: -0.5,
            prims: [[vert(0, 0, WHITE, [0.25, 0.5]), vert(1, 0, WHITE, [0.25, 0.5]), vert(1, 1, WHITE, [1, 1])]]}]},
  {name: 'QUADS: two triangles each, 0 1 2 and 0 2 3; an incomplete quad is not drawn',
   calls: (g) => square(g, GL.QUADS, 10),
   draws: [{mode: 'triangles', prims: (() => {
     const v = zig(8);
     return [[v[0], v[1], v[2]], [v[0], v[2], v[3]], [v[4], v[5], v[6]], [v[4], v[6], v[7]]];
   })()}]},
  {name: 'QUAD_STRIP: the triangles of a strip, each pair a quad; an odd last vertex is not drawn',
   calls: (g) => square(g, GL.QUAD_STRIP, 7),
   draws: [{mode: 'triangles', prims: (() => {
     const v = zig(6);
     return [[v[0], v[1], v[2]], [v[1], v[3], v[2]], [v[2], v[3], v[4]], [v[3], v[5], v[4]]];
   })()}]},
  {name: 'POLYGON and TRIANGLE_FAN: a fan around the first vertex',
   calls: (g) => { square(g, GL.POLYGON, 5); square(g, GL.TRIANGLE_FAN, 4, 10); },
   draws: (() => {
     const v = zig(5), w = zig(4, 10);
     return [{mode: 'triangles', prims: [[v[0], v[1], v[2]], [v[0], v[2], v[3]], [v[0], v[3], v[4]]]},
             {mode: 'triangles', prims: [[w[0], w[1], w[2]], [w[0], w[2], w[3]]]}];
   })()},
  {name: 'LINES and POINTS: a lone last line vertex is dropped; a line loop closes',
   calls: (g) => { square(g, GL.LINES, 5); square(g, GL.POINTS, 2, 20); square(g, GL.LINE_LOOP, 3, 30); },
   draws: (() => {
     const v = zig(4), p = zig(2, 20), l = zig(3, 30);
     return [{mode: 'lines', prims: [[v[0], v[1]], [v[2], v[3]]]}, {mode: 'points', prims: [[p[0]], [p[1]]]},
             {mode: 'lines', prims: [[l[0], l[1]], [l[1], l[2]], [l[2], l[0]]]}];
   })()},
  {name: 'glPopAttrib gives back every saved enable, the blend function and the bound texture',
   calls: (g, t) => {
     g.glEnable(GL.BLEND); g.glBlendFunc(GL.ONE, GL.ONE_MINUS_SRC_COLOR);
     g.glEnable(GL.TEXTURE_2D); g.glBindTexture(GL.TEXTURE_2D, t[0]); g.glDisable(GL.DEPTH_TEST);
     g.glEnable(GL.LIGHTING); g.glMatrixMode(GL.MODELVIEW);
     g.glPushAttrib(GL.ALL_ATTRIB_BITS);
     g.glDisable(GL.BLEND); g.glBlendFunc(GL.SRC_ALPHA, GL.ZERO); g.glDisable(GL.TEXTURE_2D);
     g.glBindTexture(GL.TEXTURE_2D, t[1]); g.glEnable(GL.DEPTH_TEST); g.glDisable(GL.LIGHTING);
     g.glMatrixMode(GL.PROJECTION);
     square(g, GL.POINTS, 1);
     g.glPopAttrib();
     square(g, GL.POINTS, 1, 5);
     g.glEnable(GL.TEXTURE_2D); g.glBindTexture(GL.TEXTURE_2D, t[1]);
     square(g, GL.POINTS, 1, 6);
     g.glPushAttrib(GL.ALL_ATTRIB_BITS);
     g.glEnable(GL.BLEND);
     g.glPopAttrib();
     g.glDisable(GL.BLEND);
     g.glPushAttrib(GL.ALL_ATTRIB_BITS);
     g.glEnable(GL.BLEND); g.glBlendFunc(GL.ONE, GL.ONE);
     g.glPopAttrib();
     square(g, GL.POINTS, 1, 7);
   },
   after: (g) => [g.glIsEnabled(GL.DEPTH_TEST), g.glIsEnabled(GL.LIGHTING), g.glGetError()],
   expectAfter: [0, 1, 0],
   draws: [{mode: 'points', prims: [zig(1)], blend: null, texture: null},
           {mode: 'points', prims: [zig(1, 5)], blend: [GL.ONE, GL.ONE_MINUS_SRC_COLOR], texture: 'first'},
           {mode: 'points', prims: [zig(1, 6)], blend: [GL.ONE, GL.ONE_MINUS_SRC_COLOR], texture: 'second'},
           {mode: 'points', prims: [zig(1, 7)], blend: null, texture: 'second'}],
   // The popped matrix mode is the modelview one: an ortho now changes what is drawn.
   check: (s, g) => {
     g.glOrtho(0, 64, 32, 0, -1, 1); square(g, GL.POINTS, 1); g.halvex_webgl_present();
     assert.deepStrictEqual(s.draws[s.draws.length - 1].matrix, ORTHO, 'glPopAttrib left the wrong matrix mode');
   }},
  {name: 'nested glPushAttrib: each glPopAttrib gives back the state of its own glPushAttrib, innermost first',
   calls: (g, t) => {
     g.glEnable(GL.BLEND); g.glBlendFunc(GL.ONE, GL.ONE_MINUS_SRC_COLOR);
     g.glEnable(GL.TEXTURE_2D); g.glBindTexture(GL.TEXTURE_2D, t[0]);
     g.glPushAttrib(GL.ALL_ATTRIB_BITS);
     g.glBlendFunc(GL.SRC_ALPHA, GL.ONE); g.glBindTexture(GL.TEXTURE_2D, t[1]); g.glEnable(GL.LIGHTING);
     g.glPushAttrib(GL.ALL_ATTRIB_BITS);
     g.glDisable(GL.BLEND); g.glDisable(GL.TEXTURE_2D); g.glDisable(GL.LIGHTING);
     square(g, GL.POINTS, 1);
     g.glPopAttrib();
     square(g, GL.POINTS, 1, 1);
     g.glPopAttrib();
     square(g, GL.POINTS, 1, 2);
     g.glPopAttrib();
   },
   after: (g) => [g.glIsEnabled(GL.LIGHTING), g.glIsEnabled(GL.BLEND), g.glGetError()],
   expectAfter: [0, 1, GL.STACK_UNDERFLOW],
   draws: [{mode: 'points', prims: [zig(1)], blend: null, texture: null},
           {mode: 'points', prims: [zig(1, 1)], blend: [GL.SRC_ALPHA, GL.ONE], texture: 'second'},
           {mode: 'points', prims: [zig(1, 2)], blend: [GL.ONE, GL.ONE_MINUS_SRC_COLOR], texture: 'first'}]},
  {name: 'matrices: glOrtho, glPushMatrix and glPopMatrix on each stack',
   calls: (g) => {
     g.glMatrixMode(GL.PROJECTION); g.glOrtho(0, 64, 32, 0, -1, 1); g.glMatrixMode(GL.MODELVIEW);
     square(g, GL.POINTS, 1);
     g.glPushMatrix(); g.glOrtho(0, 64, 32, 0, -1, 1);
     square(g, GL.POINTS, 1, 1);
     g.glPopMatrix();
     g.glMatrixMode(GL.PROJECTION); g.glPushMatrix(); g.glLoadIdentity();
     square(g, GL.POINTS, 1, 2);
     g.glPopMatrix();
     square(g, GL.POINTS, 1, 3);
     g.glPopMatrix();
   },
   error: GL.STACK_UNDERFLOW,
   draws: (() => {
     const twice = [];
     for (let c = 0; c < 4; c++)
       for (let r = 0; r < 4; r++) {
         let sum = 0;
         for (let k = 0; k < 4; k++) sum += ORTHO[k * 4 + r] * ORTHO[c * 4 + k];
         twice[c * 4 + r] = Math.fround(sum);
       }
     return [{mode: 'points', prims: [zig(1)], matrix: ORTHO}, {mode: 'points', prims: [zig(1, 1)], matrix: twice},
             {mode: 'points', prims: [zig(1, 2)], matrix: IDENTITY}, {mode: 'points', prims: [zig(1, 3)], matrix: ORTHO}];
   })()},
  {name: 'blocks with equal state are one draw; state and buffer storage are sent only when they change',
   calls: (g, t) => {
     g.glEnable(GL.BLEND); g.glBlendFunc(GL.ONE, GL.ONE_MINUS_SRC_COLOR); g.glEnable(GL.TEXTURE_2D);
     g.glBindTexture(GL.TEXTURE_2D, t[0]);
     for (let i = 0; i < 3; i++) square(g, GL.QUADS, 4, 10 * i);
     g.glBindTexture(GL.TEXTURE_2D, t[1]); square(g, GL.QUADS, 4, 40);
     g.glBindTexture(GL.TEXTURE_2D, t[0]); g.glPushAttrib(GL.ALL_ATTRIB_BITS); g.glEnable(GL.BLEND);
     square(g, GL.QUADS, 4, 50);
     g.glPopAttrib();
   },
   draws: (() => {
     const q = (x) => { const v = zig(4, x); return [[v[0], v[1], v[2]], [v[0], v[2], v[3]]]; };
     const b = [GL.ONE, GL.ONE_MINUS_SRC_COLOR];
     return [{mode: 'triangles', prims: [...q(0), ...q(10), ...q(20)], texture: 'first', blend: b},
             {mode: 'triangles', prims: q(40), texture: 'second', blend: b},
             {mode: 'triangles', prims: q(50), texture: 'first', blend: b}];
   })(),
   check: (s) => {
     const since = s.calls.slice(s.mark);
     const count = (name) => since.filter((c) => c[0] === name).length;
     assert.strictEqual(count('drawElements'), 3, 'draws');
     assert.strictEqual(count('blendFunc'), 1, 'blendFunc sent again unchanged');
     assert.strictEqual(since.filter((c) => c[0] === 'enable').length, 1, 'blend enabled again');
     assert.strictEqual(count('bufferData'), 1, 'vertex storage made more than once in a frame');
     assert.strictEqual(count('bufferSubData'), 3, 'uploads');
   }},
  {name: 'glEnd without glBegin and a vertex outside a block: GL_INVALID_OPERATION, nothing drawn',
   calls: (g) => { g.glEnd(); g.glVertex2f(5, 5); square(g, GL.POINTS, 1); },
   error: GL.INVALID_OPERATION, draws: [{mode: 'points', prims: [zig(1)]}]},
  {name: 'glBegin inside a block and an unknown primitive are refused, the open block still drawn',
   calls: (g) => {
     g.glBegin(GL.POINTS); g.glVertex2f(0, 0); g.glBegin(GL.LINES); g.glVertex2f(1, 1); g.glEnd();
     g.glBegin(42); g.glVertex2f(2, 2); g.glEnd();
   },
   error: GL.INVALID_OPERATION, draws: [{mode: 'points', prims: [zig(1), [vert(1, 1)]]}]},
  {name: 'unknown enables and depth functions the layer cannot honour: GL_INVALID_ENUM',
   calls: (g) => { g.glEnable(0x1234); g.glDepthFunc(GL.LESS); g.glDepthFunc(GL.LEQUAL); },
   error: GL.INVALID_ENUM, draws: []},
  {name: 'a frame with more vertices than any before grows the array and loses none',
   calls: (g) => {
     g.glBegin(GL.QUADS);
     for (let i = 0; i < 50000; i++) { g.glVertex2f(i, 0); g.glVertex2f(i, 1); g.glVertex2f(i + 1, 1); g.glVertex2f(i + 1, 0); }
     g.glEnd();
     square(g, GL.LINES, 2);
   },
   check: (s) => {
     const drawn = s.draws.slice(s.firstDraw);
     const tris = drawn.filter((d) => d.mode === 'triangles').flatMap((d) => d.prims);
     assert.strictEqual(tris.length, 100000, 'triangles');
     for (let q = 0; q < 50000; q += 997) {
       assert.deepStrictEqual([tris[2 * q][0].x, tris[2 * q][2].x, tris[2 * q + 1][2].y], [q, q + 1, 0], 'quad ' + q);
     }
     assert.deepStrictEqual(drawn[drawn.length - 1].prims, [zig(2)], 'the lines after the quads');
   }},
  {name: 'a clear waits for the next draw or presentation, and is not sent when nothing follows',
   calls: (g, t, s) => {
     g.glClearColor(0, 0, 1, 0); g.glClear(GL.COLOR_BUFFER_BIT | GL.DEPTH_BUFFER_BIT);
     assert.strictEqual(s.count('clear'), 0, 'cleared at glClear');
     g.glClear(GL.COLOR_BUFFER_BIT); square(g, GL.POINTS, 1);
   },
   draws: [{mode: 'points', prims: [zig(1)]}],
   check: (s) => {
     const names = s.calls.slice(s.mark).map((c) => c[0]).filter((n) => n === 'clear' || n.startsWith('draw'));
     assert.deepStrictEqual(names, ['clear', 'drawArrays'], 'clear before the draw, once');
   }},
  {name: 'every texture level can be queried and read back',
   calls: () => {},
   check: (s, g, t, heap) => {
     g.glBindTexture(GL.TEXTURE_2D, t[0]);
     const at = heap.alloc(64);
     const answer = (level, pname) => { g.glGetTexLevelParameteriv(GL.TEXTURE_2D, level, pname, at); return heap.i32(at); };
     assert.deepStrictEqual([answer(1, GL.TEXTURE_WIDTH), answer(1, GL.TEXTURE_HEIGHT),
                             answer(1, GL.TEXTURE_INTERNAL_FORMAT), answer(2, GL.TEXTURE_WIDTH), answer(3, GL.TEXTURE_WIDTH)],
                            [2, 1, 4, 1, 0]);
     g.glGetTexImage(GL.TEXTURE_2D, 1, GL.RGBA, GL.UNSIGNED_BYTE, at);
     assert.deepStrictEqual(heap.bytes(at, 8), [10, 11, 12, 13, 14, 15, 16, 17]);
     assert.strictEqual(g.glGetError(), 0);
   }},
  {name: 'glReadPixels: RGBA from WebGL into BGR, RGB or RGBA rows, each padded to 4 bytes and the padding left alone',
   calls: () => {},
   check: (s, g, t, heap) => {
     const at = heap.alloc(64);
     const read = (format) => {
       heap.fill(at, 64, 0xEE);
       g.glReadPixels(0, 0, 3, 2, format, GL.UNSIGNED_BYTE, at);
       return heap.bytes(at, 24);
     };
     const rgba = (p) => [4 * p, 4 * p + 1, 4 * p + 2, 4 * p + 3];  // what the stand-in reads at pixel p
     const row = (pixels, order, pad) => pixels.flatMap((p) => order.map((c) => rgba(p)[c])).concat(pad);
     assert.deepStrictEqual(read(GL.BGR), row([0, 1, 2], [2, 1, 0], [0xEE, 0xEE, 0xEE]).concat(
       row([3, 4, 5], [2, 1, 0], [0xEE, 0xEE, 0xEE])), 'BGR rows of 9 bytes padded to 12');
     assert.deepStrictEqual(read(GL.RGB).slice(0, 9), row([0, 1, 2], [0, 1, 2], []), 'RGB');
     assert.deepStrictEqual(read(GL.RGBA), row([0, 1, 2, 3, 4, 5], [0, 1, 2, 3], []), 'RGBA');
     assert.strictEqual(g.glGetError(), 0);
   }},
  {name: 'a lost context is prevented from staying lost; on its return every texture level is remade',
   calls: () => {},
   check: (s, g, t) => {
     const lost = s.fire('webglcontextlost');
     assert.ok(lost.defaultPrevented, 'webglcontextlost not prevented');
     square(g, GL.POINTS, 1);
     g.halvex_webgl_present();
     const before = s.textures.size;
     s.fire('webglcontextrestored');
     const remade = Array.from(s.textures.values()).slice(before);
     assert.strictEqual(remade.length, 2, 'textures remade');
     assert.deepStrictEqual(remade[0].levels.map((l) => [l.w, l.h, l.pixels.length]), [[4, 2, 32], [2, 1, 8], [1, 1, 4]]);
     assert.strictEqual(remade[0].parameters[GL.TEXTURE_MIN_FILTER], GL.LINEAR);
     assert.ok(s.calls.slice(s.mark).some((c) => c[0] === 'linkProgram'), 'program not remade');
     g.glEnable(GL.TEXTURE_2D); g.glBindTexture(GL.TEXTURE_2D, t[1]); g.glEnable(GL.BLEND);
     square(g, GL.POINTS, 1);
     g.halvex_webgl_present();
     const d = s.draws[s.draws.length - 1];
     assert.strictEqual(d.texture, Array.from(s.textures.keys())[before + 1].id, 'drawn with the remade texture');
     assert.deepStrictEqual(d.blend, [GL.ONE, GL.ZERO], 'state not sent again after the restore');
   }},
  {name: 'a parameter set at every draw is kept once: a returning context is sent its last value, once',
   calls: () => {},
   check: (s, g, t) => {
     g.glBindTexture(GL.TEXTURE_2D, t[0]);
     for (let i = 0; i < 100; i++) {
       g.glTexParameteri(GL.TEXTURE_2D, GL.TEXTURE_MIN_FILTER, GL.LINEAR);
       g.glTexParameteri(GL.TEXTURE_2D, GL.TEXTURE_MAG_FILTER, i % 2 ? GL.NEAREST : GL.LINEAR);
     }
     s.fire('webglcontextlost');
     const before = s.textures.size, mark = s.calls.length;
     s.fire('webglcontextrestored');
     const sent = s.calls.slice(mark).filter((c) => c[0] === 'texParameteri');
     assert.strictEqual(sent.length, 2, 'parameters sent on the return: ' + JSON.stringify(sent));
     const remade = Array.from(s.textures.values())[before];
     assert.strictEqual(remade.parameters[GL.TEXTURE_MIN_FILTER], GL.LINEAR);
     assert.strictEqual(remade.parameters[GL.TEXTURE_MAG_FILTER], GL.NEAREST);
   }},
];

async function layer(folder, options) {
  const s = standIn(options);
  const printed = [];
  // The module's bytes handed over, since node's fetch does not read files.
  const M = await require(path.join(folder, 'web_gl_layer.js'))({
    canvas: s.canvas, printErr: (t) => printed.push(t), wasmBinary: fs.readFileSync(path.join(folder, 'web_gl_layer.wasm'))});
  const g = {};
  for (const name of Object.keys(M)) if (/^_(gl|halvex)/.test(name)) g[name.slice(1)] = M[name];
  return {s, g, M, printed};
}

async function main() {
  process.setMaxListeners(0);  // each module instance listens for node's uncaught errors
  const folder = path.resolve(process.argv[2]);
  let failed = 0;
  for (const c of CASES) {
    const {s, g, M} = await layer(folder);
    const heap = {alloc: (n) => M._malloc(n), i32: (at) => M.HEAP32[at >> 2],
                  fill: (at, n, v) => M.HEAPU8.fill(v, at, at + n),
                  bytes: (at, n) => Array.from(M.HEAPU8.subarray(at, at + n))};
    try {
      assert.strictEqual(g.halvex_webgl_create(), 1);
      // Two textures, the first with a three-level chain, as the program's fonts have.
      const names = heap.alloc(8);
      g.glGenTextures(2, names);
      const t = [heap.i32(names), heap.i32(names + 4)];
      g.glBindTexture(GL.TEXTURE_2D, t[0]);
      g.glTexParameteri(GL.TEXTURE_2D, GL.TEXTURE_MIN_FILTER, GL.LINEAR);
      const pixels = heap.alloc(32);
      for (let i = 0; i < 32; i++) M.HEAPU8[pixels + i] = i + (i < 8 ? 10 : 100);
      [[4, 2], [2, 1], [1, 1]].forEach(([w, h], level) =>
        g.glTexImage2D(GL.TEXTURE_2D, level, 4, w, h, 0, GL.RGBA, GL.UNSIGNED_BYTE, level === 1 ? pixels : pixels + 8));
      g.glBindTexture(GL.TEXTURE_2D, t[1]);
      g.glTexImage2D(GL.TEXTURE_2D, 0, 3, 1, 1, 0, GL.RGB, GL.UNSIGNED_BYTE, pixels);
      g.glBindTexture(GL.TEXTURE_2D, 0);
      g.glViewport(0, 0, 64, 32);
      g.halvex_webgl_present();
      s.textureIds = [1, 2].map((i) => Array.from(s.textures.keys())[i - 1].id);
      s.mark = s.calls.length;
      s.firstDraw = s.draws.length;
      c.calls(g, t, s);
      const after = c.after ? c.after(g) : null;
      const error = c.error === undefined ? 0 : c.error;
      if (!c.after) assert.strictEqual(g.glGetError(), error, 'GL error');
      if (c.expectAfter) assert.deepStrictEqual(after, c.expectAfter, 'state after');
      g.halvex_webgl_present();
      if (c.draws) {
        const named = {first: s.textureIds[0], second: s.textureIds[1]};
        const drawn = s.draws.slice(s.firstDraw).map((d, i) => {
          const want = c.draws[i] || {};
          const got = {mode: d.mode, prims: d.prims};
          for (const k of ['blend', 'bias', 'matrix']) if (k in want) got[k] = d[k];
          if ('texture' in want) got.texture = d.texture;
          return got;
        });
        const wanted = c.draws.map((w) => Object.assign({}, w, 'texture' in w ? {texture: named[w.texture] || null} : {}));
        assert.deepStrictEqual(drawn, wanted);
      }
      if (c.check) c.check(s, g, t, heap);
      console.log('ok   ' + c.name);
    } catch (e) {
      failed++;
      console.log('FAIL ' + c.name + '\n' + e.message.split('\n').slice(0, 30).join('\n'));
    }
  }
  // A shader that does not compile: no context, and the compiler's log printed
  // for the fatal report to show.
  {
    const {g, printed} = await layer(folder, {badShader: true});
    const ok = g.halvex_webgl_create() === 0 && printed.some((p) => p.includes('planted shader fault'));
    console.log((ok ? 'ok   ' : 'FAIL ') + 'a shader that fails: no context, its log printed' + (ok ? '' : ': ' + printed));
    if (!ok) failed++;
  }
  if (failed) {
    console.log(failed + ' case(s) failed');
    process.exit(1);
  }
  console.log('gl_layer_test: all ' + (CASES.length + 1) + ' cases passed');
}

main().catch((e) => { console.error(e); process.exit(1); });
