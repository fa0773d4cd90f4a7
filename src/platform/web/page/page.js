// The page around the program: the canvas, the speaker, the mute control,
// the address's options, the end of a run and the start of the next.  Loaded before the
// program's own fractal-landscape.js, which finds all of it in Module.
'use strict';

// The options that the address may set, as the command line would.
function ArgumentsFromQuery(search) {
  const query = new URLSearchParams(search);
  const args = [];
  if (query.has('seed')) args.push('--seed', query.get('seed'));
  if (query.get('live') === '1') args.push('--live');
  if (query.get('mute') === '1') args.push('--mute');
  return args;
}

// The PC speaker: one square-wave oscillator that keeps running once
// started, its pitch changed in place (the wave goes on in phase, so a new
// note takes over without a click) and its level gated with short ramps.
class Speaker {
  constructor() {
    this.context = null;
    this.oscillator = null;
    this.gate = null;
    this.master = null;
    this.hz = 0;  // what the program asks for; 0 is silence
    this.muted = false;
  }

  static get kVolume() { return 0.12; }
  static get kRampSeconds() { return 0.002; }

  // Browsers start sound only inside a user gesture: the first key press.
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
    if (this.context.state === 'suspended') this.context.resume();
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

  ramp(param, target) {
    const now = this.context.currentTime;
    param.cancelScheduledValues(now);
    param.setTargetAtTime(target, now, Speaker.kRampSeconds);
  }
}

const canvas = document.getElementById('screen');
const canvasContext = canvas.getContext('2d', { alpha: false });
let imageData = null;
const speaker = new Speaker();

// The whole screen, or only `rect` of it (a cursor's blink).
function Present(rgba, width, height, rect) {
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
    imageData = null;
  }
  if (imageData === null || rect === undefined) {
    if (imageData === null) imageData = canvasContext.createImageData(width, height);
    imageData.data.set(rgba);
    canvasContext.putImageData(imageData, 0, 0);
    return;
  }
  for (let y = rect.y; y < rect.y + rect.h; ++y) {
    const start = (y * width + rect.x) * 4;
    imageData.data.set(rgba.subarray(start, start + rect.w * 4), start);
  }
  canvasContext.putImageData(imageData, 0, 0, rect.x, rect.y, rect.w, rect.h);
}

// What the program wrote to its standard error (a bad ?seed=, say): shown
// with an end of the run that is not the ordinary one, which it explains.
const errorLines = [];

function ShowEnd(text, ordinary) {
  document.body.dataset.state = 'ended';
  document.getElementById('end-text').textContent = text;
  document.getElementById('end-why').textContent = ordinary ? '' : errorLines.slice(-3).join('\n');
  document.getElementById('end').hidden = false;
  document.getElementById('again').focus();
}

const muteButton = document.getElementById('mute');
function ShowMute() {
  muteButton.textContent = speaker.muted ? 'Sound off' : 'Sound on';
  muteButton.setAttribute('aria-pressed', speaker.muted ? 'true' : 'false');
}
muteButton.addEventListener('click', () => {
  speaker.setMuted(!speaker.muted);
  ShowMute();
  // The keys belong to the program again.
  muteButton.blur();
});
// --- The mute choice, remembered across visits (where the browser keeps
// storage for the page).
const kMuteKey = 'fractal-landscape.muted';
function RememberedMute() {
  try {
    return localStorage.getItem(kMuteKey) === '1';
  } catch {
    return false;
  }
}
muteButton.addEventListener('click', () => {
  try {
    localStorage.setItem(kMuteKey, speaker.muted ? '1' : '0');
  } catch {
    // Not kept: the choice holds for this visit only.
  }
});
speaker.setMuted(RememberedMute());
// --- end of the mute choice
ShowMute();
// Set while an ended run waits for the next: "Start again" begins it in the
// same page.  After an abort nothing waits, and the page loads anew.
let startAgain = null;
document.getElementById('again').addEventListener('click', (event) => {
  if (startAgain === null) {
    location.reload();
    return;
  }
  const start = startAgain;
  startAgain = null;
  errorLines.length = 0;
  document.getElementById('end').hidden = true;
  document.body.dataset.state = 'running';
  // The keys belong to the program again.
  event.currentTarget.blur();
  // The new run asks the questions: the address names no view until it shows one.
  ForgetView();
  start();
});
// A click is a gesture too: the sound may start with it.
document.addEventListener('pointerdown', () => speaker.unlock());

// --- Keeping and sharing the view: the address follows it, "Copy link"
// copies it, and an address that names one opens it (the program reads it,
// as --view; platform/view_link.h).
const kViewNames = ['seed', 'g', 'palette', 'view', 'cycle'];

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

function ReplaceQuery(items) {
  const query = items.length ? `?${items.join('&')}` : '';
  if (query === location.search) return;
  history.replaceState(history.state, '', `${location.pathname}${query}${location.hash}`);
}

// The address names the view shown, replacing the history entry rather than
// adding one; the page's other options stay.
function FollowView(link) {
  ReplaceQuery([link, ...kPageItems.filter((item) => !IsViewItem(item))]);
}

// Back to the address as loaded, less the view it opened.
function ForgetView() {
  ReplaceQuery(kPageItems);
}

// A line beside the screen (a view in the address that could not be opened);
// that view leaves the address.
function ShowNotice(text) {
  const notice = document.getElementById('notice');
  notice.textContent = text;
  notice.hidden = false;
  ForgetView();
}

const copyButton = document.getElementById('copy-link');
copyButton.addEventListener('click', async () => {
  const link = location.href;
  let copied = false;
  try {
    await navigator.clipboard.writeText(link);
    copied = true;
  } catch {
    // No clipboard here (an insecure origin, a refusal): shown to copy by hand.
  }
  const status = document.getElementById('copy-status');
  status.textContent = copied ? 'Link copied.' : `Copy this link: ${link}`;
  copyButton.blur();
});
// --- end of keeping and sharing

// ?bench loads the program without running it, for tests/web/bench.mjs to
// time its calls.
const benchOnly = new URLSearchParams(location.search).has('bench');

var Module = {
  arguments: WithViewFromQuery(ArgumentsFromQuery(location.search), location.search),
  noInitialRun: benchOnly,
  onRuntimeInitialized: () => { document.body.dataset.runtime = 'ready'; },
  print: (text) => console.log(text),
  printErr: (text) => {
    console.warn(text);
    errorLines.push(text);
  },
  onAbort: (what) => {
    speaker.silence();
    ShowEnd(`The program stopped: ${what}`, false);
  },
  flPage: {
    ended: (code, next) => {
      speaker.silence();
      startAgain = next;
      ShowEnd(code === 0 ? 'The program has ended.'
        : code === 255 ? 'The program was stopped by the break key (exit code 255).'
        : `The program has ended with exit code ${code}.`, code === 0);
    },
    present: Present,
    speaker: speaker,
    mode: (mode) => { document.body.dataset.mode = mode; },
    // The program words all three.
    view: (title, line, link) => {
      document.title = title;
      document.getElementById('view').textContent = line;
      if (link !== '') FollowView(link);
    },
    notice: ShowNotice,
  },
};
document.body.dataset.state = 'running';
