// What the page's script does for the C++ side (web/page/library.js). The sleeps give the
// browser its turn: the machine's call stack is put aside (Asyncify) until they wake it.
#pragma once
#include <cstdint>

extern "C" {
// For ms milliseconds (0: only for the events already waiting).
void kov_page_sleep(int ms);
// Until the applicant's first key or click (the page shows the first frame till then).
void kov_page_wait_start();
// The program has ended with code: the page shows its end screen. Never wakes.
void kov_page_halt(int code);
// Areas of the 720 x 400 image, RGBA bytes one area after the other; areas holds x, y,
// width and height in pixels for each.
void kov_page_draw(const uint8_t* rgba, const int32_t* areas, int count);
// Samples for the AudioWorklet (16-bit stereo, interleaved); returns how many frames are
// queued ahead of what it plays.
int kov_page_audio(const int16_t* samples, int frames);
// What the program writes to standard output (the run-time error message).
void kov_page_output(const char* text);
// The program has saved a record: APPLY.KOV's bytes as they now are, for the page to keep.
void kov_page_record_saved(const uint8_t* bytes, int size);
}
