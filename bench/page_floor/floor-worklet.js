// The floor's AudioWorklet (floor.js): plays the posted chunks (interleaved stereo) back to
// back, silence when there are none.
class FloorTone extends AudioWorkletProcessor {
  constructor() {
    super();
    this.chunks = [];
    this.offset = 0;
    this.port.onmessage = (event) => this.chunks.push(event.data);
  }

  process(inputs, outputs) {
    const left = outputs[0][0], right = outputs[0][1] || left;
    let frame = 0;
    while (frame < left.length && this.chunks.length > 0) {
      const chunk = this.chunks[0];
      for (; frame < left.length && this.offset < chunk.length; frame++, this.offset += 2) {
        left[frame] = chunk[this.offset];
        right[frame] = chunk[this.offset + 1];
      }
      if (this.offset >= chunk.length) {
        this.chunks.shift();
        this.offset = 0;
      }
    }
    left.fill(0, frame);
    right.fill(0, frame);
    return true;
  }
}

registerProcessor('floor-tone', FloorTone);
