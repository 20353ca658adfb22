// kovapply's AudioWorklet: plays the samples the machine renders (interleaved stereo
// chunks posted by page.js) back to back. It tells the page when the first sample played
// and each time it ran dry, so that the page knows how much is queued ahead; and once a
// second the level (RMS) of what it played.
class KovapplyAudio extends AudioWorkletProcessor {
  constructor() {
    super();
    this.chunks = [];
    this.offset = 0;  // into the first chunk, in samples
    this.started = false;
    this.squares = 0;
    this.measured = 0;
    this.port.onmessage = (event) => this.chunks.push(event.data);
  }

  process(inputs, outputs) {
    const left = outputs[0][0];
    const right = outputs[0][1] || left;
    let frame = 0;
    if (!this.started && this.chunks.length > 0) {
      this.started = true;
      this.port.postMessage({ type: 'started', frame: currentFrame });
    }
    while (frame < left.length && this.chunks.length > 0) {
      const chunk = this.chunks[0];
      while (frame < left.length && this.offset < chunk.length) {
        const l = chunk[this.offset], r = chunk[this.offset + 1];
        left[frame] = l;
        right[frame] = r;
        this.squares += l * l + r * r;
        this.offset += 2;
        frame++;
      }
      if (this.offset >= chunk.length) {
        this.chunks.shift();
        this.offset = 0;
      }
    }
    if (frame < left.length) {
      left.fill(0, frame);
      right.fill(0, frame);
      if (this.started) this.port.postMessage({ type: 'underrun', frames: left.length - frame });
    }
    this.measured += left.length;
    if (this.measured >= sampleRate) {
      this.port.postMessage({ type: 'level', rms: Math.sqrt(this.squares / (2 * this.measured)) });
      this.squares = 0;
      this.measured = 0;
    }
    return true;
  }
}

registerProcessor('kovapply-audio', KovapplyAudio);
