// The OpenGL 1.x subset the program draws with, carried out on WebGL 1 for the
// browser build (linked with --js-library).
//
// Implements: glBegin/glEnd with every primitive the program uses (QUADS,
// QUAD_STRIP and POLYGON turned into triangles), glVertex2f/2d, glColor3f/3ub/
// 4ub and glTexCoord2f with OpenGL's current-value rules (a colour given once
// before the vertices colours all of them, and stays current after glEnd), the
// modelview and projection stacks with glOrtho, the enables the program
// switches (blend, 2D texturing, depth test; lighting and colour material as
// plain flags, since nothing is ever lit), glPushAttrib/glPopAttrib of that
// state, textures with level-0 read-back (glGetTexImage and the level-0 size
// and format queries, for the software mipmap chain) and the LOD bias as a
// sampler bias, glReadPixels into RGB or BGR rows of 4-byte alignment,
// glGetIntegerv of the viewport and the texture size limit, glGetString,
// glGetError; and the back buffer: everything is drawn into an offscreen
// framebuffer of the canvas's size, copied to the canvas only when the frame
// is presented (halvex_webgl_present). A browser shows whatever the canvas
// holds whenever the page gives the thread back, so without it the clear
// that follows a presentation would be shown while the help page waits.
// Does not implement: lighting, texture environments other than modulate,
// display lists, vertex arrays, or anything else the program never calls; an
// unknown enable or query records GL_INVALID_ENUM, as a GL 1.x driver would.
var LibraryHalvexWebGL = {
  $HGL: {
    gl: null,
    program: null,
    buffer: null,
    loc: {},
    error: 0,
    matrixMode: 0x1700,
    stacks: {},
    colour: [1, 1, 1, 1],
    texCoord: [0, 0],
    mode: -1,
    vertices: null,
    scratch: null,
    count: 0,
    enabled: {blend: false, texture: false, depth: false, lighting: false, colourMaterial: false},
    blend: [1, 0],
    viewport: [0, 0, 0, 0],
    textures: {},
    nextTexture: 1,
    bound: 0,
    attribStack: [],
    strings: {},

    vertexSource:
      'attribute vec4 a_position; attribute vec4 a_colour; attribute vec2 a_uv;' +
      'uniform mat4 u_matrix; varying vec4 v_colour; varying vec2 v_uv;' +
      'void main() { gl_Position = u_matrix * a_position; v_colour = a_colour; v_uv = a_uv; gl_PointSize = 1.0; }',
    copyVertexSource:
      'attribute vec2 a_corner; varying vec2 v_uv;' +
      'void main() { gl_Position = vec4(a_corner * 2.0 - 1.0, 0.0, 1.0); v_uv = a_corner; }',
    copyFragmentSource:
      'precision mediump float; varying vec2 v_uv; uniform sampler2D u_frame;' +
      'void main() { gl_FragColor = texture2D(u_frame, v_uv); }',
    fragmentSource:
      'precision mediump float; varying vec4 v_colour; varying vec2 v_uv;' +
      'uniform sampler2D u_texture; uniform bool u_textured; uniform float u_bias;' +
      'void main() { gl_FragColor = u_textured ? v_colour * texture2D(u_texture, v_uv, u_bias) : v_colour; }',

    identity: function() { var m = new Float32Array(16); m[0] = m[5] = m[10] = m[15] = 1; return m; },
    top: function() { var s = HGL.stacks[HGL.matrixMode]; return s[s.length - 1]; },
    multiply: function(a, b) {  // a * b, column-major
      var r = new Float32Array(16);
      for (var c = 0; c < 4; c++)
        for (var row = 0; row < 4; row++) {
          var sum = 0;
          for (var k = 0; k < 4; k++) sum += a[k * 4 + row] * b[c * 4 + k];
          r[c * 4 + row] = sum;
        }
      return r;
    },
    fail: function(code) { if (!HGL.error) HGL.error = code; },

    link: function(gl, vertex, fragment, attributes) {
      var p = gl.createProgram();
      [[gl.VERTEX_SHADER, vertex], [gl.FRAGMENT_SHADER, fragment]].forEach(function(stage) {
        var s = gl.createShader(stage[0]);
        gl.shaderSource(s, stage[1]);
        gl.compileShader(s);
        gl.attachShader(p, s);
      });
      attributes.forEach(function(name, i) { gl.bindAttribLocation(p, i, name); });
      gl.linkProgram(p);
      return gl.getProgramParameter(p, gl.LINK_STATUS) ? p : null;
    },

    create: function(canvas) {
      var gl = canvas.getContext('webgl', {alpha: false, depth: false, stencil: false, antialias: false,
                                           premultipliedAlpha: false, preserveDrawingBuffer: false});
      if (!gl) return false;
      var p = HGL.link(gl, HGL.vertexSource, HGL.fragmentSource, ['a_position', 'a_colour', 'a_uv']);
      HGL.copyProgram = HGL.link(gl, HGL.copyVertexSource, HGL.copyFragmentSource, ['a_corner']);
      if (!p || !HGL.copyProgram) return false;
      HGL.corners = gl.createBuffer();
      gl.bindBuffer(gl.ARRAY_BUFFER, HGL.corners);
      gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([0, 0, 1, 0, 0, 1, 1, 1]), gl.STATIC_DRAW);
      HGL.back = {framebuffer: gl.createFramebuffer(), colour: gl.createTexture(), depth: gl.createRenderbuffer(),
                  width: 0, height: 0};
      gl.bindTexture(gl.TEXTURE_2D, HGL.back.colour);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
      gl.bindTexture(gl.TEXTURE_2D, null);
      gl.useProgram(p);
      HGL.loc.matrix = gl.getUniformLocation(p, 'u_matrix');
      HGL.loc.textured = gl.getUniformLocation(p, 'u_textured');
      HGL.loc.bias = gl.getUniformLocation(p, 'u_bias');
      gl.uniform1i(gl.getUniformLocation(p, 'u_texture'), 0);
      HGL.buffer = gl.createBuffer();
      gl.bindBuffer(gl.ARRAY_BUFFER, HGL.buffer);
      for (var i = 0; i < 3; i++) gl.enableVertexAttribArray(i);
      gl.vertexAttribPointer(0, 3, gl.FLOAT, false, 36, 0);
      gl.vertexAttribPointer(1, 4, gl.FLOAT, false, 36, 12);
      gl.vertexAttribPointer(2, 2, gl.FLOAT, false, 36, 28);
      gl.pixelStorei(gl.UNPACK_ALIGNMENT, 4);
      gl.pixelStorei(gl.PACK_ALIGNMENT, 4);
      HGL.gl = gl;
      if (!HGL.fit()) return false;
      HGL.stacks[0x1700] = [HGL.identity()];  // GL_MODELVIEW
      HGL.stacks[0x1701] = [HGL.identity()];  // GL_PROJECTION
      HGL.viewport = [0, 0, gl.drawingBufferWidth, gl.drawingBufferHeight];
      HGL.vertices = new Float32Array(9 * 4096);
      HGL.program = p;
      return true;
    },

    // The back buffer takes the canvas's size (after a resize, with its
    // contents lost, as a window's are). False when WebGL cannot make it.
    fit: function() {
      var gl = HGL.gl, b = HGL.back, w = gl.drawingBufferWidth, h = gl.drawingBufferHeight;
      if (b.width === w && b.height === h) return true;
      b.width = w;
      b.height = h;
      gl.bindTexture(gl.TEXTURE_2D, b.colour);
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, w, h, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
      var t = HGL.textures[HGL.bound];
      gl.bindTexture(gl.TEXTURE_2D, t ? t.texture : null);
      gl.bindRenderbuffer(gl.RENDERBUFFER, b.depth);
      gl.renderbufferStorage(gl.RENDERBUFFER, gl.DEPTH_COMPONENT16, w, h);
      gl.bindFramebuffer(gl.FRAMEBUFFER, b.framebuffer);
      gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, b.colour, 0);
      gl.framebufferRenderbuffer(gl.FRAMEBUFFER, gl.DEPTH_ATTACHMENT, gl.RENDERBUFFER, b.depth);
      return gl.checkFramebufferStatus(gl.FRAMEBUFFER) === gl.FRAMEBUFFER_COMPLETE;
    },

    // The back buffer copied onto the canvas, pixel for pixel, with the GL
    // state the copy needs set and put back here. The page's optional
    // onPresent(gl) then sees the canvas while its pixels can be read.
    present: function() {
      var gl = HGL.gl, b = HGL.back, t = HGL.textures[HGL.bound];
      gl.bindFramebuffer(gl.FRAMEBUFFER, null);
      gl.viewport(0, 0, b.width, b.height);
      gl.disable(gl.BLEND);
      gl.disable(gl.DEPTH_TEST);
      gl.useProgram(HGL.copyProgram);
      gl.bindTexture(gl.TEXTURE_2D, b.colour);
      gl.bindBuffer(gl.ARRAY_BUFFER, HGL.corners);
      gl.disableVertexAttribArray(1);
      gl.disableVertexAttribArray(2);
      gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
      gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
      if (Module['onPresent']) Module['onPresent'](gl);

      gl.bindFramebuffer(gl.FRAMEBUFFER, b.framebuffer);
      gl.viewport(HGL.viewport[0], HGL.viewport[1], HGL.viewport[2], HGL.viewport[3]);
      HGL.apply('blend');
      HGL.apply('depth');
      gl.useProgram(HGL.program);
      gl.bindTexture(gl.TEXTURE_2D, t ? t.texture : null);
      gl.bindBuffer(gl.ARRAY_BUFFER, HGL.buffer);
      gl.enableVertexAttribArray(1);
      gl.enableVertexAttribArray(2);
      gl.vertexAttribPointer(0, 3, gl.FLOAT, false, 36, 0);
    },

    // One vertex: position, the current colour and texture coordinate.
    push: function(x, y) {
      if (HGL.mode < 0) return HGL.fail(0x0502);
      if ((HGL.count + 1) * 9 > HGL.vertices.length) {
        var bigger = new Float32Array(HGL.vertices.length * 2);
        bigger.set(HGL.vertices);
        HGL.vertices = bigger;
      }
      var v = HGL.vertices, at = HGL.count * 9, c = HGL.colour, t = HGL.texCoord;
      v[at] = x; v[at + 1] = y; v[at + 2] = 0;
      v[at + 3] = c[0]; v[at + 4] = c[1]; v[at + 5] = c[2]; v[at + 6] = c[3];
      v[at + 7] = t[0]; v[at + 8] = t[1];
      HGL.count++;
    },

    // Quads become two triangles each (0 1 2, 0 2 3), in a scratch array kept
    // between frames, so a frame of sprites allocates nothing.
    quadsToTriangles: function(count) {
      var quads = Math.floor(count / 4), size = quads * 6 * 9, src = HGL.vertices;
      if (!HGL.scratch || HGL.scratch.length < size) HGL.scratch = new Float32Array(Math.max(size, 2 * src.length));
      var out = HGL.scratch, order = [0, 1, 2, 0, 2, 3], at = 0;
      for (var q = 0; q < quads; q++)
        for (var k = 0; k < 6; k++)
          for (var from = (q * 4 + order[k]) * 9, end = from + 9; from < end; ) out[at++] = src[from++];
      return out.subarray(0, size);
    },

    draw: function() {
      var gl = HGL.gl, mode = HGL.mode, count = HGL.count, data = HGL.vertices.subarray(0, count * 9);
      if (mode === 0x0007) {  // GL_QUADS
        data = HGL.quadsToTriangles(count);
        count = data.length / 9;
        mode = gl.TRIANGLES;
      } else if (mode === 0x0008) {  // GL_QUAD_STRIP has the vertex order of a triangle strip
        count -= count % 2;
        mode = gl.TRIANGLE_STRIP;
      } else if (mode === 0x0009) {  // GL_POLYGON: convex, so a fan
        mode = gl.TRIANGLE_FAN;
      }
      if (count === 0) return;
      gl.uniformMatrix4fv(HGL.loc.matrix, false, HGL.multiply(HGL.stacks[0x1701][HGL.stacks[0x1701].length - 1],
                                                              HGL.stacks[0x1700][HGL.stacks[0x1700].length - 1]));
      var texture = HGL.enabled.texture ? HGL.textures[HGL.bound] : null;
      gl.uniform1i(HGL.loc.textured, texture ? 1 : 0);
      gl.uniform1f(HGL.loc.bias, texture ? texture.bias : 0);
      gl.bufferData(gl.ARRAY_BUFFER, data, gl.STREAM_DRAW);
      gl.drawArrays(mode, 0, count);
    },

    capability: function(cap) {
      switch (cap) {
        case 0x0BE2: return 'blend';
        case 0x0DE1: return 'texture';
        case 0x0B71: return 'depth';
        case 0x0B50: return 'lighting';
        case 0x0B57: return 'colourMaterial';
      }
      return null;
    },
    apply: function(name) {
      var gl = HGL.gl, cap = {blend: gl.BLEND, depth: gl.DEPTH_TEST}[name];
      if (cap) HGL.enabled[name] ? gl.enable(cap) : gl.disable(cap);
    },

    string: function(text) {
      if (!HGL.strings[text]) {
        var size = lengthBytesUTF8(text) + 1, at = _malloc(size);
        stringToUTF8(text, at, size);
        HGL.strings[text] = at;
      }
      return HGL.strings[text];
    },
  },

  halvex_webgl_create: function() { return HGL.create(Module['canvas']) ? 1 : 0; },
  halvex_webgl_present: function() { HGL.present(); },

  glBegin: function(mode) { HGL.mode = mode; HGL.count = 0; },
  glEnd: function() {
    if (HGL.mode < 0) return HGL.fail(0x0502);
    HGL.draw();
    HGL.mode = -1;
  },
  glVertex2f: function(x, y) { HGL.push(x, y); },
  glVertex2d: function(x, y) { HGL.push(x, y); },
  glColor3f: function(r, g, b) {
    var clamp = function(v) { return Math.min(Math.max(v, 0), 1); };
    HGL.colour = [clamp(r), clamp(g), clamp(b), 1];
  },
  glColor3ub: function(r, g, b) { HGL.colour = [(r & 255) / 255, (g & 255) / 255, (b & 255) / 255, 1]; },
  glColor4ub: function(r, g, b, a) {
    HGL.colour = [(r & 255) / 255, (g & 255) / 255, (b & 255) / 255, (a & 255) / 255];
  },
  glTexCoord2f: function(s, t) { HGL.texCoord = [s, t]; },

  glMatrixMode: function(mode) {
    if (!HGL.stacks[mode]) return HGL.fail(0x0500);
    HGL.matrixMode = mode;
  },
  glLoadIdentity: function() {
    var s = HGL.stacks[HGL.matrixMode];
    s[s.length - 1] = HGL.identity();
  },
  glPushMatrix: function() {
    var s = HGL.stacks[HGL.matrixMode];
    s.push(new Float32Array(s[s.length - 1]));
  },
  glPopMatrix: function() {
    var s = HGL.stacks[HGL.matrixMode];
    if (s.length < 2) return HGL.fail(0x0504);
    s.pop();
  },
  glOrtho: function(l, r, b, t, n, f) {
    var m = HGL.identity();
    m[0] = 2 / (r - l);
    m[5] = 2 / (t - b);
    m[10] = -2 / (f - n);
    m[12] = -(r + l) / (r - l);
    m[13] = -(t + b) / (t - b);
    m[14] = -(f + n) / (f - n);
    var s = HGL.stacks[HGL.matrixMode];
    s[s.length - 1] = HGL.multiply(s[s.length - 1], m);
  },
  // A new viewport follows a new drawable size: the back buffer takes it too.
  glViewport: function(x, y, w, h) {
    HGL.fit();
    HGL.viewport = [x, y, w, h];
    HGL.gl.viewport(x, y, w, h);
  },

  glEnable: function(cap) {
    var name = HGL.capability(cap);
    if (!name) return HGL.fail(0x0500);
    HGL.enabled[name] = true;
    HGL.apply(name);
  },
  glDisable: function(cap) {
    var name = HGL.capability(cap);
    if (!name) return HGL.fail(0x0500);
    HGL.enabled[name] = false;
    HGL.apply(name);
  },
  glIsEnabled: function(cap) {
    var name = HGL.capability(cap);
    if (!name) { HGL.fail(0x0500); return 0; }
    return HGL.enabled[name] ? 1 : 0;
  },
  glBlendFunc: function(src, dst) {
    HGL.blend = [src, dst];
    HGL.gl.blendFunc(src, dst);
  },
  glDepthFunc: function(func) { HGL.gl.depthFunc(func); },
  glDepthMask: function(flag) { HGL.gl.depthMask(!!flag); },
  glShadeModel: function(mode) {},  // smooth is all there is: colours are interpolated
  glClearColor: function(r, g, b, a) { HGL.gl.clearColor(r, g, b, a); },
  glClearDepth: function(depth) { HGL.gl.clearDepth(depth); },
  glClear: function(mask) { HGL.gl.clear(mask & (0x4000 | 0x0100)); },
  // The browser hands the frame to the compositor when the task ends; nothing to wait for.
  glFinish: function() {},

  // GL_TRANSFORM_BIT, GL_ENABLE_BIT, GL_COLOR_BUFFER_BIT and GL_TEXTURE_BIT as the
  // program uses them: the matrix mode, the enables, the blend function and the
  // bound texture; everything is saved and restored whatever the mask.
  glPushAttrib: function(mask) {
    HGL.attribStack.push({matrixMode: HGL.matrixMode, enabled: Object.assign({}, HGL.enabled),
                          blend: HGL.blend.slice(), bound: HGL.bound});
  },
  glPopAttrib__deps: ['glBindTexture'],
  glPopAttrib: function() {
    var saved = HGL.attribStack.pop();
    if (!saved) return HGL.fail(0x0504);
    HGL.matrixMode = saved.matrixMode;
    HGL.enabled = saved.enabled;
    for (var name in HGL.enabled) HGL.apply(name);
    HGL.blend = saved.blend;
    HGL.gl.blendFunc(saved.blend[0], saved.blend[1]);
    _glBindTexture(0x0DE1, saved.bound);
  },

  glGenTextures: function(n, ids) {
    for (var i = 0; i < n; i++) {
      var id = HGL.nextTexture++;
      HGL.textures[id] = {texture: HGL.gl.createTexture(), width: 0, height: 0, internal: 0, level0: null, bias: 0};
      HEAP32[(ids >> 2) + i] = id;
    }
  },
  glBindTexture: function(target, id) {
    HGL.bound = id;
    var t = HGL.textures[id];
    HGL.gl.bindTexture(HGL.gl.TEXTURE_2D, t ? t.texture : null);
  },
  glTexParameteri: function(target, pname, value) {
    var t = HGL.textures[HGL.bound];
    if (pname === 0x8501) {  // GL_TEXTURE_LOD_BIAS: WebGL 1 has it only as the sampler's bias
      if (t) t.bias = value;
      return;
    }
    HGL.gl.texParameteri(HGL.gl.TEXTURE_2D, pname, value);
  },
  glTexParameterf__deps: ['glTexParameteri'],
  glTexParameterf: function(target, pname, value) { _glTexParameteri(target, pname, value); },
  glTexImage2D: function(target, level, internal, width, height, border, format, type, pixels) {
    var gl = HGL.gl, t = HGL.textures[HGL.bound];
    var components = {0x1909: 1, 0x190A: 2, 0x1907: 3, 0x1908: 4}[format] || 4;
    var stride = (width * components + 3) & ~3;
    var bytes = pixels ? HEAPU8.slice(pixels, pixels + stride * (height - 1) + width * components) : null;
    gl.texImage2D(gl.TEXTURE_2D, level, format, width, height, 0, format, type, bytes);
    if (t && level === 0) {
      t.width = width;
      t.height = height;
      t.internal = internal;
      t.format = format;
      t.level0 = bytes;
    }
  },
  glGetTexLevelParameteriv: function(target, level, pname, params) {
    var t = HGL.textures[HGL.bound];
    var value = !t || level !== 0 ? 0 : {0x1000: t.width, 0x1001: t.height, 0x1003: t.internal}[pname];
    if (value === undefined) { HGL.fail(0x0500); value = 0; }
    HEAP32[params >> 2] = value;
  },
  glGetTexImage: function(target, level, format, type, pixels) {
    var t = HGL.textures[HGL.bound];
    if (!t || level !== 0 || !t.level0 || format !== t.format) return HGL.fail(0x0502);
    HEAPU8.set(t.level0, pixels);
  },

  // RGBA read from WebGL, then repacked into the requested 3- or 4-byte rows.
  glReadPixels: function(x, y, width, height, format, type, pixels) {
    var gl = HGL.gl, rgba = new Uint8Array(width * height * 4);
    gl.readPixels(x, y, width, height, gl.RGBA, gl.UNSIGNED_BYTE, rgba);
    var components = format === 0x1908 ? 4 : 3, swap = format === 0x80E0, stride = (width * components + 3) & ~3;
    for (var row = 0; row < height; row++) {
      var out = pixels + row * stride;
      for (var i = 0; i < width; i++, out += components) {
        var p = (row * width + i) * 4;
        HEAPU8[out] = rgba[swap ? p + 2 : p];
        HEAPU8[out + 1] = rgba[p + 1];
        HEAPU8[out + 2] = rgba[swap ? p : p + 2];
        if (components === 4) HEAPU8[out + 3] = rgba[p + 3];
      }
    }
  },

  glGetIntegerv: function(pname, params) {
    if (pname === 0x0BA2) {  // GL_VIEWPORT
      for (var i = 0; i < 4; i++) HEAP32[(params >> 2) + i] = HGL.viewport[i];
    } else if (pname === 0x0D33) {  // GL_MAX_TEXTURE_SIZE
      HEAP32[params >> 2] = HGL.gl.getParameter(HGL.gl.MAX_TEXTURE_SIZE);
    } else {
      HGL.fail(0x0500);
    }
  },
  glGetString: function(name) {
    var gl = HGL.gl;
    switch (name) {
      case 0x1F00: return HGL.string(String(gl.getParameter(gl.VENDOR)));
      case 0x1F01: return HGL.string(String(gl.getParameter(gl.RENDERER)));
      case 0x1F02: return HGL.string('1.1 ' + gl.getParameter(gl.VERSION));
      // No GL_SGIS_generate_mipmap: the program builds its mipmap chains itself.
      case 0x1F03: return HGL.string('');
    }
    HGL.fail(0x0500);
    return 0;
  },
  glGetError: function() {
    var e = HGL.error;
    HGL.error = 0;
    return e;
  },
};

for (var name in LibraryHalvexWebGL)
  if (name[0] !== '$' && name.indexOf('__') < 0)
    LibraryHalvexWebGL[name + '__deps'] = ['$HGL'].concat(LibraryHalvexWebGL[name + '__deps'] || []);
LibraryHalvexWebGL.$HGL__deps = ['malloc'];
mergeInto(LibraryManager.library, LibraryHalvexWebGL);
