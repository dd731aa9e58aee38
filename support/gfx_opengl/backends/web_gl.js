// What the browser build's GL layer (web_gl.cpp) needs WebGL 1 itself for,
// linked with --js-library: the context, one shader program, the vertex
// buffer sized for the frame and the fixed index buffer; draws with the state
// web_gl.cpp says has changed; textures; clearing, viewport, read-back; and a
// lost context: the default prevented so the browser may give it back, and
// on its return the program, buffers and (through web_gl.cpp) every texture
// made again. If that fails the page says so and offers a reload.
// Entered once per draw, never per vertex.
const LibraryHalvexWebGL = {
  $HGL: {
    gl: null,
    lost: false,
    layout: null,      // {stride, colour, uv} from web_gl.cpp's vertex struct
    changed: null,     // web_gl.cpp's bits for the state a draw sends: {blend, blendFunc, texture, matrix}
    indexed: null,     // web_gl.cpp's kinds of indexed draws: {quads, quadStrip}
    textures: {},      // web_gl.cpp's texture names -> WebGLTexture
    capacity: 0,       // bytes of the vertex buffer
    base: -1,          // the vertex the attribute pointers start at
    maxQuads: 0,       // quads the index buffer holds, from web_gl.cpp

    vertexSource:
      'attribute vec4 a_position; attribute vec4 a_colour; attribute vec2 a_uv;' +
      'uniform mat4 u_matrix; varying vec4 v_colour; varying vec2 v_uv;' +
      'uniform float u_point_size;' +
      'void main() { gl_Position = u_matrix * a_position; v_colour = a_colour; v_uv = a_uv;' +
      ' gl_PointSize = u_point_size; }',
    // highp where the GPU has it: a mediump texture coordinate steps in 1/2048
    // on 16-bit GPUs, too coarse for the texels of a 2048-wide glyph texture.
    fragmentSource:
      '#ifdef GL_FRAGMENT_PRECISION_HIGH\nprecision highp float;\n#else\nprecision mediump float;\n#endif\n' +
      'varying vec4 v_colour; varying vec2 v_uv;' +
      'uniform sampler2D u_texture; uniform bool u_textured; uniform float u_bias;' +
      'void main() { gl_FragColor = u_textured ? v_colour * texture2D(u_texture, v_uv, u_bias) : v_colour; }',

    // The program, or null with the compiler's and linker's logs printed, so
    // a fatal report about the context shows why.
    link: function(gl) {
      const p = gl.createProgram(), logs = [];
      [[gl.VERTEX_SHADER, HGL.vertexSource, 'vertex'], [gl.FRAGMENT_SHADER, HGL.fragmentSource, 'fragment']]
        .forEach((stage) => {
          const s = gl.createShader(stage[0]);
          gl.shaderSource(s, stage[1]);
          gl.compileShader(s);
          if (!gl.getShaderParameter(s, gl.COMPILE_STATUS)) logs.push(stage[2] + ' shader: ' + gl.getShaderInfoLog(s));
          gl.attachShader(p, s);
        });
      ['a_position', 'a_colour', 'a_uv'].forEach((name, i) => gl.bindAttribLocation(p, i, name));
      gl.linkProgram(p);
      if (!gl.getProgramParameter(p, gl.LINK_STATUS)) logs.push('program: ' + gl.getProgramInfoLog(p));
      if (!logs.length) return p;
      logs.forEach((line) => err('WebGL ' + line.trim()));
      return null;
    },

    // Indices for quads (0 1 2, 0 2 3 of each) and, after them, for a quad
    // strip (the triangles a triangle strip of the same vertices makes).
    indices: function() {
      const n = HGL.maxQuads, a = new Uint16Array(12 * n);
      for (let q = 0; q < n; q++) {
        let v = 4 * q, at = 6 * q;
        a[at] = v; a[at + 1] = v + 1; a[at + 2] = v + 2; a[at + 3] = v; a[at + 4] = v + 2; a[at + 5] = v + 3;
        v = 2 * q; at = 6 * (n + q);
        a[at] = v; a[at + 1] = v + 1; a[at + 2] = v + 2; a[at + 3] = v + 1; a[at + 4] = v + 3; a[at + 5] = v + 2;
      }
      return a;
    },

    // Program, buffers and fixed state on a new or restored context.
    setUp: function(gl) {
      const p = HGL.link(gl);
      if (!p) return false;
      gl.useProgram(p);
      HGL.loc = {matrix: gl.getUniformLocation(p, 'u_matrix'), textured: gl.getUniformLocation(p, 'u_textured'),
        bias: gl.getUniformLocation(p, 'u_bias'), pointSize: gl.getUniformLocation(p, 'u_point_size')};
      gl.uniform1i(gl.getUniformLocation(p, 'u_texture'), 0);
      gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
      HGL.capacity = 0;
      HGL.base = -1;
      gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, gl.createBuffer());
      gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, HGL.indices(), gl.STATIC_DRAW);
      for (let i = 0; i < 3; i++) gl.enableVertexAttribArray(i);
      gl.pixelStorei(gl.UNPACK_ALIGNMENT, 4);
      gl.pixelStorei(gl.PACK_ALIGNMENT, 4);
      HGL.textures = {};
      return true;
    },

    lostOrRestored: function(canvas) {
      canvas.addEventListener('webglcontextlost', (e) => {
        e.preventDefault();  // or the browser never gives the context back
        HGL.lost = true;
      });
      canvas.addEventListener('webglcontextrestored', () => {
        HGL.lost = false;
        if (HGL.setUp(HGL.gl)) return _halvex_webgl_restored();
        HGL.lost = true;
        HGL.restoreFailed();
      });
    },

    // Said over the page, with a way out, when the context cannot come back.
    restoreFailed: function() {
      const box = document.createElement('div'), text = document.createElement('p');
      const button = document.createElement('button');
      box.setAttribute('role', 'alert');
      box.style.cssText = 'position:fixed;inset:0;display:flex;flex-direction:column;align-items:center;' +
                          'justify-content:center;gap:16px;background:#000;color:#ccc;font:16px sans-serif';
      text.textContent = 'The graphics could not be restored after the browser reset them.';
      button.type = 'button';
      button.textContent = 'Reload';
      button.addEventListener('click', () => location.reload());
      box.append(text, button);
      document.body.appendChild(box);
      button.focus();
    },

    pointers: function(gl, first) {
      const l = HGL.layout, at = first * l.stride;
      HGL.base = first;
      gl.vertexAttribPointer(0, 2, gl.FLOAT, false, l.stride, at);
      gl.vertexAttribPointer(1, 4, gl.FLOAT, false, l.stride, at + l.colour);
      gl.vertexAttribPointer(2, 2, gl.FLOAT, false, l.stride, at + l.uv);
    },
  },

  // The vertex layout, the quads the index buffer holds, the bits hgl_draw's
  // changed is made of and its kinds of indexed draws, all from web_gl.cpp.
  hgl_create: function(stride, colour, uv, maxQuads, blendBit, blendFuncBit, textureBit, matrixBit, quads, quadStrip) {
    const canvas = Module['canvas'];
    const gl = canvas.getContext('webgl', {alpha: false, depth: false, stencil: false, antialias: false,
      premultipliedAlpha: false, preserveDrawingBuffer: false});
    if (!gl) return 0;
    HGL.gl = gl;
    HGL.layout = {stride: stride, colour: colour, uv: uv};
    HGL.maxQuads = maxQuads;
    HGL.changed = {blend: blendBit, blendFunc: blendFuncBit, texture: textureBit, matrix: matrixBit};
    HGL.indexed = {quads: quads, quadStrip: quadStrip};
    if (!HGL.setUp(gl)) return 0;
    HGL.lostOrRestored(canvas);
    return 1;
  },

  hgl_max_texture_size: function() { return HGL.gl.getParameter(HGL.gl.MAX_TEXTURE_SIZE); },
  hgl_version: function(buffer, size) { stringToUTF8('1.1 ' + HGL.gl.getParameter(HGL.gl.VERSION), buffer, size); },

  // One draw: its vertices uploaded into the frame's buffer at their place
  // (the frame's first draw orphans the buffer; a frame bigger than any
  // before grows it), the changed state sent, then one draw call.
  hgl_draw: function(vertices, mode, first, count, indexed, indexCount, changed, blend, src, dst, texture, bias,
    matrix) {
    const bit = HGL.changed;
    const gl = HGL.gl;
    if (HGL.lost) return;
    const stride = HGL.layout.stride, start = first * stride, bytes = count * stride;
    const grow = start + bytes > HGL.capacity;
    if (grow) HGL.capacity = Math.max(2 * HGL.capacity, start + bytes, 65536);
    // New storage at the frame's start (orphaning: the last frame's draws may
    // still read the old) or when the frame outgrows it (what is drawn is drawn).
    if (grow || start === 0) gl.bufferData(gl.ARRAY_BUFFER, HGL.capacity, gl.STREAM_DRAW);
    gl.bufferSubData(gl.ARRAY_BUFFER, start, HEAPU8.subarray(vertices + start, vertices + start + bytes));
    if (changed & bit.blend) {
      if (blend) gl.enable(gl.BLEND);
      else gl.disable(gl.BLEND);
    }
    if (changed & bit.blendFunc) gl.blendFunc(src, dst);
    if (changed & bit.texture) {
      gl.bindTexture(gl.TEXTURE_2D, HGL.textures[texture] || null);
      gl.uniform1i(HGL.loc.textured, texture ? 1 : 0);
      gl.uniform1f(HGL.loc.bias, bias);
    }
    if (changed & bit.matrix) {
      gl.uniformMatrix4fv(HGL.loc.matrix, false, HEAPF32.subarray(matrix >> 2, (matrix >> 2) + 16));
    }
    // Indices count from the draw's first vertex, so indexed draws point the
    // attributes there; other draws keep them at the buffer's start. A quad
    // strip's indices follow the quads' in the index buffer.
    const quads = HGL.indexed.quads, isIndexed = indexed === quads || indexed === HGL.indexed.quadStrip;
    const base = isIndexed ? first : 0;
    if (HGL.base !== base) HGL.pointers(gl, base);
    if (!isIndexed) gl.drawArrays(mode, first, count);
    else gl.drawElements(gl.TRIANGLES, indexCount, gl.UNSIGNED_SHORT, indexed === quads ? 0 : 12 * HGL.maxQuads);
  },

  hgl_clear: function(r, g, b, a) {
    const gl = HGL.gl;
    if (HGL.lost) return;
    gl.clearColor(r, g, b, a);
    gl.clear(gl.COLOR_BUFFER_BIT);
  },
  hgl_viewport: function(x, y, width, height) { if (!HGL.lost) HGL.gl.viewport(x, y, width, height); },
  // Points are squares of the size; lines as wide as the browser draws them
  // (often no wider than 1).
  hgl_point_and_line_size: function(point, line) {
    if (HGL.lost) return;
    HGL.gl.uniform1f(HGL.loc.pointSize, point);
    HGL.gl.lineWidth(line);
  },
  // The frame is on the canvas; the page's optional onPresent(gl) may read it
  // before the browser takes it.
  hgl_present: function() { if (Module['onPresent'] && !HGL.lost) Module['onPresent'](HGL.gl); },

  // Textures: each call binds its texture, and web_gl.cpp knows that it did.
  hgl_texture: function(id) { if (!HGL.lost) HGL.textures[id] = HGL.gl.createTexture(); },
  hgl_texture_image: function(id, level, format, width, height, pixels, bytes) {
    const gl = HGL.gl;
    if (HGL.lost) return;
    gl.bindTexture(gl.TEXTURE_2D, HGL.textures[id] || null);
    gl.texImage2D(gl.TEXTURE_2D, level, format, width, height, 0, format, gl.UNSIGNED_BYTE,
      pixels ? HEAPU8.subarray(pixels, pixels + bytes) : null);
  },
  hgl_texture_parameter: function(id, pname, value) {
    const gl = HGL.gl;
    if (HGL.lost) return;
    gl.bindTexture(gl.TEXTURE_2D, HGL.textures[id] || null);
    gl.texParameteri(gl.TEXTURE_2D, pname, value);
  },

  // The picture as WebGL gives it, RGBA rows bottom to top, into the module's
  // memory (zeros while the context is lost); web_gl.cpp repacks it there.
  hgl_read_pixels: function(x, y, width, height, rgba) {
    const bytes = HEAPU8.subarray(rgba, rgba + width * height * 4);
    if (HGL.lost) bytes.fill(0);
    else HGL.gl.readPixels(x, y, width, height, HGL.gl.RGBA, HGL.gl.UNSIGNED_BYTE, bytes);
  },
};

for (const entry of Object.keys(LibraryHalvexWebGL)) {
  if (entry[0] !== '$' && !entry.includes('__')) LibraryHalvexWebGL[entry + '__deps'] = ['$HGL'];
}
LibraryHalvexWebGL.$HGL__deps = ['halvex_webgl_restored'];
mergeInto(LibraryManager.library, LibraryHalvexWebGL);
