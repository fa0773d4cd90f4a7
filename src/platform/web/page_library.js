// The calls of the browser back end into the page (page_calls.h).  The page
// itself (page/page.js) owns the canvas and the sound; these only hand over.
mergeInto(LibraryManager.library, {
  fl_page_present: function (rgba, width, height) {
    Module.flPage.present(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
  },
  fl_page_present_rect: function (rgba, width, height, x, y, w, h) {
    Module.flPage.present(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height, { x, y, w, h });
  },
  fl_page_show: function (rgba, x, y, w, h, firstRow, endRow) {
    Module.flPage.show(HEAPU8.subarray(rgba, rgba + w * h * 4), x, y, w, h, firstRow, endRow);
  },
  fl_page_screen: function (pixels, width, height, bytes, x, y, w, h) {
    Module.flPage.screen(HEAPU8.subarray(pixels, pixels + width * height * bytes), width, height, bytes,
      { x, y, w, h });
  },
  fl_page_colours: function (rgba) {
    Module.flPage.colours(HEAPU8.subarray(rgba, rgba + 1024));
  },
  fl_page_plan: function (across, shownW, acrossTaps, down, shownH, downTaps) {
    Module.flPage.plan(HEAPU8.subarray(across, across + shownW * acrossTaps * 4), shownW, acrossTaps,
      HEAPU8.subarray(down, down + shownH * downTaps * 4), shownH, downTaps);
  },
  fl_page_draw: function (x, y, w, h) {
    Module.flPage.draw(x, y, w, h);
  },
  fl_page_audio_unlock: function () {
    Module.flPage.speaker.unlock();
  },
  fl_page_tone: function (hz) {
    Module.flPage.speaker.tone(hz);
  },
  fl_page_silence: function () {
    Module.flPage.speaker.silence();
  },
  // Sleeps (ASYNCIFY) for at most `ms`, or until the page takes a key; a
  // hidden page sleeps on until it shows.
  fl_page_wait__deps: ['$safeSetTimeout'],
  fl_page_wait: function (ms) {
    Asyncify.handleSleep((wakeUp) => {
      let woken = false;
      const wake = () => {
        if (woken) return;
        if (document.hidden) {
          Module.flPage.whenShown(wake);
          return;
        }
        woken = true;
        Module.flPage.wakeOnKey = null;
        wakeUp();
      };
      Module.flPage.wakeOnKey = wake;
      safeSetTimeout(wake, ms);
    });
  },
  // Called from inside the key's event: the wait ends once the event is over.
  fl_page_key_taken__deps: ['$safeSetTimeout'],
  fl_page_key_taken: function () {
    safeSetTimeout(() => {
      if (Module.flPage.wakeOnKey) Module.flPage.wakeOnKey();
    }, 0);
  },
  // Sleeps until the page's "Start again"; the next run begins once the
  // click's event is over.
  fl_page_run_ended__deps: ['$safeSetTimeout'],
  fl_page_run_ended: function (code) {
    Asyncify.handleSleep((wakeUp) => {
      Module.flPage.ended(code, () => safeSetTimeout(wakeUp, 0));
    });
  },
  fl_page_mode: function (graphics) {
    Module.flPage.mode(graphics ? 'graphics' : 'text');
  },
  fl_page_clock_ms: function () {
    return Module.flPage.clockMs();
  },
  fl_page_text: function (lines, cursorRow, cursorColumn) {
    Module.flPage.text(UTF8ToString(lines), cursorRow, cursorColumn);
  },
  fl_page_view: function (title, line, link) {
    Module.flPage.view(UTF8ToString(title), UTF8ToString(line), UTF8ToString(link));
  },
  fl_page_notice: function (text) {
    Module.flPage.notice(UTF8ToString(text));
  },
  // The page copies the pixels before the program goes on.
  fl_page_offer_picture: function (name, pixels, width, height, rgbColours, across, down) {
    Module.flPage.offerPicture(UTF8ToString(name), HEAPU8.subarray(pixels, pixels + width * height),
      width, height, HEAPU8.slice(rgbColours, rgbColours + 768), across, down);
  },
  // The page's files (page.js FilesFromThePage): a file is read from the
  // program's file system; a recording's frames go to the GIF encoder.
  fl_page_offer_file: function (path) {
    Module.flPage.files.offer(UTF8ToString(path));
  },
  fl_page_record_begin: function () {
    Module.flPage.files.recordBegin();
  },
  fl_page_record_frame: function (pixels, rgb, delayCs) {
    Module.flPage.files.recordFrame(HEAPU8.subarray(pixels, pixels + 320 * 200),
      rgb === 0 ? null : HEAPU8.subarray(rgb, rgb + 768), delayCs);
  },
  fl_page_record_end: function (name) {
    Module.flPage.files.recordEnd(UTF8ToString(name));
  },
});
