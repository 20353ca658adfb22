// kovapply's page: starts the program (kovapply.js and .wasm, built from the same sources
// as the native program) and gives it what a PC would: the canvas as its screen, the keys,
// the AudioWorklet as its sound card, and the browser's storage as the disk that keeps
// APPLY.KOV. index.html?keys=SCRIPT runs a key script as `kovapply --headless` does, for
// tests; window.kovapply is what a test reads (README.md, "The page").
'use strict';

(function () {
  const RECORD_BYTES = 522;
  const RECORD_NAME = 'APPLY.KOV';
  const WIDTH = 720, HEIGHT = 400;
  const AUDIO_PIECE_MS = 25;
  const $ = (id) => document.getElementById(id);

  const query = new URLSearchParams(location.search);
  const script = query.get('keys');  // null: the applicant's page
  // Set by the site in the page, never from the address: where confirmed records go.
  const postUrl = postAddress(document.querySelector('meta[name="kovapply-post-url"]'));

  // The compiled program, fetched while the page is read; one compile serves every run.
  const compiled = fetch('kovapply.wasm').then((response) => {
    if (!response.ok) throw new Error('kovapply.wasm: HTTP ' + response.status);
    return WebAssembly.compileStreaming
      ? WebAssembly.compileStreaming(response.clone()).catch(() => response.arrayBuffer().then(WebAssembly.compile))
      : response.arrayBuffer().then(WebAssembly.compile);
  });

  let run = null;            // the program now running (one instance of the module)
  // As the window's: 'sharp' (crisp dots at 4:3), 'smooth' (bilinear at 4:3), or 'whole
  // multiples' of 720 x 400 with square dots.
  const scalings = ['sharp', 'smooth', 'whole multiples'];
  let scaling = 0;
  let audio = null;          // {context, node, gain, ...} once the first key or click came
  let muted = false;

  const api = {
    state: 'loading',        // 'waiting' (first frame shown, for a key or a click), 'running', 'ended'
    firstFrameMs: null,      // from navigation to the first frame drawn
    exitCode: null,
    runs: 0,                 // programs started (Run it again, Open, Forget start another)
    output: '',              // what the program wrote to standard output
    messages: [],            // what the page told the applicant
    audio: { rate: 0, rms: 0, underruns: 0, started: false },
    ended: null,             // a promise of the exit code, for the current run
    file: (name) => readFile(name),
    text: (name) => { const bytes = readFile(name); return bytes && new TextDecoder().decode(bytes); },
    record: () => readFile(RECORD_NAME),
    storedRecord: () => storage.load(),
    dump: (kind) => dumpScreen(kind),
  };
  window.kovapply = api;

  // ---- storage: APPLY.KOV in IndexedDB, per site ----------------------------------------

  const storage = {
    db: null,
    open() {
      if (this.db) return this.db;
      this.db = new Promise((resolve, reject) => {
        if (!window.indexedDB) return reject(new Error('this browser has no IndexedDB'));
        const request = indexedDB.open('kovapply', 1);
        request.onupgradeneeded = () => request.result.createObjectStore('files');
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
      });
      this.db.catch(() => { this.db = null; });
      return this.db;
    },
    transact(mode, action) {
      return this.open().then((db) => new Promise((resolve, reject) => {
        const transaction = db.transaction('files', mode);
        const request = action(transaction.objectStore('files'));
        transaction.oncomplete = () => resolve(request.result);
        transaction.onerror = transaction.onabort = () => reject(transaction.error || request.error);
      }));
    },
    load() {
      return this.transact('readonly', (files) => files.get(RECORD_NAME))
        .then((value) => (value ? new Uint8Array(value) : null));
    },
    save(bytes) { return this.transact('readwrite', (files) => files.put(bytes, RECORD_NAME)); },
    forget() { return this.transact('readwrite', (files) => files.delete(RECORD_NAME)); },
  };

  // ---- the screen ------------------------------------------------------------------------

  // The canvas has the page's own pixels, and the program's front end scales the image
  // onto them as the window does (sharp or smooth at 4:3, or whole multiples), so
  // that the browser only copies the rectangles that changed. Drawn to through an
  // OffscreenCanvas where there is one: its frames go to the compositor without the
  // page's own rendering steps.
  const canvas = $('screen');
  const target = canvas.transferControlToOffscreen ? canvas.transferControlToOffscreen() : canvas;
  const screen = target.getContext('2d', { alpha: false });
  const room = { width: 0, height: 0 };

  // The room the page has for the screen; the program says how large the canvas is in it
  // (the image's size: the page's black is around it).
  function layout() {
    const box = $('screen-box');
    const ratio = window.devicePixelRatio || 1;
    room.width = Math.max(1, Math.round(box.clientWidth * ratio));
    room.height = Math.max(1, Math.round(box.clientHeight * ratio));
    if (run && run.module) place(run.module);
  }

  function place(m) {
    const size = m._kov_place(room.width, room.height, scaling);
    const width = size >>> 16, height = size & 0xFFFF;
    const ratio = window.devicePixelRatio || 1;
    if (target.width !== width || target.height !== height) {
      target.width = width;
      target.height = height;
    }
    canvas.style.width = width / ratio + 'px';
    canvas.style.height = height / ratio + 'px';
    m._kov_redraw();
  }

  function draw(heap8, rgba, heap32, rects, count) {
    let offset = rgba;
    for (let i = 0; i < count; i++) {
      const x = heap32[rects + i * 4], y = heap32[rects + i * 4 + 1];
      const w = heap32[rects + i * 4 + 2], h = heap32[rects + i * 4 + 3];
      screen.putImageData(new ImageData(new Uint8ClampedArray(heap8.buffer, offset, w * h * 4), w, h), x, y);
      offset += w * h * 4;
    }
    if (api.firstFrameMs === null) {
      api.firstFrameMs = performance.now();
      performance.mark('kovapply-first-frame');
    }
  }

  function dumpScreen(kind) {
    if (!run || !run.module) return null;
    const kinds = { text: 0, attrs: 1, png: 2 };
    const path = '/tmp/kovapply-dump';
    if (!(kind in kinds)) return null;
    run.module._kov_dump(kinds[kind], writeString(path));
    let bytes;
    try {
      bytes = run.module.FS.readFile(path);
      run.module.FS.unlink(path);
    } catch (error) {
      return null;
    }
    return kind === 'png' ? bytes : new TextDecoder().decode(bytes);
  }

  // ---- keys ------------------------------------------------------------------------------

  // What soft keyboards report without a key position.
  const namedKeys = { Enter: 'Enter', Backspace: 'Backspace', Tab: 'Tab', Escape: 'Escape',
    ArrowUp: 'ArrowUp', ArrowDown: 'ArrowDown', ArrowLeft: 'ArrowLeft', ArrowRight: 'ArrowRight' };

  function onKey(event) {
    if (!run || !run.module || api.state === 'ended' || script !== null) return;
    if (event.target instanceof HTMLInputElement && event.target.type === 'file') return;
    const code = event.code || namedKeys[event.key] || '';
    if (!code) return;
    const down = event.type === 'keydown';
    const ctrlOrAlt = (event.ctrlKey || event.altKey) && !event.getModifierState('AltGraph');
    const taken = key(down, code, event.key, ctrlOrAlt);
    if (taken) event.preventDefault();
    if (down) begin();
  }

  function key(down, code, name, ctrlOrAlt) {
    const m = run.module;
    const buffer = run.buffer;
    m.stringToUTF8(code, buffer, 64);
    m.stringToUTF8(name || '', buffer + 64, 64);
    return m._kov_key(down ? 1 : 0, buffer, buffer + 64, ctrlOrAlt ? 1 : 0) !== 0;
  }

  function typeText(text) {
    if (!run || !run.module || !text) return;
    run.module._kov_text(writeString(text.slice(0, 200)));
  }

  function writeString(text) {
    run.module.stringToUTF8(text, run.buffer, 1024);
    return run.buffer;
  }

  function releaseKeys() {
    if (run && run.module) run.module._kov_release_keys();
  }

  // A phone's soft keyboard types into a hidden input; one blank stays in it so that a
  // Backspace has something to delete and is seen.
  const softKeyboard = $('soft-keyboard');
  softKeyboard.value = ' ';
  softKeyboard.addEventListener('input', () => {
    const value = softKeyboard.value;
    if (value.length === 0) press('Backspace');
    else typeText(value.slice(1));
    softKeyboard.value = ' ';
    begin();
  });

  function press(code) {
    if (!run || !run.module) return;
    key(true, code, code, false);
    setTimeout(() => { if (run && run.module) key(false, code, code, false); }, 100);
  }

  // ---- sound: the machine's samples through an AudioWorklet ------------------------------

  function startAudio() {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context || !window.AudioWorkletNode) {
      say('This browser has no AudioWorklet: the program runs without its music.');
      return null;
    }
    // A latency for playing, not for a game: the machine keeps its own cushion ahead, and
    // the larger blocks cost the audio threads less.
    const context = new Context({ latencyHint: 'playback' });
    const sound = { context, node: null, gain: context.createGain(), pending: [], posted: 0, startFrame: null,
                    underrunFrames: 0, held: new Float32Array(0), heldSamples: 0,
                    pieceSamples: 2 * Math.round(context.sampleRate * AUDIO_PIECE_MS / 1000) };
    sound.gain.gain.value = muted ? 0 : 1;
    sound.gain.connect(context.destination);
    api.audio.rate = context.sampleRate;
    context.audioWorklet.addModule('audio-worklet.js').then(() => {
      sound.node = new AudioWorkletNode(context, 'kovapply-audio', { numberOfInputs: 0, outputChannelCount: [2] });
      sound.node.port.onmessage = (event) => heard(sound, event.data);
      sound.node.connect(sound.gain);
      for (const chunk of sound.pending) sound.node.port.postMessage(chunk, [chunk.buffer]);
      sound.pending = [];
    }).catch((error) => say('No sound: ' + error.message));
    return sound;
  }

  function postHeld(sound) {
    const chunk = sound.held.slice(0, sound.heldSamples);
    sound.heldSamples = 0;
    if (sound.node) sound.node.port.postMessage(chunk, [chunk.buffer]);
    else sound.pending.push(chunk);
  }

  function heard(sound, message) {
    if (message.type === 'started') {
      sound.startFrame = message.frame;
      api.audio.started = true;
    } else if (message.type === 'underrun') {
      sound.underrunFrames += message.frames;
      api.audio.underruns++;
    } else if (message.type === 'level') {
      api.audio.rms = message.rms;
    }
  }

  // Samples from the machine (16-bit stereo); returns the frames queued ahead of the output.
  // They go to the worklet in pieces of AUDIO_PIECE_MS or more (every second frame of the
  // machine's): each message wakes the worklet's thread, and half as many cost the browser
  // less; the machine's cushion (120 ms) counts the samples held here as queued.
  function queueAudio(heap16, at, frames) {
    const sound = audio;
    if (!sound) return 0;
    if (frames > 0) {
      const samples = frames * 2;
      if (sound.held.length < sound.heldSamples + samples) {
        const larger = new Float32Array(Math.max(sound.heldSamples + samples, 2 * sound.pieceSamples));
        larger.set(sound.held.subarray(0, sound.heldSamples));
        sound.held = larger;
      }
      const held = sound.held, from = sound.heldSamples;
      for (let i = 0; i < samples; i++) held[from + i] = heap16[at + i] / 32768;
      sound.heldSamples += samples;
      sound.posted += frames;
      if (sound.heldSamples >= sound.pieceSamples) postHeld(sound);
    }
    if (sound.startFrame === null) return sound.posted;
    const played = sound.context.currentTime * sound.context.sampleRate - sound.startFrame - sound.underrunFrames;
    return Math.max(0, Math.round(sound.posted - played));
  }

  function stopAudio() {
    if (!audio) return;
    audio.context.close();
    audio = null;
  }

  // ---- the first key or click ------------------------------------------------------------

  function begin() {
    if (!run || !run.waitingToStart) return;
    const wake = run.waitingToStart;
    run.waitingToStart = null;
    $('start-line').hidden = true;
    if (!audio) audio = startAudio();
    else if (audio.context.state === 'suspended') audio.context.resume();
    if (audio) run.module._kov_start_audio(audio.context.sampleRate);
    api.state = 'running';
    wake();
  }

  // ---- one run of the program ------------------------------------------------------------

  function start(record) {
    $('end').hidden = true;
    api.state = 'loading';
    api.exitCode = null;
    api.runs++;
    api.output = '';
    let resolveEnded;
    api.ended = new Promise((resolve) => { resolveEnded = resolve; });
    const current = { module: null, buffer: 0, waitingToStart: null, ended: resolveEnded };
    run = current;
    stopAudio();  // a new program starts its music anew
    const alive = () => run === current;
    const channel = new MessageChannel();
    let immediate = null;
    channel.port1.onmessage = () => { const wake = immediate; immediate = null; if (wake && alive()) wake(); };
    const page = {
      sleep(ms, wakeUp) {
        if (!alive()) return;
        if (ms > 0) setTimeout(() => { if (alive()) wakeUp(); }, ms);
        else { immediate = wakeUp; channel.port2.postMessage(0); }
      },
      waitStart(wakeUp) {
        if (!alive()) return;
        current.waitingToStart = wakeUp;
        api.state = 'waiting';
        $('start-line').hidden = false;
      },
      halted(code) { if (alive()) ended(current, code); },
      draw,
      audio: queueAudio,
      output(text) { api.output += text; },
      recordSaved(bytes) { if (alive()) recordSaved(bytes); },
    };
    const options = {
      arguments: script === null ? [] : ['--headless', '--keys', script, '--max-frames', query.get('max-frames') || '100000'],
      page,
      print: (text) => { api.output += text + '\n'; },
      printErr: (text) => say(text),
      onAbort: (what) => { if (alive()) crashed(current, what); },
      // Before main: the first frame is drawn at the canvas's size.
      onRuntimeInitialized() { place(this); },
      instantiateWasm(imports, receive) {
        compiled.then((module) => WebAssembly.instantiate(module, imports))
          .then((instance) => receive(instance))
          .catch((error) => crashed(current, error));
        return {};
      },
      preRun: [(m) => {
        m.FS.mkdir('/kov');
        m.FS.chdir('/kov');
        if (record) m.FS.writeFile(RECORD_NAME, record);
      }],
    };
    createKovapply(options).then((m) => {
      if (!alive()) return;
      current.module = m;
      current.buffer = m._malloc(1024);
    }, (error) => crashed(current, error));
  }

  // A confirmed record, whole (the program's front end tells when its save put it in
  // place): kept in the browser's storage, and sent where the site asks.
  function recordSaved(bytes) {
    const copy = new Uint8Array(bytes);
    const kept = storage.save(copy).then(
      () => { say('Your application is kept in this browser.'); return true; },
      (error) => {
        say('Your application could not be kept in this browser (' + reason(error) +
            '). Download APPLY.KOV to keep it.');
        return false;
      });
    if (postUrl) send(copy, kept);
  }

  // A refused send says where the application still is: in this browser only if it was kept.
  function send(bytes, kept) {
    const notSent = (why) => kept.then((inBrowser) =>
      say(why + (inBrowser ? '; it is kept in this browser' : '') + '. Download APPLY.KOV and upload it yourself.'));
    fetch(postUrl, { method: 'POST', body: bytes, headers: { 'Content-Type': 'application/octet-stream' } })
      .then((response) => {
        if (response.ok) kept.then(() => say('Your application was sent to the group.'));
        else notSent('The group\'s site did not take your application (HTTP ' + response.status + ')');
      }, (error) => notSent('Your application could not be sent (' + reason(error) + ')'));
  }

  function readFile(name) {
    if (!run || !run.module) return null;
    try {
      return run.module.FS.readFile('/kov/' + name);
    } catch (error) {
      return null;
    }
  }

  // ---- the end ---------------------------------------------------------------------------

  const runtimeErrors = { 2: 'file not found', 3: 'path not found', 4: 'too many open files',
    5: 'file access denied', 100: 'disk read error', 101: 'disk write error', 103: 'file not open',
    150: 'disk is write-protected', 152: 'drive not ready', 162: 'hardware failure' };

  function ended(current, code) {
    api.state = 'ended';
    api.exitCode = code;
    releaseKeys();
    stopAudio();
    let words;
    const message = api.output.trim();
    if (code === 0) words = 'The program has ended (exit code 0).';
    else if (code === 255) words = 'The program was stopped with Ctrl-Break (exit code 255).';
    else if (code === 124) words = 'The key script ran to its frame limit (exit code 124).';
    else if (/^Runtime error/.test(message))
      words = 'The program stopped with a run-time error: ' + (runtimeErrors[code] || 'error ' + code) +
              ' (exit code ' + code + ').';
    else words = 'The program has ended with exit code ' + code + '.';
    $('end-text').textContent = words;
    $('end-output').textContent = message;
    $('start-line').hidden = true;
    $('end').hidden = false;
    current.ended(code);
  }

  function crashed(current, error) {
    if (run !== current) return;
    api.output += 'internal error: ' + reason(error) + '\n';
    ended(current, -1);
    $('end-text').textContent = 'The program stopped on an internal error: ' + reason(error);
  }

  // ---- messages, buttons -----------------------------------------------------------------

  function say(text) {
    api.messages.push(text);
    $('messages').textContent = text;
  }

  function reason(error) {
    return (error && (error.message || error.name)) || String(error);
  }

  function postAddress(meta) {
    const value = meta && meta.content.trim();
    if (!value) return null;
    try {
      const url = new URL(value, location.href);
      return url.protocol === 'https:' || url.protocol === 'http:' ? url.href : null;
    } catch (error) {
      return null;
    }
  }

  function download(bytes, name, type) {
    const url = URL.createObjectURL(new Blob([bytes], { type }));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  }

  function restart(record, text) {
    say(text);
    start(record);
  }

  function button(id, action) {
    $(id).addEventListener('click', (event) => {
      event.currentTarget.blur();  // the keys go back to the program
      action();
    });
  }

  button('fullscreen', () => {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen().catch((error) => say('No full screen: ' + reason(error)));
  });
  button('scaling', () => {
    scaling = (scaling + 1) % scalings.length;
    $('scaling').textContent = 'Scaling: ' + scalings[scaling];
    if (run && run.module) place(run.module);
  });
  button('screenshot', () => {
    const png = dumpScreen('png');
    if (png) download(png, 'kovapply-' + new Date().toISOString().replace(/[:.]/g, '-') + '.png', 'image/png');
  });
  button('mute', () => {
    muted = !muted;
    $('mute').textContent = muted ? 'Sound on' : 'Mute';
    if (audio) audio.gain.gain.value = muted ? 0 : 1;
  });
  button('download', () => {
    const bytes = readFile(RECORD_NAME);
    if (bytes) return download(bytes, RECORD_NAME, 'application/octet-stream');
    storage.load().then((stored) => {
      if (stored) download(stored, RECORD_NAME, 'application/octet-stream');
      else say('There is no APPLY.KOV yet: fill in the form first.');
    }, (error) => say('No APPLY.KOV: ' + reason(error)));
  });
  button('open', () => $('open-file').click());
  $('open-file').addEventListener('change', () => {
    const file = $('open-file').files[0];
    $('open-file').value = '';
    if (!file) return;
    if (file.size === 0 || file.size % RECORD_BYTES !== 0) {
      say(file.name + ' is ' + file.size + ' bytes: an APPLY.KOV holds whole records of ' + RECORD_BYTES +
          ' bytes. It was not opened.');
      return;
    }
    file.arrayBuffer().then((buffer) => {
      const bytes = new Uint8Array(buffer);
      const opened = 'Opened ' + file.name + '; the program has started again with it.';
      storage.save(bytes).then(() => restart(bytes, opened),
        (error) => restart(bytes, opened + ' It could not be kept in this browser (' + reason(error) + ').'));
    }, (error) => say(file.name + ' could not be read: ' + reason(error)));
  });
  button('forget', () => {
    storage.forget().then(() => restart(null, 'The stored APPLY.KOV is forgotten; the program has started again without it.'),
      (error) => say('The stored APPLY.KOV could not be forgotten: ' + reason(error)));
  });
  button('run-again', () => startWithStored());

  for (const softKey of document.querySelectorAll('#soft-keys button[data-code]')) {
    const code = softKey.dataset.code;
    let held = false;
    softKey.addEventListener('pointerdown', (event) => {
      event.preventDefault();
      if (!run || !run.module) return;
      held = true;
      key(true, code, code, false);
      begin();
    });
    for (const type of ['pointerup', 'pointercancel', 'pointerleave']) {
      softKey.addEventListener(type, () => {
        if (held && run && run.module) key(false, code, code, false);
        held = false;
      });
    }
  }
  button('show-keyboard', () => softKeyboard.focus());

  window.addEventListener('keydown', onKey, true);
  window.addEventListener('keyup', onKey, true);
  window.addEventListener('blur', releaseKeys);
  document.addEventListener('visibilitychange', () => { if (document.hidden) releaseKeys(); });
  $('screen-box').addEventListener('pointerdown', (event) => {
    if (event.pointerType === 'touch') softKeyboard.focus();
    begin();
  });
  window.addEventListener('resize', layout);
  if (window.matchMedia && window.matchMedia('(pointer: coarse)').matches) $('soft-keys').hidden = false;
  layout();

  // ---- go --------------------------------------------------------------------------------

  function startWithStored() {
    if (script !== null) return start(null);  // a key script runs on an empty directory, as headless does
    storage.load().then((record) => start(record), (error) => {
      say('This browser keeps no APPLY.KOV for this page (' + reason(error) + ').');
      start(null);
    });
  }

  // kovapply.js, deferred after this script, has run by then.
  document.addEventListener('DOMContentLoaded', startWithStored);
})();
