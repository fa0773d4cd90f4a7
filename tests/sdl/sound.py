#!/usr/bin/env python3
"""Checks the sound that SDL's disk audio driver recorded (32-bit float, mono)
against the tone log of the same run.

  sound.py AUDIO RATE TONELOG

The first two notes must sound at the timer's pitch, 1193182 / divisor Hz
with divisor = 1193182 / f, measured by rising zero crossings; the recording
must end in silence and never clip.
"""
import array
import sys

TIMER_HZ = 1193182


def timer_pitch(f):
    return TIMER_HZ / (TIMER_HZ // f)


def frequency(x, begin, end, rate):
    first = last = None
    n = 0
    for i in range(max(begin, 1), end):
        if x[i - 1] < 0.0 <= x[i]:
            t = i - 1 + (-x[i - 1]) / (x[i] - x[i - 1])
            if first is None:
                first = t
            last = t
            n += 1
    if n < 3:
        sys.exit("fewer than 3 periods between samples %d and %d" % (begin, end))
    return (n - 1) * rate / (last - first)


def main():
    path, rate, log = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    x = array.array("f")
    with open(path, "rb") as f:
        x.frombytes(f.read())
    if sys.byteorder != "little":
        x.byteswap()
    if len(x) < rate:
        sys.exit("only %d samples recorded" % len(x))

    tones = []
    with open(log) as f:
        for line in f:
            parts = line.split()
            if len(parts) == 3 and parts[1] == "tone":
                tones.append((int(parts[0]), int(parts[2])))
    if len(tones) < 3:
        sys.exit("fewer than 3 notes in the tone log")

    peak = max(abs(v) for v in x)
    if not peak < 1.0:
        sys.exit("the sound clips (peak %f)" % peak)
    onset = next(i for i, v in enumerate(x) if abs(v) > 1e-3)
    ms = rate // 1000
    for (t, f), (t_next, _) in zip(tones[:2], tones[1:3]):
        start = onset + (t - tones[0][0]) * ms
        length = t_next - t
        got = frequency(x, start + 15 * ms, start + (length - 15) * ms, rate)
        want = timer_pitch(f)
        if abs(got / want - 1) > 0.001:
            sys.exit("the note of %d Hz at %d ms sounds at %.3f Hz, not %.3f Hz" % (f, t, got, want))
        print("%d Hz at %d ms: %.3f Hz" % (f, t, got))

    # The device closes when the view ends, once the speaker has faded out.
    tail = x[-rate // 100:]
    if max(abs(v) for v in tail) > 1e-4:
        sys.exit("the speaker was still sounding at the end")


if __name__ == "__main__":
    main()
