// kovapply's page: starts the program (kovapply.js and .wasm, built from the same sources
// as the native program) and gives it what a PC would: the canvas as its screen, the keys,
// the AudioWorklet as its sound card, and the browser's storage as the disk that keeps
// APPLY.KOV; and what a page owes its visitors: the screen as text for screen readers
// (reader.js), a way from the screen to the buttons and back, a phone's keyboard, and the
// files kept for use offline (service-worker.js). index.html?keys=SCRIPT runs a key script
// as `kovapply --headless` does, for tests; window.kovapply is what a test reads
// (README.md, "The page").
'use strict';

(function () {
  const RECORD_BYTES = 522;
  const RECORD_NAME = 'APPLY.KOV';
  const UNSENT_NAME = 'APPLY.KOV unsent';  // the confirmed record not yet taken by the group's site
  const AUDIO_PIECE_MS = 25;
  const $ = (id) => document.getElementById(id);

  const query = new URLSearchParams(location.search);
  const script = query.get('keys');  // null: the applicant's page
  // Set by the site in the page, never from the address: where confirmed records go.
  const postUrl = postAddress(document.querySelector('meta[name="kovapply-post-url"]'));

  // The compiled program, fetched while the page is read; one compile serves every run. A
  // failure is said when a program starts (crashed), in words: no network, or the site's answer.
  const compiled = fetch('kovapply.wasm').then((response) => {
    if (!response.ok) throw loadFailure('kovapply.wasm', 'the site answered HTTP ' + response.status);
    return WebAssembly.compileStreaming
      ? WebAssembly.compileStreaming(response.clone()).catch(() => response.arrayBuffer().then(WebAssembly.compile))
      : response.arrayBuffer().then(WebAssembly.compile);
  }, () => { throw loadFailure('kovapply.wasm', null); });
  compiled.catch(() => {});

  let run = null;            // the program now running (one instance of the module)
  // As the window's: 'sharp' (crisp dots at 4:3), 'smooth' (bilinear at 4:3), 'whole
  // multiples' of 720 x 400 with square dots, or the 'CRT' look (WebGL 2, crt.js).
  const scalings = ['sharp', 'smooth', 'whole multiples', 'CRT'];
  const crt = window.kovCrt;
  let crtRefused = false;
  crt.onRestored = () => { if (run && run.module) place(run.module); };
  let scaling = 0;
  let audio = null;          // {context, node, gain, ...} once the first key or click came
  let muted = false;
  let soundHeld = false;     // the browser keeps the AudioContext suspended, and the page said so
  let unsent = null;         // a confirmed record the group's site has not taken, for "Send it again"
  let sending = false;
  let reloadToRetry = false; // the page's own files did not load: a reload, not another run, helps

  const api = {
    state: 'loading',        // 'waiting' (first frame shown, for a key or a click), 'running', 'ended'
    firstFrameMs: null,      // from navigation to the first frame on screen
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
    // action(files) makes the requests; the result is the last one's, once all are done.
    transact(mode, action) {
      return this.open().then((db) => new Promise((resolve, reject) => {
        const transaction = db.transaction('files', mode);
        const request = action(transaction.objectStore('files'));
        transaction.oncomplete = () => resolve(request.result);
        transaction.onerror = transaction.onabort = () => reject(transaction.error || request.error);
      }));
    },
    get(name) {
      return this.transact('readonly', (files) => files.get(name)).then((value) => (value ? new Uint8Array(value) : null));
    },
    load() { return this.get(RECORD_NAME); },
    loadUnsent() { return this.get(UNSENT_NAME); },
    // The record and, when it is to be sent, its copy as not yet sent: both or neither.
    save(bytes, toSend = false) {
      return this.transact('readwrite', (files) => {
        files.put(bytes, RECORD_NAME);
        return toSend ? files.put(bytes, UNSENT_NAME) : files.delete(UNSENT_NAME);
      });
    },
    // The group's site took bytes: not offered again (unless another record is waiting).
    sent(bytes) {
      return this.transact('readwrite', (files) => {
        const request = files.get(UNSENT_NAME);
        request.onsuccess = () => { if (request.result && same(new Uint8Array(request.result), bytes)) files.delete(UNSENT_NAME); };
        return request;
      });
    },
    forget() {
      return this.transact('readwrite', (files) => { files.delete(UNSENT_NAME); return files.delete(RECORD_NAME); });
    },
  };

  // Another tab of this site that keeps a record says so; this tab's program keeps its own.
  const tabs = script === null && window.BroadcastChannel ? new BroadcastChannel('kovapply') : null;
  if (tabs) {
    tabs.onmessage = (event) => {
      if (!event.data || event.data.type !== 'kept') return;
      const own = readFile(RECORD_NAME);
      if (own && !same(own, new Uint8Array(event.data.record))) {
        say('Another tab replaced the application kept in this browser. This tab still has its own: ' +
            'Download APPLY.KOV gives the one this tab shows.');
      } else if (!own) {
        say('Another tab kept an application in this browser; this tab shows it after Run it again or a reload.');
      }
    };
  }

  // ---- the screen ------------------------------------------------------------------------

  // The canvas has the page's own pixels, and the program's front end scales the image
  // onto them as the window does (sharp or smooth at 4:3, or whole multiples), so
  // that the browser only copies the rectangles that changed. Drawn to through an
  // OffscreenCanvas where there is one: its frames go to the compositor without the
  // page's own rendering steps.
  const canvas = $('screen');
  const screenBox = $('screen-box');
  const target = canvas.transferControlToOffscreen ? canvas.transferControlToOffscreen() : canvas;
  const screen = target.getContext('2d', { alpha: false });
  const room = { width: 0, height: 0 };

  // The room the page has for the screen; the program says how large the canvas is in it
  // (the image's size: the page's black is around it).
  function layout() {
    const ratio = window.devicePixelRatio || 1;
    const width = Math.max(1, Math.round(screenBox.clientWidth * ratio));
    const height = Math.max(1, Math.round(screenBox.clientHeight * ratio));
    if (width === room.width && height === room.height) return;
    room.width = width;
    room.height = height;
    if (run && run.module) place(run.module);
  }

  function place(m) {
    const size = m._kov_place(room.width, room.height, scaling);
    const width = size >>> 16, height = size & 0xFFFF;
    const ratio = window.devicePixelRatio || 1;
    if (crt.place(m, scalings[scaling] === 'CRT', width, height, ratio, say)) {
      m._kov_redraw();
      return;
    }
    if (target.width !== width || target.height !== height) {
      target.width = width;
      target.height = height;
    }
    canvas.style.width = width / ratio + 'px';
    canvas.style.height = height / ratio + 'px';
    m._kov_redraw();
  }

  // The changed areas: RGBA from rgba on, one after the other; x, y, width, height each in rects.
  function draw(heap8, rgba, heap32, rects, count) {
    let offset = rgba;
    for (let i = 0; i < count; i++) {
      const x = heap32[rects + i * 4], y = heap32[rects + i * 4 + 1];
      const w = heap32[rects + i * 4 + 2], h = heap32[rects + i * 4 + 3];
      if (crt.shown) crt.put(new Uint8Array(heap8.buffer, offset, w * h * 4), x, y, w, h);
      else screen.putImageData(new ImageData(new Uint8ClampedArray(heap8.buffer, offset, w * h * 4), w, h), x, y);
      offset += w * h * 4;
    }
    if (crt.shown) crt.draw();
    if (api.firstFrameMs === null && !firstFrameAwaited) {
      // On screen once the browser has rendered the frame it goes out with: after the next
      // animation frame's rendering, in the task that follows it.
      firstFrameAwaited = true;
      requestAnimationFrame(() => {
        const after = new MessageChannel();
        after.port1.onmessage = () => {
          api.firstFrameMs = performance.now();
          performance.mark('kovapply-first-frame');
        };
        after.port2.postMessage(0);
      });
    }
  }
  let firstFrameAwaited = false;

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

  // The screen as the applicant sees it: the canvas's pixels, at the size it is shown.
  function shownScreen() {
    if (crt.shown) return crt.png();  // the CRT look as shown
    if (target.convertToBlob) return target.convertToBlob({ type: 'image/png' });
    return new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
  }

  // ---- the screen as text ----------------------------------------------------------------

  const reader = script === null && window.createKovapplyReader
    ? window.createKovapplyReader({ screen: $('reader-screen'), focus: $('reader-focus'), news: $('reader-news') },
      () => (run && run.module ? run.module.UTF8ToString(run.module._kov_read_screen()) : null))
    : null;

  function readWholeScreen() {
    if (reader) reader.readAll();
  }

  // ---- keys ------------------------------------------------------------------------------

  // What soft keyboards report without a key position.
  const namedKeys = { Enter: 'Enter', Backspace: 'Backspace', Tab: 'Tab', Escape: 'Escape',
    ArrowUp: 'ArrowUp', ArrowDown: 'ArrowDown', ArrowLeft: 'ArrowLeft', ArrowRight: 'ArrowRight' };

  // The keys go to the program while the screen (or the phone's keyboard in it) has the
  // focus, or nothing has; with a button or the dialog focused they are the page's.
  function keysToProgram() {
    const active = document.activeElement;
    return !active || active === document.body || active === document.documentElement || screenBox.contains(active);
  }

  // The page's own keys: Ctrl+Shift+Enter between the screen and the buttons, and
  // Ctrl+Shift+Space to read the screen. With Ctrl held the program gets the same code from
  // Enter or Space whether Shift is held or not, so it loses no key to them.
  function pageKey(event) {
    if (!event.ctrlKey || !event.shiftKey || event.altKey || event.metaKey) return null;
    if (event.code === 'Enter' || event.code === 'NumpadEnter') return 'switch';
    if (event.code === 'Space') return 'read';
    return null;
  }

  function onKey(event) {
    if (script !== null) return;
    const down = event.type === 'keydown';
    const own = pageKey(event);
    if (own) {
      event.preventDefault();
      if (down && !event.repeat) {
        if (own === 'switch') switchFocus();
        else readWholeScreen();
      }
      return;
    }
    if (!keysToProgram()) return;
    if (down) userActed();
    if (!run || !run.module || api.state === 'ended') return;
    if (event.target instanceof HTMLInputElement && event.target.type === 'file') return;
    const code = event.code || namedKeys[event.key] || '';
    if (!code) return;
    const ctrlOrAlt = (event.ctrlKey || event.altKey) && !event.getModifierState('AltGraph');
    const taken = key(down, code, event.key, ctrlOrAlt);
    if (taken) event.preventDefault();
    if (down) begin();
  }

  // From the screen to the first button after it, or back to the screen.
  function switchFocus() {
    if (!keysToProgram()) {
      screenBox.focus({ preventScroll: true });
      return;
    }
    const buttons = Array.from(document.querySelectorAll('#end button, #send button, #update button, #bar button'));
    const first = buttons.find((b) => b.offsetParent !== null);
    if (first) first.focus();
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

  // A key, click or tap of the applicant's: the program's next change is its doing (for the
  // reader), and sound the browser held back may start now.
  function userActed() {
    if (reader) reader.keyPressed();
    if (audio && audio.context.state === 'suspended') audio.context.resume().then(checkSound, checkSound);
  }

  // A phone's soft keyboard types into a hidden input; one blank stays in it so that a
  // Backspace has something to delete and is seen.
  const softKeyboard = $('soft-keyboard');
  softKeyboard.value = ' ';
  softKeyboard.addEventListener('input', () => {
    const value = softKeyboard.value;
    userActed();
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
    }).catch((error) => say('No sound: ' + reason(error)));
    // A browser may hold the sound back (no key or click it counts yet): said, and tried
    // again at the next key or click.
    context.onstatechange = checkSound;
    setTimeout(checkSound, 1000);
    return sound;
  }

  function checkSound() {
    if (!audio) return;
    if (audio.context.state === 'running') {
      if (soundHeld) say('The sound is on.');
      soundHeld = false;
    } else if (audio.context.state === 'suspended' && !soundHeld) {
      soundHeld = true;
      say('The browser has not let the sound start: press a key or click the screen to start it.');
    }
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
    audio.context.onstatechange = null;
    audio.context.close();
    audio = null;
    soundHeld = false;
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
    if (reader) reader.reset();
    const alive = () => run === current;
    if (typeof window.createKovapply !== 'function') {
      crashed(current, loadFailure('kovapply.js', null));
      return;
    }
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
    window.createKovapply(options).then((m) => {
      if (!alive()) return;
      current.module = m;
      current.buffer = m._malloc(1024);
      if (reader) reader.start();
    }, (error) => crashed(current, error));
  }

  // A confirmed record, whole (the program's front end tells when its save put it in
  // place): kept in the browser's storage, and sent where the site asks.
  function recordSaved(bytes) {
    const copy = new Uint8Array(bytes);
    const kept = storage.save(copy, postUrl !== null).then(
      () => {
        say('Your application is kept in this browser.');
        if (tabs) tabs.postMessage({ type: 'kept', record: copy });
        return true;
      },
      (error) => {
        say('Your application could not be kept in this browser (' + reason(error) +
            '). Download APPLY.KOV to keep it.');
        return false;
      });
    if (postUrl) send(copy, kept);
  }

  // ---- sending to the group --------------------------------------------------------------

  // One POST of the record; a refusal or no answer is said in words, and the record is
  // offered for sending again, never sent again unasked.
  function send(bytes, kept) {
    sending = true;
    unsent = null;
    $('send').hidden = true;
    const notSent = (why) => kept.then((inBrowser) => {
      sending = false;
      unsent = bytes;
      $('send').hidden = false;
      say(why + (inBrowser ? '. It is kept in this browser: "Send it again" sends it when you are ready.'
                           : '. It could not be kept in this browser either: Download APPLY.KOV to keep it, or "Send it again".'));
    });
    fetch(postUrl, { method: 'POST', body: bytes, headers: { 'Content-Type': 'application/octet-stream' }, cache: 'no-store' })
      .then((response) => {
        if (response.ok) {
          sending = false;
          storage.sent(bytes).catch(() => {});
          return kept.then(() => say('Your application was sent to the group.'));
        }
        return refusal(response).then(notSent);
      }, () => notSent(navigator.onLine === false
        ? 'This device has no network connection, so your application was not sent to the group'
        : 'The group\'s site could not be reached, so your application was not sent'));
  }

  // The site's answer in words; the reason from its body where it gives one (plain text,
  // or JSON with an error, reason or message), printable and short. A server's own error
  // page (HTML, a 502 when the receiver is not running) is markup, no reason to show.
  function refusal(response) {
    const status = response.status;
    const type = (response.headers.get('Content-Type') || '').split(';')[0].trim().toLowerCase();
    const readable = type === 'text/plain' || type === 'application/json' || type.endsWith('+json');
    return (readable ? response.text().catch(() => '') : Promise.resolve('')).then((body) => {
      let why = body;
      try {
        const json = JSON.parse(body);
        why = (json && (json.error || json.reason || json.message)) || '';
      } catch (error) {
        // Not JSON: the text as it is.
      }
      why = String(why).replace(/[^\x20-\x7E\u00A0-\uFFFF]+/g, ' ').trim().slice(0, 200);
      const because = why ? ': ' + why : '';
      if (status === 400) return 'The group\'s site refused your application' + because;
      if (status === 429) {
        const wait = parseInt(response.headers.get('Retry-After') || '', 10);
        return 'Too many applications reached the group\'s site at once, so yours was not taken; try again ' +
               (wait > 0 ? 'in ' + wait + ' seconds' : 'in a minute');
      }
      if (status === 507) return 'The group\'s inbox is full, so your application was not taken; try again later or tell the group';
      if (status === 405 || status === 411 || status === 413 || status === 415) {
        return 'The group\'s site is not set up to take applications this way (HTTP ' + status + because + '); tell the group';
      }
      if (status >= 500) return 'The group\'s site had a problem taking your application (HTTP ' + status + because + ')';
      return 'The group\'s site did not take your application (HTTP ' + status + because + ')';
    });
  }

  function sendAgain() {
    if (sending || !unsent) return;
    send(unsent, Promise.resolve(true));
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
    if (reader) {
      reader.sampleNow();
      reader.stop();
    }
    let words;
    const message = api.output.trim();
    if (code === 0) words = 'The program has ended (exit code 0).';
    else if (code === 255) words = 'The program was stopped with Ctrl-Break (exit code 255).';
    else if (code === 124) words = 'The key script ran to its frame limit (exit code 124).';
    else if (code === 74) words = 'The key script ran, but an output file could not be written (exit code 74).';
    else if (/^Runtime error/.test(message))
      words = 'The program stopped with a run-time error: ' + (runtimeErrors[code] || 'error ' + code) +
              ' (exit code ' + code + ').';
    else words = 'The program has ended with exit code ' + code + '.';
    $('end-text').textContent = words;
    $('end-output').textContent = message;
    $('run-again').textContent = 'Run it again';
    $('start-line').hidden = true;
    $('end').hidden = false;
    current.ended(code);
  }

  function crashed(current, error) {
    if (run !== current) return;
    if (error && error.loading) {
      // The page's files, not the program: said as such, and a reload is what helps.
      api.output += error.message + '\n';
      ended(current, -1);
      $('end-text').textContent = error.message;
      $('run-again').textContent = 'Reload the page';
      reloadToRetry = true;
      return;
    }
    api.output += 'internal error: ' + reason(error) + '\n';
    ended(current, -1);
    $('end-text').textContent = 'The program stopped on an internal error: ' + reason(error);
  }

  // A file of the page that did not load: with no network, or the site's answer.
  function loadFailure(file, answer) {
    const error = new Error(navigator.onLine === false || !answer
      ? 'The page could not load ' + file + (navigator.onLine === false
        ? ': this device has no network connection. Reload the page when it is back.'
        : ': the site did not answer. Reload the page; if this stays, tell the group.')
      : 'The page could not load ' + file + ': ' + answer + '. Reload the page; if this stays, tell the group.');
    error.loading = true;
    return error;
  }

  // ---- messages, questions, buttons ------------------------------------------------------

  function say(text) {
    api.messages.push(text);
    $('messages').textContent = text;
  }

  function reason(error) {
    return (error && (error.message || error.name)) || String(error);
  }

  function same(a, b) {
    return a.length === b.length && a.every((byte, i) => byte === b[i]);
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

  // A question before something that cannot be undone; a promise of true for yes. Cancel
  // has the focus, and Escape answers no.
  function ask(text, yes) {
    const dialog = $('ask');
    if (!dialog.showModal) return Promise.resolve(window.confirm(text));
    $('ask-text').textContent = text;
    $('ask-yes').textContent = yes;
    return new Promise((resolve) => {
      const answer = (value) => () => {
        $('ask-yes').onclick = $('ask-no').onclick = dialog.oncancel = null;
        dialog.close();
        resolve(value);
      };
      $('ask-yes').onclick = answer(true);
      $('ask-no').onclick = answer(false);
      dialog.oncancel = answer(false);
      dialog.showModal();
    });
  }

  const startsAgain = 'The program starts again: anything typed into the form and not confirmed is lost.';

  function download(bytes, name, type) {
    const url = URL.createObjectURL(bytes instanceof Blob ? bytes : new Blob([bytes], { type }));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  }

  function screenshotName(what) {
    return 'kovapply-' + new Date().toISOString().replace(/[:.]/g, '-') + what + '.png';
  }

  function restart(record, text) {
    say(text);
    start(record);
  }

  // A click or a tap gives the keys back to the program; Enter or Space on a focused button
  // acts on the button only, and the focus stays with the keyboard's user.
  function button(id, action) {
    $(id).addEventListener('click', (event) => {
      if (event.detail > 0) screenBox.focus({ preventScroll: true });
      action();
    });
  }

  button('fullscreen', () => {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen().catch((error) => say('No full screen: ' + reason(error)));
  });
  button('scaling', () => {
    let next = (scaling + 1) % scalings.length;
    // Without WebGL 2 the CRT look is refused and the look stays; after that it is passed by.
    if (scalings[next] === 'CRT' && !crt.available()) {
      if (!crtRefused) {
        crtRefused = true;
        say('No CRT look: ' + crt.why() + '.');
        return;
      }
      next = 0;
    }
    scaling = next;
    $('scaling').textContent = 'Scaling: ' + scalings[scaling];
    if (run && run.module) place(run.module);
  });
  button('screenshot', () => {
    shownScreen().then((png) => download(png, screenshotName(''), 'image/png'),
      (error) => say('No screenshot: ' + reason(error)));
  });
  button('screenshot-exact', () => {
    const png = dumpScreen('png');
    if (png) download(png, screenshotName('-720x400'), 'image/png');
  });
  button('mute', () => {
    muted = !muted;
    $('mute').textContent = muted ? 'Sound on' : 'Mute';
    if (audio) audio.gain.gain.value = muted ? 0 : 1;
  });
  button('read-screen', readWholeScreen);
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
    ask('Open ' + file.name + '? It replaces the APPLY.KOV kept in this browser. ' + startsAgain, 'Open it')
      .then((yes) => (yes ? file.arrayBuffer() : null))
      .then((buffer) => {
        if (!buffer) return;
        const bytes = new Uint8Array(buffer);
        const opened = 'Opened ' + file.name + '; the program has started again with it.';
        unsent = null;
        $('send').hidden = true;
        storage.save(bytes).then(() => restart(bytes, opened),
          (error) => restart(bytes, opened + ' It could not be kept in this browser (' + reason(error) + ').'));
      }, (error) => say(file.name + ' could not be read: ' + reason(error)));
  });
  button('forget', () => {
    ask('Forget the APPLY.KOV kept in this browser? ' + startsAgain, 'Forget it').then((yes) => {
      if (!yes) return;
      unsent = null;
      $('send').hidden = true;
      storage.forget().then(() => restart(null, 'The stored APPLY.KOV is forgotten; the program has started again without it.'),
        (error) => say('The stored APPLY.KOV could not be forgotten: ' + reason(error)));
    });
  });
  button('run-again', () => {
    if (reloadToRetry) location.reload();
    else startWithStored();
  });
  button('send-again', sendAgain);

  for (const softKey of document.querySelectorAll('#soft-keys button[data-code]')) {
    const code = softKey.dataset.code;
    let held = false;
    softKey.addEventListener('pointerdown', (event) => {
      event.preventDefault();
      userActed();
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
  screenBox.addEventListener('focusout', releaseKeys);
  document.addEventListener('visibilitychange', () => { if (document.hidden) releaseKeys(); });
  // A tap on the screen brings up the phone's keyboard: the input is focused once the
  // tap's own mouse events, which would take the focus back to the screen, are over.
  let pointer = 'mouse';
  screenBox.addEventListener('pointerdown', (event) => {
    pointer = event.pointerType;
    userActed();
    begin();
  });
  screenBox.addEventListener('mousedown', (event) => { if (pointer === 'touch') event.preventDefault(); });
  screenBox.addEventListener('click', () => {
    if (pointer === 'touch') softKeyboard.focus();
    userActed();
    begin();
  });
  window.addEventListener('resize', layout);
  if (window.ResizeObserver) new ResizeObserver(layout).observe(screenBox);
  if (window.matchMedia && window.matchMedia('(pointer: coarse)').matches) $('soft-keys').hidden = false;
  layout();

  // ---- offline: the service worker, and a new version of the page ------------------------

  let newVersion = null;
  function offerNewVersion(worker) {
    if (!navigator.serviceWorker.controller || newVersion === worker) return;  // the first visit: nothing older
    newVersion = worker;
    $('update').hidden = false;
    say('A new version of this page is ready: it is used the next time the page opens, or now with "Use the new version".');
  }
  function keepOffline() {
    if (script !== null || !navigator.serviceWorker) return;
    navigator.serviceWorker.register('service-worker.js').then((registration) => {
      const watch = (worker) => {
        if (!worker) return;
        if (worker.state === 'installed') offerNewVersion(worker);
        else worker.addEventListener('statechange', () => { if (worker.state === 'installed') offerNewVersion(worker); });
      };
      watch(registration.waiting);
      watch(registration.installing);
      registration.addEventListener('updatefound', () => watch(registration.installing));
    }, () => {
      // No service worker here (a private window, a file: address): the page works online.
    });
  }
  button('use-update', () => {
    if (!newVersion) return;
    ask('Open the new version of the page now? ' + startsAgain, 'Use the new version').then((yes) => {
      if (!yes) return;
      navigator.serviceWorker.addEventListener('controllerchange', () => location.reload());
      newVersion.postMessage('use the new version');
    });
  });

  // ---- go --------------------------------------------------------------------------------

  function startWithStored() {
    if (script !== null) return start(null);  // a key script runs on an empty directory, as headless does
    storage.load().then((record) => start(record), (error) => {
      say('This browser keeps no APPLY.KOV for this page (' + reason(error) + ').');
      start(null);
    });
  }

  // A confirmed record the group's site never took (no network, a refusal, the page closed
  // before the answer) is offered again, not sent again unasked.
  function offerUnsent() {
    if (script !== null || !postUrl) return;
    storage.loadUnsent().then((bytes) => {
      if (!bytes || unsent || sending) return;
      unsent = bytes;
      $('send').hidden = false;
      say('Your last application is kept in this browser but has not reached the group yet: ' +
          '"Send it again" sends it when you are ready.');
    }, () => {});
  }

  // kovapply.js, deferred after this script, has run by then.
  document.addEventListener('DOMContentLoaded', () => {
    if (script === null) screenBox.focus({ preventScroll: true });
    startWithStored();
    offerUnsent();
  });
  // Once the page has loaded: the worker's copies of the files then come from the browser's cache.
  window.addEventListener('load', keepOffline);
})();
