// The page's CRT look: the 720 x 400 frame (the areas the program sends while the look is
// on) in a WebGL 2 texture, drawn by the window's own shader (host/pixels/crt.glsl, put in
// below by the build) on a canvas of its own, which takes the place of the page's 2D canvas
// while the look is shown. page.js asks window.kovCrt.
'use strict';

(function () {
  const shaderSource = "@KOV_CRT_SHADER@";
  const WIDTH = 720, HEIGHT = 400;
  const HAZE_LEVEL = 3;  // the mipmap level the look's haze samples

  let gl = null;         // the context, once made
  let failed = null;     // why there is none
  let canvas = null, screen = null, program = null, texture = null;
  let shown = false;     // the look has the screen
  let tooSmall = false;  // the look was asked for where its lines do not fit
  let lostContext = false;

  function compile(stage, define) {
    const shader = gl.createShader(stage);
    gl.shaderSource(shader, '#version 300 es\n#define ' + define + '\n' + shaderSource);
    gl.compileShader(shader);
    if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS)) throw new Error(gl.getShaderInfoLog(shader));
    return shader;
  }

  // The program and the frame's texture (levels 0 to HAZE_LEVEL), in a context new or restored.
  function build() {
    program = gl.createProgram();
    gl.attachShader(program, compile(gl.VERTEX_SHADER, 'KOV_VERTEX'));
    gl.attachShader(program, compile(gl.FRAGMENT_SHADER, 'KOV_FRAGMENT'));
    gl.linkProgram(program);
    if (!gl.getProgramParameter(program, gl.LINK_STATUS)) throw new Error(gl.getProgramInfoLog(program));
    gl.useProgram(program);
    gl.uniform1i(gl.getUniformLocation(program, 'frame'), 0);
    gl.bindVertexArray(gl.createVertexArray());
    texture = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.texStorage2D(gl.TEXTURE_2D, HAZE_LEVEL + 1, gl.RGBA8, WIDTH, HEIGHT);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAX_LEVEL, HAZE_LEVEL);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR_MIPMAP_NEAREST);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
  }

  // WebGL 2 with the look's shader, made the first time the look is asked for. False (and
  // why() says why) where there is none.
  function available() {
    if (gl) return !lostContext;
    if (failed) return false;
    screen = document.getElementById('screen');
    canvas = document.createElement('canvas');
    canvas.id = 'crt-screen';
    canvas.hidden = true;
    canvas.setAttribute('aria-label', screen.getAttribute('aria-label') || '');
    const context = canvas.getContext('webgl2', { alpha: false, antialias: false, depth: false, stencil: false });
    if (!context) {
      failed = 'this browser has no WebGL 2';
      return false;
    }
    gl = context;
    try {
      build();
    } catch (error) {
      failed = 'its shader does not build here (' + (error.message || error) + ')';
      gl = null;
      return false;
    }
    screen.after(canvas);
    canvas.addEventListener('webglcontextlost', (event) => {
      event.preventDefault();  // so that it may come back
      lostContext = true;
    });
    canvas.addEventListener('webglcontextrestored', () => {
      lostContext = false;
      build();
      if (kovCrt.onRestored) kovCrt.onRestored();
    });
    return true;
  }

  // After kov_place: the look takes the screen when the program sends it the frame (its
  // canvas shown at width x height device pixels), else the page's own canvas is shown. When
  // the look was asked for and its lines do not fit, say() is told once.
  function place(module, asked, width, height, ratio, say) {
    const takes = asked && module._kov_sends_frame() === 1 && available();
    const small = asked && !takes && !!gl;
    if (small && !tooSmall) {
      say('The CRT look needs ' + module._kov_crt_minimum_height() +
          ' pixels of height for its 400 lines: the sharp look is shown till then.');
    }
    tooSmall = small;
    shown = takes;
    if (canvas) canvas.hidden = !takes;
    if (screen) screen.hidden = takes;
    if (!takes) return false;
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    canvas.style.width = width / ratio + 'px';
    canvas.style.height = height / ratio + 'px';
    gl.viewport(0, 0, width, height);
    gl.uniform2f(gl.getUniformLocation(program, 'image_size'), width, height);
    gl.uniform2f(gl.getUniformLocation(program, 'image_origin'), 0, 0);
    return true;
  }

  function render() {
    if (!lostContext) gl.drawArrays(gl.TRIANGLES, 0, 3);
  }

  // One changed area of the frame (RGBA bytes, w x h at x, y) into the texture.
  function put(rgba, x, y, w, h) {
    if (!lostContext) gl.texSubImage2D(gl.TEXTURE_2D, 0, x, y, w, h, gl.RGBA, gl.UNSIGNED_BYTE, rgba);
  }

  // The look drawn from the frame as its areas left it.
  function draw() {
    if (lostContext) return;
    gl.generateMipmap(gl.TEXTURE_2D);
    render();
  }

  // The look as shown, a PNG.
  function png() {
    render();
    return new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
  }

  // The look as shown: RGBA bytes, row by row from the top (for tests).
  function pixels() {
    render();
    const width = canvas.width, height = canvas.height;
    const bottomUp = new Uint8Array(width * height * 4);
    gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, bottomUp);
    const rgba = new Uint8Array(bottomUp.length);
    for (let y = 0; y < height; y++)
      rgba.set(bottomUp.subarray((height - 1 - y) * width * 4, (height - y) * width * 4), y * width * 4);
    return { width, height, rgba };
  }

  const kovCrt = {
    available,
    why: () => failed || 'WebGL lost its context',
    place,
    put,
    draw,
    png,
    pixels,
    get shown() { return shown; },
    onRestored: null,  // the page draws everything again
  };
  window.kovCrt = kovCrt;
})();
