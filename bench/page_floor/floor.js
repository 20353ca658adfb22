// The browser's own share under the page's CPU figure (bench/page_bench.mjs cpu): what the
// browser does for a page that shows what ours shows, with no program. By the query:
//   (nothing)             a blank page
//   ?draw=WxH             a canvas of W x H device pixels drawn as ours is (an
//                         OffscreenCanvas, alpha off): a small area changed and put at each
//                         wake-up of a timer, 70 a second
//   ?draw=WxH&audio=1     the same, and an AudioWorklet playing a quiet tone at the
//                         context's rate, its samples made on the main thread 120 ms ahead
//                         and posted every second wake-up, as ours are
// and, to weigh what the page could do otherwise (bench/README.md gives the figures):
//   canvas=element        the page's own canvas, no OffscreenCanvas
//   hint=NAME             that context hint on too (desynchronized, willReadFrequently)
//   timer=frame           drawn in requestAnimationFrame's callback, not in the timer's
//   draws=N, posts=N      drawn, posted at every Nth wake-up (1 and 2 by default)
'use strict';

(function () {
  const FRAME_MS = 1000 / 70;
  const CUSHION_MS = 120;
  const AREA_WIDTH = 160, AREA_HEIGHT = 20;  // about the menu's ticker, which changes every frame
  const query = new URLSearchParams(location.search);
  const size = /^(\d+)x(\d+)$/.exec(query.get('draw') || '');
  const drawEvery = Number(query.get('draws') || 1), postEvery = Number(query.get('posts') || 2);
  const floor = { wakeUps: 0, rate: 0, posted: 0 };
  window.floor = floor;
  if (!size) return;

  const canvas = document.getElementById('screen');
  canvas.hidden = false;
  canvas.width = Number(size[1]);
  canvas.height = Number(size[2]);
  const offscreen = query.get('canvas') !== 'element' && canvas.transferControlToOffscreen;
  const target = offscreen ? canvas.transferControlToOffscreen() : canvas;
  const hints = { alpha: false };
  if (query.get('hint')) hints[query.get('hint')] = true;
  const screen = target.getContext('2d', hints);
  const pixels = new Uint8ClampedArray(AREA_WIDTH * AREA_HEIGHT * 4);

  let sound = null;
  if (query.get('audio')) {
    const context = new AudioContext({ latencyHint: 'playback' });
    sound = { context, node: null, phase: 0, startMs: 0 };
    floor.rate = context.sampleRate;
    context.audioWorklet.addModule('floor-worklet.js').then(() => {
      sound.node = new AudioWorkletNode(context, 'floor-tone', { numberOfInputs: 0, outputChannelCount: [2] });
      sound.node.connect(context.destination);
      sound.startMs = performance.now();
    });
    addEventListener('pointerdown', () => context.resume());
  }

  // A bar that moves a pixel a frame, as the ticker scrolls.
  function draw(frame) {
    for (let y = 0; y < AREA_HEIGHT; y++) {
      for (let x = 0; x < AREA_WIDTH; x++) {
        const i = (y * AREA_WIDTH + x) * 4, lit = (x + frame) % 32 < 8;
        pixels[i] = pixels[i + 1] = lit ? 255 : 0;
        pixels[i + 2] = lit ? 85 : 170;
        pixels[i + 3] = 255;
      }
    }
    screen.putImageData(new ImageData(pixels, AREA_WIDTH, AREA_HEIGHT), (target.width - AREA_WIDTH) >> 1,
                        target.height - 2 * AREA_HEIGHT);
  }

  // The frames of a quiet 440 Hz tone due by now and the cushion ahead.
  function feed() {
    if (!sound || !sound.node) return;
    const rate = sound.context.sampleRate;
    const due = Math.round((performance.now() - sound.startMs + CUSHION_MS) * rate / 1000) - floor.posted;
    if (due <= 0) return;
    const chunk = new Float32Array(due * 2);
    for (let i = 0; i < due; i++) {
      chunk[2 * i] = chunk[2 * i + 1] = 0.01 * Math.sin(sound.phase);
      sound.phase += 2 * Math.PI * 440 / rate;
    }
    sound.phase %= 2 * Math.PI;
    sound.node.port.postMessage(chunk, [chunk.buffer]);
    floor.posted += due;
  }

  const start = performance.now();
  let frame = 0, drawing = false;
  function wake() {
    floor.wakeUps++;
    if (frame % drawEvery === 0) {
      if (query.get('timer') !== 'frame') draw(frame);
      else if (!drawing) {
        drawing = true;
        requestAnimationFrame(() => { drawing = false; draw(frame); });
      }
    }
    if (frame % postEvery === 0) feed();
    frame++;
    setTimeout(wake, Math.max(0, Math.ceil(start + frame * FRAME_MS - performance.now())));
  }
  wake();
})();
