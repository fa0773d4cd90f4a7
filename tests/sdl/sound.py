#!/usr/bin/env python3
"""Checks the sound that SDL's disk audio driver recorded (32-bit float, mono)
against the tone log of the same run.

  sound.py AUDIO RATE TONELOG

The first two notes must sound at the timer's pitch, 1193182 / divisor Hz
with divisor = 1193182 / f, measured by zero crossings; the recording must
end in silence and never clip.

The notes are found in the recording itself, not placed by the log's
milliseconds: the audio thread's pace is the machine's, and on a busy
machine the recording and the program's clock drift apart by tens of
milliseconds.  The wave's edges are taken with hysteresis (a tenth of the
peak either side of zero, so the fading tails make none), and a note is the
longest run of half periods within 2 % of its own, each neighbouring note of
the scale being 6 % or more away; its pitch is measured over the run's
rising crossings, two periods in from either end.
"""
import array
import sys

TIMER_HZ = 1193182
TOLERANCE = 0.001   # of the measured pitch
BAND = 0.02         # of a half period, to tell one note from the next
MIN_PERIODS = 20    # for a measurement within TOLERANCE


def timer_pitch(f):
    return TIMER_HZ / (TIMER_HZ // f)


def edges(x, threshold):
    """(time, rising) of each zero crossing that the wave then carries past
    +-threshold, the time interpolated between the samples around zero."""
    out = []
    state = 0
    for i, v in enumerate(x):
        if v > threshold and state != 1 or v < -threshold and state != -1:
            rising = v > 0
            j = i
            while j > 0 and (x[j - 1] > 0) == rising:
                j -= 1
            if j > 0:
                a, b = x[j - 1], x[j]
                out.append((j - 1 + a / (a - b), rising))
            state = 1 if rising else -1
    return out


def runs(found, half):
    """Runs (first, last) of edge indices whose half periods lie within BAND
    of `half`, longest first."""
    out = []
    start = None
    for k in range(1, len(found)):
        ok = abs((found[k][0] - found[k - 1][0]) / half - 1) <= BAND
        if ok and start is None:
            start = k - 1
        if not ok and start is not None:
            out.append((start, k - 1))
            start = None
    if start is not None:
        out.append((start, len(found) - 1))
    return sorted(out, key=lambda r: r[0] - r[1])


def measure(found, first, last, rate):
    rising = [t for t, up in found[first:last + 1] if up][2:-2]
    if len(rising) < MIN_PERIODS + 1:
        return None, len(rising)
    return (len(rising) - 1) * rate / (rising[-1] - rising[0]), len(rising) - 1


def main():
    path, rate, log = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    x = array.array("f")
    with open(path, "rb") as f:
        x.frombytes(f.read())
    if sys.byteorder != "little":
        x.byteswap()
    if len(x) < rate:
        sys.exit("only %d samples recorded" % len(x))

    # The notes the program asked for, a repeat of the same pitch being no
    # new note.
    notes = []
    with open(log) as f:
        for line in f:
            parts = line.split()
            if len(parts) == 3 and parts[1] == "tone":
                t, hz = int(parts[0]), int(parts[2])
                if not notes or notes[-1][1] != hz:
                    notes.append((t, hz))
    if len(notes) < 3:
        sys.exit("fewer than 3 notes in the tone log")

    peak = max(abs(v) for v in x)
    if not peak < 1.0:
        sys.exit("the sound clips (peak %f)" % peak)
    found = edges(x, 0.1 * peak)

    # Note by note, each after the one before it in the recording.
    after = 0.0
    for t, hz in notes[:2]:
        want = timer_pitch(hz)
        candidates = [r for r in runs(found, rate / (2 * want)) if found[r[0]][0] >= after]
        if not candidates:
            sys.exit("the note of %d Hz at %d ms is nowhere in the recording after sample %d" %
                     (hz, t, after))
        # The first long enough run after the note before.
        long_runs = [r for r in candidates if measure(found, r[0], r[1], rate)[0] is not None]
        if not long_runs:
            sys.exit("the note of %d Hz at %d ms lasts fewer than %d periods" % (hz, t, MIN_PERIODS))
        first, last = min(long_runs, key=lambda r: found[r[0]][0])
        got, periods = measure(found, first, last, rate)
        if abs(got / want - 1) > TOLERANCE:
            sys.exit("the note of %d Hz at %d ms sounds at %.3f Hz, not %.3f Hz" % (hz, t, got, want))
        print("%d Hz at %d ms: %.3f Hz over %d periods from sample %.0f" %
              (hz, t, got, periods, found[first][0]))
        after = found[last][0]

    # The device closes when the view ends, once the speaker has faded out.
    tail = x[-rate // 100:]
    if max(abs(v) for v in tail) > 1e-4:
        sys.exit("the speaker was still sounding at the end")


if __name__ == "__main__":
    main()
