// The page around the program: the monitor, the speaker, the keys, touch
// and the pointer, the text for assistive technology, the address's options,
// the loading, the end of a run and the start of the next.  It loads the program's own
// fractal-landscape.js, which finds all of it in Module.
'use strict';

// ---- The address's options, as the command line would take them --------

const kMaxSeed = 4294967295;

// The seed as the program takes it: plain decimal digits, 0..4294967295.
function SeedProblem(text) {
  if (text === '') return 'the seed is empty';
  if (!/^[0-9]+$/.test(text)) return `the seed "${text}" is not a whole number from 0 to ${kMaxSeed}`;
  if (text.length > 20 || Number(text) > kMaxSeed) return `the seed ${text} is larger than ${kMaxSeed}`;
  return null;
}

function ArgumentsFromQuery(query) {
  const args = [];
  if (query.has('seed')) args.push('--seed', query.get('seed'));
  if (query.get('live') === '1') args.push('--live');
  return args;
}

// ---- The PC speaker ------------------------------------------------------

// One square-wave oscillator that keeps running once started, its pitch
// changed in place (the wave goes on in phase, so a new note takes over
// without a click) and its level gated with short ramps.
class Speaker {
  constructor() {
    this.context = null;
    this.oscillator = null;
    this.gate = null;
    this.master = null;
    this.hz = 0;  // what the program asks for; 0 is silence
    this.muted = false;
    this.paused = false;
    this.tap = null;  // what a video recording hears
  }

  static get kVolume() { return 0.12; }
  static get kRampSeconds() { return 0.002; }

  // Browsers start sound only inside a user gesture: a key or a tap.
  unlock() {
    if (this.context === null) {
      const AudioContextClass = window.AudioContext || window.webkitAudioContext;
      if (!AudioContextClass) return;
      this.context = new AudioContextClass();
      this.gate = this.context.createGain();
      this.gate.gain.value = 0;
      this.master = this.context.createGain();
      this.master.gain.value = this.muted ? 0 : Speaker.kVolume;
      this.gate.connect(this.master);
      this.master.connect(this.context.destination);
      if (this.hz !== 0) this.tone(this.hz);
    }
    if (this.context.state === 'suspended' && !this.paused) this.context.resume();
  }

  tone(hz) {
    this.hz = hz;
    if (this.context === null) return;
    const now = this.context.currentTime;
    if (this.oscillator === null) {
      this.oscillator = this.context.createOscillator();
      this.oscillator.type = 'square';
      this.oscillator.frequency.setValueAtTime(hz, now);
      this.oscillator.connect(this.gate);
      this.oscillator.start(now);
    } else {
      this.oscillator.frequency.setValueAtTime(hz, now);
    }
    this.ramp(this.gate.gain, 1);
  }

  silence() {
    this.hz = 0;
    if (this.context !== null) this.ramp(this.gate.gain, 0);
  }

  setMuted(muted) {
    this.muted = muted;
    if (this.master !== null) this.ramp(this.master.gain, muted ? 0 : Speaker.kVolume);
  }

  // A hidden page's run stands still, and so does its note.
  setPaused(paused) {
    this.paused = paused;
    if (this.context === null) return;
    if (paused) this.context.suspend();
    else this.context.resume();
  }

  // The speaker's sound for a recording, at the speaker's own volume
  // whatever the Sound button says; null where the page has no Web Audio.
  recordingStream() {
    this.unlock();
    if (this.context === null) return null;
    if (this.tap === null) {
      this.tap = this.context.createMediaStreamDestination();
      const level = this.context.createGain();
      level.gain.value = Speaker.kVolume;
      this.gate.connect(level);
      level.connect(this.tap);
    }
    return this.tap.stream;
  }

  ramp(param, target) {
    const now = this.context.currentTime;
    param.cancelScheduledValues(now);
    param.setTargetAtTime(target, now, Speaker.kRampSeconds);
  }
}

const speaker = new Speaker();
const $ = (id) => document.getElementById(id);

// ---- The hidden page: no drawing, and the run's clock stands still ------

let hiddenSince = document.hidden ? performance.now() : null;
let hiddenTotal = 0;
let whenShown = [];

function PageClockMs() {
  return (hiddenSince ?? performance.now()) - hiddenTotal;
}

document.addEventListener('visibilitychange', () => {
  if (document.hidden) {
    if (hiddenSince === null) hiddenSince = performance.now();
    speaker.setPaused(true);
    return;
  }
  if (hiddenSince !== null) hiddenTotal += performance.now() - hiddenSince;
  hiddenSince = null;
  speaker.setPaused(false);
  if (programReady) TellMonitor();
  else ShowStandIn();
  const waiting = whenShown;
  whenShown = [];
  for (const wake of waiting) wake();
});

// ---- The screen: the program's pixels, and the monitor that shows them --

// The program's own pixels, 720 x 400 (text) or 320 x 200 (graphics).  A
// WebGL monitor is given the screen itself, and this copy is filled only
// when something reads it (ScreenCanvas).
const source = $('screen');
const sourceContext = source.getContext('2d', { alpha: false });
let imageData = null;
let sourceStale = false;  // the monitor shows what the copy does not hold yet
let monitor = $('monitor');
const stage = $('stage');

// The most taps of a shown pixel on either axis that the shader takes
// (web_platform.cpp kPageMostTaps).
const kMostTaps = 64;

const kCorners = 'attribute vec2 corner; void main() { gl_Position = vec4(corner, 0.0, 1.0); }';
// The program's filter (platform/screen_presentation.h) as it plans it, its
// taps and weights in two textures (PlanTexels): across first, each row
// rounded to bytes, then down, in whole numbers, so that every pixel is
// the one the program's own scaling gives.  Paletted, each source pixel is
// a colour index, looked up before it is weighed.
const kPlanned = `precision highp float;
uniform sampler2D screen, colours, across, down;
uniform vec2 screenSize, taps;
uniform vec4 area;  // x, bottom, width, height in the drawing buffer
uniform bool paletted;
vec2 Tap(sampler2D plan, float p, float t, float shown, float count) {
  vec4 v = floor(texture2D(plan, vec2((p + 0.5) / shown, (t + 0.5) / count)) * 255.0 + 0.5);
  return vec2(v.r + 256.0 * v.g, v.b + 256.0 * v.a);
}
vec3 Colour(float x, float y) {
  vec4 c = texture2D(screen, (vec2(x, y) + 0.5) / screenSize);
  if (paletted) c = texture2D(colours, vec2((floor(c.r * 255.0 + 0.5) + 0.5) / 256.0, 0.5));
  return floor(c.rgb * 255.0 + 0.5);
}
void main() {
  float x = floor(gl_FragCoord.x - area.x);
  float y = area.w - 1.0 - floor(gl_FragCoord.y - area.y);
  vec3 sum = vec3(0.0);
  for (int j = 0; j < ${kMostTaps}; ++j) {
    if (float(j) >= taps.y) break;
    vec2 d = Tap(down, y, float(j), area.w, taps.y);
    vec3 row = vec3(0.0);
    for (int i = 0; i < ${kMostTaps}; ++i) {
      if (float(i) >= taps.x) break;
      vec2 a = Tap(across, x, float(i), area.z, taps.x);
      row += a.y * Colour(a.x, d.x);
    }
    sum += d.y * floor((row + 128.0) / 256.0);
  }
  gl_FragColor = vec4(floor((sum + 128.0) / 256.0) / 255.0, 1.0);
}`;
// A picture already at its size (the program's scaled screen), or the
// first frame stretched over the area by the texture's own filtering.
const kImage = `precision highp float;
uniform sampler2D image;
uniform vec4 area;
void main() {
  vec2 at = (gl_FragCoord.xy - area.xy) / area.zw;
  gl_FragColor = vec4(texture2D(image, vec2(at.x, 1.0 - at.y)).rgb, 1.0);
}`;

// The monitor drawn by WebGL (2 where there is one, else 1): the screen's
// bytes and colours go up only when they change, and the filter runs on
// the graphics processor, not on the page's main thread.  null where the
// browser gives no WebGL.
function GpuMonitor(canvas) {
  const options = { alpha: false, antialias: false, depth: false, stencil: false, preserveDrawingBuffer: true };
  let kind = 'webgl2';
  let gl = canvas.getContext('webgl2', options);
  if (gl === null) {
    kind = 'webgl';
    gl = canvas.getContext('webgl', options);
  }
  if (gl === null) return null;
  const Program = (fragment, names) => {
    const program = gl.createProgram();
    for (const [type, text] of [[gl.VERTEX_SHADER, kCorners], [gl.FRAGMENT_SHADER, fragment]]) {
      const shader = gl.createShader(type);
      gl.shaderSource(shader, text);
      gl.compileShader(shader);
      gl.attachShader(program, shader);
    }
    gl.bindAttribLocation(program, 0, 'corner');
    gl.linkProgram(program);
    if (!gl.getProgramParameter(program, gl.LINK_STATUS)) return null;
    const at = { program };
    for (const name of names) at[name] = gl.getUniformLocation(program, name);
    return at;
  };
  const planned = Program(kPlanned, ['screen', 'colours', 'across', 'down', 'screenSize', 'taps', 'area', 'paletted']);
  const image = Program(kImage, ['image', 'area']);
  if (planned === null || image === null) return null;
  gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
  gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
  gl.enableVertexAttribArray(0);
  gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
  gl.pixelStorei(gl.UNPACK_ALIGNMENT, 1);
  gl.clearColor(0, 0, 0, 1);
  // Each texture at a unit of its own, its size and format as last given.
  const Texture = (unit) => {
    const texture = { unit, id: gl.createTexture(), w: 0, h: 0, format: 0, filter: 0 };
    gl.activeTexture(gl.TEXTURE0 + unit);
    gl.bindTexture(gl.TEXTURE_2D, texture.id);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
    return texture;
  };
  const textures = { screen: Texture(0), colours: Texture(1), across: Texture(2), down: Texture(3), image: Texture(4) };
  // The whole texture anew where its size, format or filter changed, else
  // only the rectangle at (x, y), w x h, `pixels` holding just that.
  const Upload = (texture, format, width, height, pixels, filter = gl.NEAREST, rect = null) => {
    gl.activeTexture(gl.TEXTURE0 + texture.unit);
    if (filter !== texture.filter) {
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, filter);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, filter);
      texture.filter = filter;
    }
    if (rect === null || texture.w !== width || texture.h !== height || texture.format !== format) {
      if (rect !== null) return false;
      gl.texImage2D(gl.TEXTURE_2D, 0, format, width, height, 0, format, gl.UNSIGNED_BYTE, pixels);
      Object.assign(texture, { w: width, h: height, format });
    } else {
      gl.texSubImage2D(gl.TEXTURE_2D, 0, rect.x, rect.y, rect.w, rect.h, format, gl.UNSIGNED_BYTE, pixels);
    }
    return true;
  };
  const Clear = () => {
    gl.viewport(0, 0, gl.drawingBufferWidth, gl.drawingBufferHeight);
    gl.clear(gl.COLOR_BUFFER_BIT);
  };
  const Area = (at, x, y, w, h) => {
    const bottom = gl.drawingBufferHeight - y - h;
    gl.viewport(x, bottom, w, h);
    gl.uniform4f(at.area, x, bottom, w, h);
  };
  let planTaps = [0, 0];
  let screenBytes = 1;
  let last = () => {};  // what was last drawn, to draw again
  return {
    kind,
    limit: gl.getParameter(gl.MAX_TEXTURE_SIZE),
    lost: () => gl.isContextLost(),
    // `pixels` the whole screen; only `rect` of it new unless the screen's
    // size or kind changed.
    screen(pixels, width, height, bytes, rect) {
      const format = bytes === 1 ? gl.LUMINANCE : gl.RGBA;
      const whole = rect.x === 0 && rect.y === 0 && rect.w === width && rect.h === height;
      let part = null;
      if (!whole) {
        part = new Uint8Array(rect.w * rect.h * bytes);
        for (let row = 0; row < rect.h; ++row) {
          const from = ((rect.y + row) * width + rect.x) * bytes;
          part.set(pixels.subarray(from, from + rect.w * bytes), row * rect.w * bytes);
        }
      }
      screenBytes = bytes;
      if (!Upload(textures.screen, format, width, height, part ?? pixels, gl.NEAREST, part && rect)) {
        Upload(textures.screen, format, width, height, pixels);
      }
    },
    colours(rgba) {
      Upload(textures.colours, gl.RGBA, 256, 1, rgba);
    },
    plan(across, shownW, acrossTaps, down, shownH, downTaps) {
      Upload(textures.across, gl.RGBA, shownW, acrossTaps, across);
      Upload(textures.down, gl.RGBA, shownH, downTaps, down);
      planTaps = [acrossTaps, downTaps];
    },
    again: () => last(),
    draw(x, y, w, h) {
      last = () => this.draw(x, y, w, h);
      Clear();
      gl.useProgram(planned.program);
      for (const name of ['screen', 'colours', 'across', 'down']) gl.uniform1i(planned[name], textures[name].unit);
      gl.uniform2f(planned.screenSize, textures.screen.w, textures.screen.h);
      gl.uniform2f(planned.taps, planTaps[0], planTaps[1]);
      gl.uniform1i(planned.paletted, screenBytes === 1 ? 1 : 0);
      Area(planned, x, y, w, h);
      gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
    },
    // A picture of w x h at (x, y): `pixels` RGBA (rows firstRow .. endRow - 1
    // new where it is the size it was), or a canvas, filtered linearly.
    image(pixels, x, y, w, h, firstRow = 0, endRow = h) {
      const texture = textures.image;
      last = () => this.image(null, x, y, w, h);
      if (pixels === null) {
        // Drawn again as it stands.
      } else if (pixels instanceof HTMLCanvasElement) {
        gl.activeTexture(gl.TEXTURE0 + texture.unit);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
        gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
        Object.assign(texture, { w: 0, h: 0, format: 0, filter: gl.LINEAR });
      } else {
        const rows = pixels.subarray(firstRow * w * 4, endRow * w * 4);
        if (!Upload(texture, gl.RGBA, w, h, rows, gl.NEAREST, { x: 0, y: firstRow, w, h: endRow - firstRow })) {
          Upload(texture, gl.RGBA, w, h, pixels);
        }
      }
      Clear();
      gl.useProgram(image.program);
      gl.uniform1i(image.image, texture.unit);
      Area(image, x, y, w, h);
      gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
    },
  };
}

// The monitor's listeners, kept so that a monitor made anew has them too.
const monitorListeners = [];
function OnMonitor(type, listener) {
  monitorListeners.push([type, listener]);
  monitor.addEventListener(type, listener);
}

let gpu = null;
let monitorContext = null;
function StartMonitor() {
  gpu = GpuMonitor(monitor);
  if (gpu === null) monitorContext = monitor.getContext('2d', { alpha: false });
  if (gpu === null && monitorContext === null) {
    // A WebGL context whose shaders would not build keeps its canvas.
    const fresh = monitor.cloneNode(false);
    monitor.replaceWith(fresh);
    monitor = fresh;
    monitorContext = monitor.getContext('2d', { alpha: false });
  }
  document.body.dataset.monitor = gpu?.kind ?? '2d';
  if (gpu === null) return;
  // A WebGL monitor that loses its context (the graphics processor reset,
  // too many contexts) is made anew, drawn by the 2D canvas from then on.
  monitor.addEventListener('webglcontextlost', MonitorIn2d, { once: true });
}

// A browser that composites the page on the processor reads every WebGL
// frame back on the main thread (here 14 - 22 ms a picture, where the 2D
// monitor costs about 1 ms).  Once the program runs, frames with a WebGL
// picture and frames without one are timed in turn, each from the
// animation frame to the task after it; where the least of those with the
// picture exceeds the least of those without by kSlowGpuFrameMs, the page
// takes the 2D monitor.  The least of each, so that other work (the
// program's own) weighs on neither.
const kSlowGpuFrameMs = 6;
const kGpuFramesTimed = 10;
function TimeGpuFrames(times = { drawn: [], plain: [] }) {
  requestAnimationFrame(() => {
    if (gpu === null) return;
    const drawn = times.drawn.length <= times.plain.length;
    const start = performance.now();
    if (drawn) gpu.again();
    const after = new MessageChannel();
    after.port1.onmessage = () => {
      (drawn ? times.drawn : times.plain).push(performance.now() - start);
      if (times.drawn.length + times.plain.length < kGpuFramesTimed) TimeGpuFrames(times);
      else if (Math.min(...times.drawn) - Math.min(...times.plain) > kSlowGpuFrameMs) MonitorIn2d();
    };
    after.port2.postMessage(0);
  });
}

function MonitorIn2d() {
  if (gpu === null) return;
  const fresh = monitor.cloneNode(false);
  monitor.replaceWith(fresh);
  monitor = fresh;
  gpu = null;
  monitorContext = monitor.getContext('2d', { alpha: false });
  document.body.dataset.monitor = '2d';
  for (const [type, listener] of monitorListeners) monitor.addEventListener(type, listener);
  if (drag !== null) {
    drag = null;
    if (programReady) Module._fl_web_drag_end();
  }
  if (programReady) TellMonitor();
  else ShowStandIn();
}

// The program's own pixels as the monitor shows them, for what reads them
// (a video recording, a test).
function ScreenCanvas() {
  if (sourceStale && programReady) Module._fl_web_fill_screen();
  return source;
}

// The whole screen, or only `rect` of it (a cursor's blink), into the
// program's own canvas; the monitor shows it as the program scales it (Show).
function Present(rgba, width, height, rect) {
  if (source.width !== width || source.height !== height) {
    source.width = width;
    source.height = height;
    imageData = null;
  }
  if (imageData === null || rect === undefined) {
    if (imageData === null) imageData = sourceContext.createImageData(width, height);
    imageData.data.set(rgba);
    sourceContext.putImageData(imageData, 0, 0);
  } else {
    for (let y = rect.y; y < rect.y + rect.h; ++y) {
      const start = (y * width + rect.x) * 4;
      imageData.data.set(rgba.subarray(start, start + rect.w * 4), start);
    }
    sourceContext.putImageData(imageData, 0, 0, rect.x, rect.y, rect.w, rect.h);
  }
  sourceStale = false;
  if (!programReady) ShowStandIn();
}

// The screen as it is, for the WebGL monitor (web_platform.cpp FitOnPage):
// `bytes` 1 for colour indexes, 4 for RGBA.  The page's copy of it waits
// until it is read.
function GiveScreen(pixels, width, height, bytes, rect) {
  if (source.width !== width || source.height !== height) {
    source.width = width;
    source.height = height;
    imageData = null;
  }
  sourceStale = true;
  // Hidden, nothing goes up: shown again, the program gives it all anew.
  if (document.hidden || gpu === null) return;
  gpu.screen(pixels, width, height, bytes, rect);
}

function GiveColours(rgba) {
  sourceStale = true;
  if (!document.hidden && gpu !== null) gpu.colours(rgba);
}

function GivePlan(...plan) {
  if (!document.hidden && gpu !== null) gpu.plan(...plan);
}

function Draw(x, y, w, h) {
  if (document.hidden || gpu === null) return;
  placement = { x, y, w, h };
  gpu.draw(x, y, w, h);
}

// While the program comes, the text screen's first frame as it draws it
// (kFirstFrame, made with the page by first_frame.py): its first row, the
// question and the cursor, light grey on black.
function ShowFirstFrame() {
  const { width, height, rowHeight, bits } = kFirstFrame;
  const packed = atob(bits);
  const rgba = new Uint8Array(width * height * 4);
  const pixels = new Uint32Array(rgba.buffer);
  const [black, grey] = new Uint32Array(new Uint8Array([0, 0, 0, 255, 0xAA, 0xAA, 0xAA, 255]).buffer);
  pixels.fill(black);
  for (let p = 0; p < width * rowHeight; ++p) {
    if (packed.charCodeAt(p >> 3) & (0x80 >> (p & 7))) pixels[p] = grey;
  }
  Present(rgba, width, height);
}

// Where the screen lies on the monitor, in its device pixels, as the
// program placed it: { x, y, w, h }.
let placement = null;

// The screen as the program shows it on the monitor (platform/
// screen_presentation.h): its pixels at (x, y), colour 0 around them; rows
// firstRow .. endRow - 1 of them changed since the last picture there.
function Show(rgba, x, y, w, h, firstRow, endRow) {
  if (document.hidden) return;
  if (gpu !== null) {
    const same = placement !== null && placement.x === x && placement.y === y && placement.w === w && placement.h === h;
    placement = { x, y, w, h };
    gpu.image(rgba, x, y, w, h, same ? firstRow : 0, same ? endRow : h);
    return;
  }
  if (placement === null || placement.x !== x || placement.y !== y || placement.w !== w ||
      placement.h !== h) {
    monitorContext.fillStyle = '#000';
    monitorContext.fillRect(0, 0, monitor.width, monitor.height);
    placement = { x, y, w, h };
    firstRow = 0;
    endRow = h;
  }
  // Put from the program's memory as it stands, without a copy of its own.
  const image = new ImageData(new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, w * h * 4), w, h);
  monitorContext.putImageData(image, x, y, 0, firstRow, w, endRow - firstRow);
}

// Until the program runs, its first frame stands in, drawn by the browser
// over the middle of the monitor; the program's own picture replaces it.
function ShowStandIn() {
  if (document.hidden || monitor.width === 0) return;
  const w = Math.min(monitor.width, Math.floor(monitor.height * 4 / 3));
  const h = Math.floor(w * 3 / 4);
  const x = Math.floor((monitor.width - w) / 2), y = Math.floor((monitor.height - h) / 2);
  if (gpu !== null) {
    gpu.image(source, x, y, w, h);
    return;
  }
  monitorContext.fillStyle = '#000';
  monitorContext.fillRect(0, 0, monitor.width, monitor.height);
  monitorContext.imageSmoothingEnabled = true;
  monitorContext.drawImage(source, 0, 0, source.width, source.height, x, y, w, h);
}
StartMonitor();

// The screen's scaling, as --scaling gives it in a window: "sharp" or
// "whole", remembered across visits where the browser keeps storage.
const kScalingKey = 'fractal-landscape.scaling';
const scalingChoice = $('scaling');
try {
  if (localStorage.getItem(kScalingKey) === 'whole') scalingChoice.value = 'whole';
} catch {
  // No storage: sharp, as by default.
}
scalingChoice.addEventListener('change', () => {
  try {
    localStorage.setItem(kScalingKey, scalingChoice.value);
  } catch {
    // Not kept: the choice holds for this visit only.
  }
  scalingChoice.blur();
  TellMonitor();
});

// The program is told the monitor's size and the scaling, and shows the
// screen in it at once.
function TellMonitor() {
  if (!programReady || monitor.width === 0) return;
  placement = null;
  Module._fl_web_monitor(monitor.width, monitor.height, scalingChoice.value === 'whole' ? 1 : 0,
    gpu !== null && !gpu.lost() ? gpu.limit : 0);
}

// The monitor fills the stage, its pixels the device's, so that the
// browser shows them one for one.
function SizeMonitor() {
  const dpr = window.devicePixelRatio || 1;
  const cssW = stage.clientWidth, cssH = stage.clientHeight;
  const w = Math.max(1, Math.round(cssW * dpr));
  const h = Math.max(1, Math.round(cssH * dpr));
  monitor.style.width = `${cssW}px`;
  monitor.style.height = `${cssH}px`;
  if (monitor.width !== w || monitor.height !== h) {
    monitor.width = w;
    monitor.height = h;
    if (programReady) TellMonitor();
    else ShowStandIn();
  }
}
new ResizeObserver(SizeMonitor).observe(stage);
window.addEventListener('resize', SizeMonitor);

// ---- The text screen's lines, and what they ask ------------------------

const lines = $('lines');
const line = $('line');
const palettes = $('palettes');
// 'granularity', 'palette' or null (the view); the text screen starts at the
// first question.
let question = 'granularity';
let screenLines = [];

// The question the program waits at: the last prompt at or above the
// cursor, which an empty answer leaves a row below it; null when none is
// on the screen any more.
function QuestionAsked(rows, cursorRow) {
  for (let row = Math.min(cursorRow, rows.length - 1); row >= 0; --row) {
    if (rows[row].startsWith('Palette')) return { kind: 'palette', asking: rows[row] };
    if (rows[row].startsWith('Granularity')) return { kind: 'granularity', asking: rows[row] };
  }
  return null;
}

function ShowText(text, cursorRow) {
  const rows = text.split('\n');
  let used = rows.length;
  while (used > 0 && rows[used - 1] === '') --used;
  const shown = rows.slice(0, Math.max(used, cursorRow + 1));
  // Lines that stay are left alone, so the log reads out only what is new.
  while (lines.children.length > shown.length) lines.lastChild.remove();
  shown.forEach((row, i) => {
    let child = lines.children[i];
    if (!child) {
      child = document.createElement('div');
      lines.append(child);
    }
    if (child.textContent !== row) child.textContent = row;
  });
  screenLines = shown;
  const asked = QuestionAsked(rows, cursorRow);
  SetQuestion(asked?.kind ?? question ?? 'granularity', asked?.asking ?? '');
}

// The panel as the screen stands, however it came there (an answer, an
// address, a reload): the answer field at the questions, the pad in the view.
function SetQuestion(kind, asking) {
  if (document.body.dataset.mode === 'graphics') kind = null;
  if (kind !== question) {
    question = kind;
    line.value = '';
    lineSent = '';
    line.inputMode = kind === 'palette' ? 'text' : 'numeric';
    $('line-label').textContent = kind === 'palette' ? 'Palette' : 'Granularity';
  }
  palettes.hidden = kind !== 'palette';
  $('answer').hidden = kind === null;
  $('pad').hidden = kind !== null;
  for (const button of $('pad').children) button.disabled = kind !== null;
  if (kind !== null && asking !== '') monitor.setAttribute('aria-label', `The text screen: ${asking.trim()}`);
}

// ---- Keys, text and drags into the program -----------------------------

let programReady = false;
const waitingInput = [];  // what came before the program could take it

// A string in the program's memory for the length of one call.
function WithStrings(strings, call) {
  const encoded = strings.map((s) => new TextEncoder().encode(`${s}\0`));
  const size = encoded.reduce((sum, bytes) => sum + bytes.length, 0);
  const base = Module._fl_web_buffer(size);
  const pointers = [];
  let at = base;
  for (const bytes of encoded) {
    Module.HEAPU8.set(bytes, at);
    pointers.push(at);
    at += bytes.length;
  }
  return call(...pointers);
}

const kOptionTypes = /Mac|iPhone|iPad|iPod/.test(navigator.platform);

function KeyFlags(e) {
  return (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) | (e.metaKey ? 8 : 0) |
    (kOptionTypes ? 16 : 0);
}

// True when the program took the key.
function SendKey(key, code, flags) {
  if (!programReady) {
    waitingInput.push({ key, code, flags });
    return true;
  }
  return WithStrings([key, code], (k, c) => Module._fl_web_key(k, c, flags)) !== 0;
}

function SendText(text) {
  if (text === '') return;
  speaker.unlock();
  if (!programReady) {
    waitingInput.push({ text });
    return;
  }
  WithStrings([text], (t) => Module._fl_web_text(t));
}

// Before the program runs, keys that it would take at its first question
// are kept (and kept from the browser); the rest stay the browser's.
function KeptForTheQuestion(e) {
  if (e.ctrlKey || e.altKey || e.metaKey) return false;
  return [...e.key].length === 1 || ['Enter', 'Backspace', 'Escape'].includes(e.key);
}

function HasSelection() {
  const selection = window.getSelection();
  return selection !== null && !selection.isCollapsed && selection.toString() !== '';
}

document.addEventListener('keydown', (e) => {
  if (e.defaultPrevented || document.body.dataset.state === 'ended') return;
  // A virtual keyboard's key, or one that composes: its text comes as input.
  if (e.isComposing || e.keyCode === 229 || e.key === 'Unidentified' || e.key === 'Process') return;
  // Tab moves the page's focus; a focused button takes Enter and Space.
  if (e.key === 'Tab') return;
  if (e.target instanceof HTMLButtonElement && (e.key === 'Enter' || e.key === ' ')) return;
  // A focused list of sizes takes every key but the break.
  if (e.target instanceof HTMLSelectElement && !(e.ctrlKey && e.key.toLowerCase() === 'c')) return;
  // Ctrl+C copies what is selected; with nothing selected it is the break key.
  if (e.ctrlKey && !e.altKey && !e.metaKey && e.key.toLowerCase() === 'c' && HasSelection()) return;
  if (!programReady && !KeptForTheQuestion(e)) return;
  if (SendKey(e.key, e.code, KeyFlags(e))) {
    e.preventDefault();
    // The line is the program's: what a virtual keyboard typed starts anew.
    if (e.target === line) {
      line.value = '';
      lineSent = '';
    }
  }
});

// A virtual keyboard types into the answer field; the program's line editor
// gets the difference: Backspaces for what went, then what came.
let lineSent = '';
line.addEventListener('input', () => {
  const was = [...lineSent];
  const now = [...line.value];
  let same = 0;
  while (same < was.length && same < now.length && was[same] === now[same]) ++same;
  SendText('\b'.repeat(was.length - same) + now.slice(same).join(''));
  lineSent = line.value;
});
$('answer').addEventListener('submit', (e) => {
  e.preventDefault();
  SendText('\n');
  line.value = '';
  lineSent = '';
});

// A tap on the monitor or the question's lines opens the keyboard: it
// focuses the field inside the tap's own event, as phones require.
function FocusTheLine() {
  speaker.unlock();
  if (question !== null && document.body.dataset.state !== 'ended') line.focus({ preventScroll: true });
}
OnMonitor('click', FocusTheLine);
lines.addEventListener('click', FocusTheLine);

// Dragging across the picture turns it, in the picture's own pixels.
let drag = null;
OnMonitor('pointerdown', (e) => {
  speaker.unlock();
  if (document.body.dataset.mode !== 'graphics' || !programReady || placement === null) return;
  e.preventDefault();
  monitor.setPointerCapture(e.pointerId);
  drag = { id: e.pointerId, x: e.clientX, y: e.clientY };
});
// Where the browser has it, the pointer's raw motion, which comes as the
// finger moves rather than with the next frame: a busy page sees it sooner.
const kMoveEvent = 'onpointerrawupdate' in window ? 'pointerrawupdate' : 'pointermove';
OnMonitor(kMoveEvent, (e) => {
  if (drag === null || e.pointerId !== drag.id) return;
  // CSS pixels to the picture's width in its own pixels (320 across),
  // the same measure both ways: the picture is placement.w device pixels
  // across for source.width of its own.
  const perCss = (window.devicePixelRatio || 1) * source.width / placement.w;
  const dx = (e.clientX - drag.x) * perCss;
  const dy = (e.clientY - drag.y) * perCss;
  drag.x = e.clientX;
  drag.y = e.clientY;
  Module._fl_web_drag(dx, dy);
});
for (const type of ['pointerup', 'pointercancel', 'lostpointercapture']) {
  OnMonitor(type, (e) => {
    if (drag === null || e.pointerId !== drag.id) return;
    drag = null;
    Module._fl_web_drag_end();
  });
}

// ---- The buttons: the view's keys, the palettes, the panel, the sound ---

// The pad: a button for each key of the help, its words and the key small
// beside them.  A turning key's button turns as a drag does, drawn at once.
for (const entry of $('keys').querySelectorAll('[data-key]')) {
  const { key, code, name } = entry.dataset;
  const turn = entry.dataset.turn?.split(',').map(Number);
  const button = document.createElement('button');
  button.type = 'button';
  const does = document.createElement('span');
  does.textContent = entry.firstChild.textContent.trim();
  const face = entry.querySelector('kbd').textContent;
  const keyFace = document.createElement('kbd');
  keyFace.textContent = face;
  button.append(does, keyFace);
  button.setAttribute('aria-label', `${name} (${face})`);
  button.dataset.key = key;
  button.disabled = true;
  button.addEventListener('click', () => {
    speaker.unlock();
    if (turn !== undefined && programReady) Module._fl_web_turn(...turn);
    else SendKey(key, code, 0);
  });
  $('pad').append(button);
}

// On a touch screen the keys' help is behind a button of its own.
const helpButton = $('help-button');
helpButton.addEventListener('click', () => {
  helpButton.setAttribute('aria-expanded', String(document.body.classList.toggle('help')));
});

function ShowPalettes(names) {
  for (const name of names) {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = name;
    // The line so far goes (Escape), the name comes, and Enter ends it.
    button.addEventListener('click', () => {
      SendText(`\x1b${name}\n`);
      line.value = '';
      lineSent = '';
    });
    palettes.append(button);
  }
}

// Told by index.html, before its first paint.
const touch = document.body.classList.contains('touch');
const buttonsButton = $('buttons');
buttonsButton.hidden = touch;
buttonsButton.addEventListener('click', () => {
  const shown = document.body.classList.toggle('panel');
  buttonsButton.setAttribute('aria-pressed', String(shown));
});

// Its name stays "Sound"; aria-pressed says whether it is on.
const soundButton = $('sound');
function ShowSound() {
  soundButton.setAttribute('aria-pressed', speaker.muted ? 'false' : 'true');
}
soundButton.addEventListener('click', (e) => {
  speaker.unlock();
  speaker.setMuted(!speaker.muted);
  ShowSound();
  // Clicked with the pointer: the keys belong to the program again.
  if (e.detail > 0) soundButton.blur();
});

// ---- The large picture: the view drawn at a size chosen, as a download --

const kMaxLargeWidth = 7680;
const kMaxLargeHeight = 4800;
const largeSize = $('large-size');
const largeSave = $('large-save');
const largeStatus = $('large-status');

// This screen's own size, in its device pixels, where it is not offered yet.
(() => {
  const dpr = window.devicePixelRatio || 1;
  const w = Math.round(screen.width * dpr);
  const h = Math.round(screen.height * dpr);
  const value = `${w}x${h}`;
  if (w < 1 || h < 1 || w > kMaxLargeWidth || h > kMaxLargeHeight) return;
  if ([...largeSize.options].some((o) => o.value === value)) return;
  largeSize.append(new Option(`This screen, ${w} x ${h}`, value));
})();

// Drawn at the program's next look at the keys; it comes back through
// OfferPicture.
largeSave.addEventListener('click', (e) => {
  speaker.unlock();
  const [w, h] = largeSize.value.split('x').map(Number);
  if (programReady && document.body.dataset.mode === 'graphics' && Module._fl_web_large_picture(w, h)) {
    largeStatus.textContent = `Drawing the picture at ${w} x ${h}`;
  }
  // Clicked with the pointer: the keys belong to the program again.
  if (e.detail > 0) largeSave.blur();
});
largeSize.addEventListener('change', () => largeSize.blur());

// PNG's CRC of `bytes`.
const kCrcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function Crc32(bytes) {
  let c = 0xFFFFFFFF;
  for (const b of bytes) c = kCrcTable[(c ^ b) & 0xFF] ^ (c >>> 8);
  return (c ^ 0xFFFFFFFF) >>> 0;
}

// `png` with a pHYs chunk after its header: `across` : `down` pixels per
// unit, as the desktop's writer gives pixels that are not square.
async function WithPixelShape(png, across, down) {
  if (across === down) return png;
  const bytes = new Uint8Array(await png.arrayBuffer());
  const chunk = new Uint8Array(21);
  const view = new DataView(chunk.buffer);
  view.setUint32(0, 9);
  chunk.set([0x70, 0x48, 0x59, 0x73], 4);  // "pHYs"
  view.setUint32(8, across);
  view.setUint32(12, down);
  chunk[16] = 0;  // the unit is unknown: only the shape is told
  view.setUint32(17, Crc32(chunk.subarray(4, 17)));
  const afterHeader = 8 + 25;  // the signature, then IHDR
  return new Blob([bytes.subarray(0, afterHeader), chunk, bytes.subarray(afterHeader)], { type: 'image/png' });
}

// The program's colour indexes and colours as a PNG the browser encodes,
// downloaded as `name`.  The pixels are the program's memory: they are
// copied before this returns.
function OfferPicture(name, indexes, width, height, rgb, across = 1, down = 1) {
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext('2d');
  const image = context.createImageData(width, height);
  const colours = new Uint32Array(256);
  const bytes = new Uint8Array(colours.buffer);
  for (let i = 0; i < 256; ++i) bytes.set([rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], 255], 4 * i);
  const out = new Uint32Array(image.data.buffer);
  for (let i = 0; i < indexes.length; ++i) out[i] = colours[indexes[i]];
  context.putImageData(image, 0, 0);
  canvas.toBlob(async (encoded) => {
    if (encoded === null) {
      largeStatus.textContent = `${name} could not be made`;
      console.error(`${name}: the browser could not encode the picture`);
      return;
    }
    const blob = await WithPixelShape(encoded, across, down);
    const url = URL.createObjectURL(blob);
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
    largeStatus.textContent = `${name} saved, ${width} x ${height}`;
  }, 'image/png');
}

// ---- The run: loading, the start, the end ------------------------------

const query = new URLSearchParams(location.search);
speaker.muted = query.get('mute') === '1';
ShowSound();

// --- The sound's choice, remembered across visits (where the browser keeps
// storage for the page); ?mute=1 still starts it off.
const kMuteKey = 'fractal-landscape.muted';
function RememberedMute() {
  try {
    return localStorage.getItem(kMuteKey) === '1';
  } catch {
    return false;
  }
}
soundButton.addEventListener('click', () => {
  try {
    localStorage.setItem(kMuteKey, speaker.muted ? '1' : '0');
  } catch {
    // Not kept: the choice holds for this visit only.
  }
});
if (!query.has('mute')) {
  speaker.muted = RememberedMute();
  ShowSound();
}
// --- end of the sound's choice


// What the program wrote to its standard error: shown with an end of the
// run that is not the ordinary one, which it explains.
const errorLines = [];
let again = () => location.reload();

// What ended the run, in words; the exit code only beside them.
function EndWords(code) {
  const onward = 'Start again for a new run.';
  if (code === 0) return `The program has ended: a negative granularity ends it. ${onward}`;
  if (code === 255) return `The program was stopped by the break key, Ctrl+C (exit code 255). ${onward}`;
  if (code === 106) {
    const prompt = 'Granularity(Negative val quits):';
    const asked = screenLines.findLast((row) => row.startsWith(prompt));
    const answer = asked === undefined ? '' : asked.slice(prompt.length).trim();
    return `The program stopped: the granularity ${answer === '' ? 'answered' : `"${answer}"`} is not ` +
      `a whole number, which ends it (runtime error 106). ${onward}`;
  }
  return `The program stopped on an error (exit code ${code}). ${onward}`;
}

function ShowEnd(text, why) {
  document.body.dataset.state = 'ended';
  $('loading').hidden = true;
  $('end-text').textContent = text;
  $('end-why').textContent = why;
  $('end').hidden = false;
  $('again').focus();
}
$('again').addEventListener('click', () => again());

// A tap is a gesture too: the sound may start with it.
document.addEventListener('pointerdown', () => speaker.unlock());

// Fetches the program's WebAssembly, showing how much has come: the share
// of its length, or, when it comes compressed (its length then is not the
// program's), the kilobytes.  The browser compiles it as it comes.
async function FetchWasm(url) {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`${url}: ${response.status} ${response.statusText}`);
  if (!response.body) return response;
  const encoded = (response.headers.get('Content-Encoding') ?? 'identity') !== 'identity';
  const total = encoded ? 0 : Number(response.headers.get('Content-Length')) || 0;
  if (total === 0) $('loading-bar').removeAttribute('value');
  let got = 0;
  const counted = response.body.pipeThrough(new TransformStream({
    transform(piece, controller) {
      got += piece.length;
      if (total > 0 && got <= total) {
        $('loading-bar').value = got / total;
        $('loading-text').textContent = `Loading the program: ${Math.round(100 * got / total)}%`;
      } else {
        $('loading-text').textContent = `Loading the program: ${Math.round(got / 1024)} kB`;
      }
      controller.enqueue(piece);
    },
  }));
  return new Response(counted, { headers: { 'Content-Type': 'application/wasm' } });
}

function ProgramStarted() {
  programReady = true;
  if (palettes.children.length === 0) {
    ShowPalettes(Module.FS.readdir('/MAPS').filter((name) => /\.MAP$/.test(name))
      .map((name) => name.slice(0, -4)).sort());
  }
  $('loading').hidden = true;
  document.body.dataset.runtime = 'ready';
  TellMonitor();
  if (gpu !== null) TimeGpuFrames();
  // What came while the program loaded, in the order it came.
  for (const input of waitingInput.splice(0)) {
    if (input.text !== undefined) SendText(input.text);
    else SendKey(input.key, input.code, input.flags);
  }
}

// --- Keeping and sharing the view: the address follows it, "Copy link"
// copies it, and an address that names one opens it (the program reads it,
// as --view; view/view_link.h).
const kViewNames = ['seed', 'g', 'palette', 'view', 'cycle', 'shift'];

function QueryItems(search) {
  return search.replace(/^\?/, '').split('&').filter((item) => item !== '');
}

function IsViewItem(item) {
  return kViewNames.includes(item.split('=')[0]);
}

function OpensView(search) {
  return QueryItems(search).some((item) => IsViewItem(item) && item.split('=')[0] !== 'seed');
}

// The address as loaded, less a view it opens (a seed alone is an option of
// every run and stays).
const kPageItems = QueryItems(location.search)
  .filter((item) => !OpensView(location.search) || !IsViewItem(item));

// With a view's names besides the seed, they go to the program as they
// stand, as --view, in place of --seed.
function WithViewFromQuery(args, search) {
  if (!OpensView(search)) return args;
  const items = QueryItems(search).filter(IsViewItem);
  const rest = [];
  for (let i = 0; i < args.length; ++i) {
    if (args[i] === '--seed') ++i; else rest.push(args[i]);
  }
  return ['--view', items.join('&'), ...rest];
}

// The address is written at most every kAddressMs, the last one always:
// a drag changes the view at every picture, more often than browsers let a
// page replace its address.
const kAddressMs = 250;
let addressDue = null;  // the items not written yet
let addressTimer = null;

function ReplaceQuery(items) {
  addressDue = items;
  if (addressTimer === null) WriteAddress();
}

function WriteAddress() {
  clearTimeout(addressTimer);
  addressTimer = null;
  if (addressDue === null) return;
  const query = addressDue.length ? `?${addressDue.join('&')}` : '';
  addressDue = null;
  if (query === location.search) return;
  history.replaceState(history.state, '', `${location.pathname}${query}${location.hash}`);
  addressTimer = setTimeout(WriteAddress, kAddressMs);
}
// Written before the page goes (a reload, a bookmark of the tab), or is
// hidden, which on a phone may be the last it hears.
addEventListener('pagehide', WriteAddress);
document.addEventListener('visibilitychange', () => {
  if (document.hidden) WriteAddress();
});

// The address names the view shown, replacing the history entry rather than
// adding one; the page's other options stay.
function FollowView(link) {
  ReplaceQuery([link, ...kPageItems.filter((item) => !IsViewItem(item))]);
}

let viewInAddress = false;  // a view shown has put itself there

// Back to the address as loaded, less the view it opened.
function ForgetView() {
  ReplaceQuery(kPageItems);
}

// A line under the screen, in the keys' help's place, until a view shows.
function ShowNotice(text) {
  const notice = $('notice');
  notice.textContent = text;
  notice.hidden = false;
}

const copyButton = document.getElementById('copy-link');
copyButton.addEventListener('click', async () => {
  WriteAddress();
  const link = location.href;
  let copied = false;
  try {
    await navigator.clipboard.writeText(link);
    copied = true;
  } catch {
    // No clipboard here (an insecure origin, a refusal): shown to copy by hand.
  }
  $('copy-status').textContent = copied ? 'Link copied.' : '';
  if (!copied) ShowNotice(`Copy this link: ${link}`);
  copyButton.blur();
});
// --- end of keeping and sharing

// --- The page's files: "Save picture", "Save models" and "Record" give the
// browser the files the desktop program writes, named as it names them
// (web_files.cpp, web_platform.cpp); the picture is encoded as the large
// picture is (OfferPicture).

// The browser's download of `blob` as `name`.
function Download(name, blob) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  $('files-status').textContent = `Saved ${name}.`;
}

// "Record" makes a video (the default) or a GIF.  The video is the screen
// at 4:3 with the speaker's sound, encoded by the browser (MediaRecorder,
// WebM): recording-NNN.webm, numbered over the page's runs.  The GIF is the
// program's recording of the graphics screen (web_files.cpp), encoded here.
const kVideoWidth = 640;
const kVideoHeight = 480;
let videoRecording = null;  // { recorder, chunks, name, frame }
let videoRecordings = 0;

function VideoType() {
  for (const type of ['video/webm;codecs=vp9,opus', 'video/webm;codecs=vp8,opus', 'video/webm']) {
    if (window.MediaRecorder?.isTypeSupported(type)) return type;
  }
  return null;
}

function ShowRecording(on) {
  const button = $('record');
  button.setAttribute('aria-pressed', on ? 'true' : 'false');
  button.textContent = on ? 'Stop recording' : 'Record';
  $('record-format').disabled = on;
}

function StartVideoRecording() {
  const type = VideoType();
  const sound = speaker.recordingStream();
  if (type === null || sound === null) {
    $('files-status').textContent = 'This browser cannot record a video here; choose GIF.';
    return;
  }
  // The screen drawn at 4:3 at every animation frame, so that a picture
  // that stands still still fills its time in the video.
  const canvas = document.createElement('canvas');
  canvas.width = kVideoWidth;
  canvas.height = kVideoHeight;
  const context = canvas.getContext('2d', { alpha: false });
  context.imageSmoothingEnabled = false;
  const stream = canvas.captureStream(50);
  for (const track of sound.getAudioTracks()) stream.addTrack(track);
  const recording = {
    recorder: new MediaRecorder(stream, { mimeType: type }),
    chunks: [],
    name: `recording-${String(++videoRecordings).padStart(3, '0')}.webm`,
    frame: 0,
  };
  const draw = () => {
    context.drawImage(ScreenCanvas(), 0, 0, kVideoWidth, kVideoHeight);
    recording.frame = requestAnimationFrame(draw);
  };
  draw();
  recording.recorder.ondataavailable = (e) => {
    if (e.data.size > 0) recording.chunks.push(e.data);
  };
  recording.recorder.onstop = () => {
    cancelAnimationFrame(recording.frame);
    Download(recording.name, new Blob(recording.chunks, { type: 'video/webm' }));
  };
  recording.recorder.start(1000);
  videoRecording = recording;
  ShowRecording(true);
  $('files-status').textContent = `Recording ${recording.name}.`;
}

function StopVideoRecording() {
  videoRecording.recorder.stop();
  videoRecording = null;
  ShowRecording(false);
}

// The GIF encoder (gifenc, pinned in src/platform/web/npm), loaded when a
// GIF recording first starts.
let gifModule = null;
let recording = null;

const FilesFromThePage = {
  // A file the program wrote in its own file system; emptied once given,
  // so the page keeps only its name, which the next file's number skips.
  offer: (path) => {
    const bytes = Module.FS.readFile(path);
    const name = path.slice(path.lastIndexOf('/') + 1);
    Download(name, new Blob([bytes], { type: name.endsWith('.glb') ? 'model/gltf-binary' : 'model/stl' }));
    Module.FS.truncate(path, 0);
  },
  recordBegin: () => {
    recording = gifModule.GIFEncoder();
  },
  // The first frame's colours are the file's global table; a frame with
  // colours of its own carries them.  Disposal 1: the frame stays.
  recordFrame: (pixels, rgb, delayCs) => {
    const options = { delay: delayCs * 10, repeat: 0, dispose: 1 };
    if (rgb !== null) {
      options.palette = [];
      for (let i = 0; i < 256; ++i) options.palette.push([rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]]);
    }
    recording.writeFrame(pixels, 320, 200, options);
  },
  recordEnd: (name) => {
    recording.finish();
    Download(name, new Blob([recording.bytes()], { type: 'image/gif' }));
    recording = null;
    ShowRecording(false);
  },
};

function ShowFileButtons(mode) {
  $('save-picture').disabled = mode !== 'graphics';
  $('save-models').disabled = mode !== 'graphics';
}

$('save-picture').addEventListener('click', (e) => {
  if (programReady) Module._fl_web_save_picture();
  if (e.detail > 0) e.currentTarget.blur();  // the keys stay the program's
});
$('save-models').addEventListener('click', (e) => {
  if (programReady) Module._fl_web_save_models();
  if (e.detail > 0) e.currentTarget.blur();
});
$('record').addEventListener('click', async (e) => {
  const button = e.currentTarget;
  if (e.detail > 0) button.blur();
  if (videoRecording !== null) {
    StopVideoRecording();
    return;
  }
  if (!programReady) return;
  if (recording !== null) {
    Module._fl_web_record(0);
    return;
  }
  if ($('record-format').value === 'webm') {
    StartVideoRecording();
    return;
  }
  try {
    gifModule ??= await import('./gifenc.esm.js');
  } catch {
    $('files-status').textContent = 'The GIF encoder could not be loaded.';
    return;
  }
  if (!programReady || recording !== null) return;
  ShowRecording(true);
  Module._fl_web_record(1);
});
// --- end of the page's files

// ?bench loads the program without running it, for tests/web/bench.mjs to
// time its calls.
const benchOnly = query.has('bench');

var Module = {
  arguments: WithViewFromQuery(ArgumentsFromQuery(query), location.search),
  noInitialRun: benchOnly,
  instantiateWasm: (imports, receive) => {
    (async () => {
      const response = await (programWasm ?? FetchWasm('fractal-landscape.wasm'));
      const { instance, module } = await WebAssembly.instantiateStreaming(response, imports);
      receive(instance, module);
    })().catch((error) => Module.onAbort(String(error)));
    return {};
  },
  onRuntimeInitialized: () => {
    if (benchOnly) document.body.dataset.runtime = 'ready';
  },
  print: (text) => console.log(text),
  printErr: (text) => {
    console.warn(text);
    errorLines.push(text);
  },
  onAbort: (what) => {
    speaker.silence();
    programReady = false;
    largeSave.disabled = true;
    ShowEnd(`The program stopped: ${what}`, '');
  },
  flPage: {
    // The run has ended; `next` starts the next one in this page, as a new
    // page would begin it.
    ended: (code, next) => {
      speaker.silence();
      programReady = false;
      largeSave.disabled = true;
      const why = code === 0 ? '' : errorLines.slice(-3).join('\n');
      again = () => {
        again = () => location.reload();  // nothing waits after an abort
        errorLines.length = 0;
        $('end').hidden = true;
        document.body.dataset.state = 'running';
        // The keys belong to the program again.
        $('again').blur();
        // The new run asks the questions: the address names no view until it shows one.
        ForgetView();
        next();
      };
      ShowEnd(EndWords(code), why);
    },
    present: Present,
    show: Show,
    screen: GiveScreen,
    colours: GiveColours,
    plan: GivePlan,
    draw: Draw,
    offerPicture: OfferPicture,
    speaker: speaker,
    clockMs: PageClockMs,
    whenShown: (wake) => whenShown.push(wake),
    text: ShowText,
    mode: (mode) => {
      // The first call comes from the program's screen, which now takes keys.
      if (!programReady && !benchOnly) ProgramStarted();
      document.body.dataset.mode = mode;
      ShowFileButtons(mode);
      largeSave.disabled = mode !== 'graphics';
      if (mode === 'graphics') {
        SetQuestion(null, '');
        $('notice').hidden = true;  // what it told is over
        if (document.activeElement === line) line.blur();  // the phone's keyboard goes
      } else {
        SetQuestion(question ?? 'granularity', '');
      }
    },
    // The program words all three.
    view: (title, line, link) => {
      // Told again as the view changes: text set anew would drop a selection of it.
      if (document.title !== title) document.title = title;
      if ($('view').textContent !== line) $('view').textContent = line;
      const label = `The landscape: ${line}`;
      // Only when it changes: a turn leaves it as it was.
      if (line !== '' && monitor.getAttribute('aria-label') !== label) {
        monitor.setAttribute('aria-label', label);
      }
      // At the questions the address names no view: a reload asks them.
      if (link !== '') {
        FollowView(link);
        viewInAddress = true;
      } else if (viewInAddress && document.body.dataset.mode !== 'graphics') {
        ForgetView();
        viewInAddress = false;
      }
    },
    // A view in the address that could not be opened: it leaves the address.
    notice: (text) => {
      ShowNotice(text);
      ForgetView();
    },
    files: FilesFromThePage,
  },
};

// The program's two files, asked for at once: the .wasm compiles as it comes
// while the script that starts it loads.  Asked for once the page has shown
// the first question, which needs neither.
let programWasm = null;
function LoadProgram() {
  if (programWasm !== null) return;
  programWasm = FetchWasm('fractal-landscape.wasm');
  programWasm.catch(() => {});  // told where it is awaited
  const program = document.createElement('script');
  program.src = 'fractal-landscape.js';
  program.addEventListener('error', () => Module.onAbort('fractal-landscape.js could not be loaded'));
  document.body.append(program);
}

// A bad seed in the address is told in the page's words, and the page
// starts again without it.
const seedProblem = query.has('seed') ? SeedProblem(query.get('seed')) : null;
if (seedProblem !== null) {
  lines.replaceChildren();  // index.html's first question: none is asked
  ShowEnd(`The address cannot be used: ${seedProblem}.`,
    'Start again to run with a new landscape each time, or give ?seed= a whole number from 0 to ' +
    `${kMaxSeed}.`);
  again = () => {
    const fixed = new URL(location.href);
    fixed.searchParams.delete('seed');
    location.replace(fixed.href);
  };
} else {
  document.body.dataset.state = 'running';
  ShowFirstFrame();
  // Once the first frame is on the screen (a hidden page paints none).
  if (document.hidden) LoadProgram();
  else requestAnimationFrame(() => setTimeout(LoadProgram, 0));
  setTimeout(LoadProgram, 250);
}

// ---- Offline: the service worker keeps the site --------------------------

// Registered once the program runs, so that keeping the files (which the
// browser has then, and only checks) does not compete with their download;
// a page without a service worker (file://, an old browser, a private
// window that refuses it) works as before, with the network.
if ('serviceWorker' in navigator) {
  const keepSite = () => navigator.serviceWorker.register('sw.js').catch(() => {});
  const started = () => document.body.dataset.runtime === 'ready';
  if (started()) {
    keepSite();
  } else {
    new MutationObserver((changes, observer) => {
      if (!started()) return;
      observer.disconnect();
      keepSite();
    }).observe(document.body, { attributes: true, attributeFilter: ['data-runtime'] });
  }
}
