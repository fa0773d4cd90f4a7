// What the C++ side calls in the page (page_library.js): drawing, sound and
// the lines the page shows.  Only the browser back end includes this.
#pragma once

#include <cstdint>

extern "C" {
// Shows `width` x `height` RGBA pixels on the canvas.
void fl_page_present(const uint8_t* rgba, int width, int height);
// The same where only the rectangle at (x, y), w x h, changed since.
void fl_page_present_rect(const uint8_t* rgba, int width, int height, int x, int y, int w, int h);
// The screen as the monitor shows it: w x h RGBA pixels at (x, y) of the
// monitor's canvas, the rest of it colour 0; rows firstRow .. endRow - 1 of
// them changed since the last call of the same place and size.
void fl_page_show(const uint8_t* rgba, int x, int y, int w, int h, int firstRow, int endRow);
// For a monitor that filters the screen itself (the page's WebGL monitor):
// the screen as it is, `width` x `height` pixels of `bytes` each (1: colour
// indexes, 4: RGBA), of which only the rectangle at (x, y), w x h, changed
// since it was last given at that size;
void fl_page_screen(const uint8_t* pixels, int width, int height, int bytes, int x, int y, int w,
                    int h);
// the 256 colours of the indexes, RGBA;
void fl_page_colours(const uint8_t* rgba);
// the filter's plan (PlanTexels), across `shownW` pixels with `acrossTaps`
// taps and down `shownH` with `downTaps`;
void fl_page_plan(const uint8_t* across, int shownW, int acrossTaps, const uint8_t* down,
                  int shownH, int downTaps);
// and the screen drawn by it at (x, y), w x h of the monitor, colour 0
// around it.
void fl_page_draw(int x, int y, int w, int h);
// The first key press: browsers let sound start only after a gesture.
void fl_page_audio_unlock();
// The speaker sounds `hz` from now on; a change of pitch is phase-continuous.
void fl_page_tone(double hz);
void fl_page_silence();
// Sleeps at most `ms`, or until fl_page_key_taken is called (an ASYNCIFY
// import: the page runs meanwhile); while the page is hidden, on until it
// shows again.
void fl_page_wait(unsigned ms);
// The page's clock in milliseconds, standing still while the page is hidden.
double fl_page_clock_ms();
// A key was taken into the keyboard buffer: a wait in fl_page_wait ends.
void fl_page_key_taken();
// The run has ended with `code`: the page shows it and sleeps (an ASYNCIFY
// import) until the user asks for a new run.
void fl_page_run_ended(int code);
// "text" or "graphics", for the page's own styling and its tests.
void fl_page_mode(int graphics);
// The page's title, the line that names the landscape shown and the view's
// text (both empty while none is), UTF-8, as the program words them
// (view/view_text.h).
void fl_page_view(const char* title, const char* line, const char* link);
// A line for the page to show beside the screen.
void fl_page_notice(const char* text);

// The files the page gives the browser as downloads, named as the path ends
// (platform/web/web_files.cpp, web_platform.cpp):
// a file of the program's file system, at `path`, which is then emptied (its
// name stays taken, as on a disk);
void fl_page_offer_file(const char* path);
// an animated GIF of the graphics screen: begun, its frames of 320 x 200
// indexed pixels shown for `delayCs` hundredths of a second (`rgb` the
// frame's own colours, or null for the first frame's), ended and given.
void fl_page_record_begin();
void fl_page_record_frame(const uint8_t* pixels, const uint8_t* rgb, int delayCs);
void fl_page_record_end(const char* name);
// The text screen's 25 lines, UTF-8, "\n" between them, blanks at their
// ends dropped; the cursor's row and column.
void fl_page_text(const char* lines, int cursorRow, int cursorColumn);
// A picture for the user to keep: `width` x `height` colour indexes, rows top
// to bottom, and 256 colours as 8-bit red, green, blue; the page encodes it
// as a PNG, with a pHYs of `across` : `down` pixels per unit unless they are
// square, and offers it as a download named `name`.
void fl_page_offer_picture(const char* name, const uint8_t* pixels, int width, int height,
                           const uint8_t* rgbColours, int across, int down);
}
