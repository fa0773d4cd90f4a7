#!/usr/bin/env python3
"""The speaker test's checker (sound.py) on recordings made up here: it finds
the notes where they sound, however late the audio ran against the log,
and still refuses a pitch 0.3 % off, a missing note, a clipped or an
unfinished sound.

  sound_check.py SOUND_PY
"""
import array
import os
import subprocess
import sys
import tempfile

RATE = 48000
TIMER_HZ = 1193182
LOG = "0 silence\n500 tone 440\n620 tone 412\n740 tone 367\n860 silence\n"


def pitch(f):
    return TIMER_HZ / (TIMER_HZ // f)


def recording(notes, lead=0.5, peak=0.5, tail=0.5):
    """notes: (seconds, Hz) sounded one after the other."""
    x = array.array("f", [0.0] * int(lead * RATE))
    phase = 0.0
    for seconds, hz in notes:
        for _ in range(int(seconds * RATE)):
            phase = (phase + hz / RATE) % 1.0
            x.append(peak if phase < 0.5 else -peak)
    x.extend([0.0] * int(tail * RATE))
    return x


def run(checker, x, log=LOG):
    with tempfile.TemporaryDirectory() as d:
        audio, tones = os.path.join(d, "a.raw"), os.path.join(d, "t.log")
        if sys.byteorder != "little":
            x.byteswap()
        with open(audio, "wb") as f:
            f.write(x.tobytes())
        with open(tones, "w") as f:
            f.write(log)
        return subprocess.run([sys.executable, checker, audio, str(RATE), tones],
                              capture_output=True, text=True).returncode == 0


def main():
    checker = sys.argv[1]
    a, b, c = pitch(440), pitch(412), pitch(367)
    cases = [
        ("as the log says", [(0.12, a), (0.12, b), (0.12, c)], True),
        # The audio ran late: the first note lost 40 ms, the others are long.
        ("the first note cut short", [(0.08, a), (0.12, b), (0.12, c)], True),
        ("the audio behind by 30 ms", [(0.15, a), (0.15, b), (0.09, c)], True),
        ("a note 0.3 % off", [(0.12, a), (0.12, b * 1.003), (0.12, c)], False),
        ("a note missing", [(0.12, a), (0.12, c)], False),
        ("the first note too short to measure", [(0.03, a), (0.12, b), (0.12, c)], False),
    ]
    failed = 0
    for what, notes, ok in cases:
        if run(checker, recording(notes)) != ok:
            print("FAIL: %s: the checker %s" % (what, "refused it" if ok else "let it pass"))
            failed += 1
    if run(checker, recording([(0.12, a), (0.12, b), (0.12, c)], peak=1.0)):
        print("FAIL: a clipped sound passed")
        failed += 1
    if run(checker, recording([(0.12, a), (0.12, b), (0.12, c)], tail=0.0)):
        print("FAIL: a sound still going at the end passed")
        failed += 1
    if failed:
        sys.exit(1)
    print("PASS")


if __name__ == "__main__":
    main()
