// The page's side of web/page_calls.h, linked into kovapply.js by emcc (--js-library).
// Each call goes to the page's handlers in Module.page (page.js).
mergeInto(LibraryManager.library, {
  kov_page_sleep: function (ms) {
    return Asyncify.handleSleep(function (wakeUp) { Module.page.sleep(ms, wakeUp); });
  },
  kov_page_wait_start: function () {
    return Asyncify.handleSleep(function (wakeUp) { Module.page.waitStart(wakeUp); });
  },
  kov_page_halt: function (code) {
    return Asyncify.handleSleep(function () { Module.page.halted(code); });
  },
  kov_page_draw: function (rgba, areas, count) {
    Module.page.draw(HEAPU8, rgba, HEAP32, areas >> 2, count);
  },
  kov_page_audio: function (samples, frames) {
    return Module.page.audio(HEAP16, samples >> 1, frames);
  },
  kov_page_output: function (text) {
    Module.page.output(UTF8ToString(text));
  },
  kov_page_record_saved: function (bytes, size) {
    Module.page.recordSaved(HEAPU8.slice(bytes, bytes + size));
  },
});
