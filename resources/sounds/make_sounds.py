#!/usr/bin/env python3
"""Writes the seven short sounds of Grainbox as 16-bit mono PCM WAV files beside this script.

Everything is synthesised here: a soft tick for drawing, four related swishes of filtered
noise for the erasers (one pitch each), a bubbly blip for a new spout and a short chime for
an imported picture. Every sound starts and ends at zero through a smooth fade, so it never
clicks, and is scaled to a fixed peak well below full scale. The noise comes from a seeded
generator, so running the script again writes the same files. The files are read back and
checked at the end.

Run: python3 resources/sounds/make_sounds.py
"""

import math
import os
import random
import struct
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
RATE = 22050


def seconds(n):
    return int(round(n * RATE))


def fade(samples, attack, release):
    """Raised-cosine fade-in and fade-out (in seconds), so the ends are exactly zero."""
    out = list(samples)
    n = len(out)
    a = max(1, seconds(attack))
    r = max(1, seconds(release))
    for i in range(min(a, n)):
        out[i] *= 0.5 - 0.5 * math.cos(math.pi * i / a)
    for i in range(min(r, n)):
        out[n - 1 - i] *= 0.5 - 0.5 * math.cos(math.pi * i / r)
    return out


def normalise(samples, peak):
    top = max(abs(s) for s in samples)
    return [s * peak / top for s in samples]


def bandpassed_noise(duration, f_start, f_end, q, seed, stages=1):
    """White noise through resonant band-passes (two-pole sections, one after the other) whose
    centre glides from f_start to f_end. More stages give a narrower, more clearly pitched band."""
    rng = random.Random(seed)
    n = seconds(duration)
    out = [rng.uniform(-1, 1) for _ in range(n)]
    for _ in range(stages):
        x1 = x2 = y1 = y2 = 0.0
        for i in range(n):
            t = i / max(1, n - 1)
            f = f_start * (f_end / f_start) ** t
            w0 = 2 * math.pi * f / RATE
            alpha = math.sin(w0) / (2 * q)
            a0 = 1 + alpha
            b0, b2 = alpha / a0, -alpha / a0
            a1, a2 = -2 * math.cos(w0) / a0, (1 - alpha) / a0
            x = out[i]
            y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2
            x2, x1 = x1, x
            y2, y1 = y1, y
            out[i] = y
    return out


def tick():
    """A soft, short tick: two damped partials and a breath of noise."""
    n = seconds(0.06)
    noise = bandpassed_noise(0.06, 3000, 2500, 1.5, seed=1)
    out = []
    for i in range(n):
        t = i / RATE
        env = math.exp(-t / 0.011)
        s = 0.7 * math.sin(2 * math.pi * 1250 * t) + 0.3 * math.sin(2 * math.pi * 2630 * t)
        out.append(env * (s + 0.6 * noise[i]))
    return normalise(fade(out, 0.0015, 0.02), 0.30)


def swish(centre, seed):
    """A swish: noise in a band that falls by a fifth, swelling and dying away."""
    duration = 0.2
    noise = bandpassed_noise(duration, centre * 1.25, centre / 1.2, 2.0, seed, stages=2)
    n = len(noise)
    out = []
    for i in range(n):
        t = i / (n - 1)
        # A swell that peaks a third of the way in.
        env = (math.sin(math.pi * min(1.0, t / 0.35) / 2) ** 2) * (1 - t) ** 1.5
        out.append(noise[i] * env)
    return normalise(fade(out, 0.004, 0.03), 0.35)


def blip():
    """A bubble: a sine gliding quickly upwards, then a smaller, higher second bubble."""
    n = seconds(0.17)
    out = [0.0] * n
    for start, f0, f1, length, gain in ((0.0, 320, 950, 0.09, 1.0), (0.07, 520, 1500, 0.08, 0.55)):
        phase = 0.0
        first = seconds(start)
        for i in range(seconds(length)):
            t = i / seconds(length)
            f = f0 * (f1 / f0) ** t
            phase += 2 * math.pi * f / RATE
            env = math.sin(math.pi * t) ** 1.5
            if first + i < n:
                out[first + i] += gain * env * math.sin(phase)
    return normalise(fade(out, 0.002, 0.02), 0.45)


def chime():
    """A two-note chime (a rising fifth) with a soft bell overtone on each note."""
    n = seconds(0.38)
    out = [0.0] * n
    for start, f, gain in ((0.0, 1318.5, 1.0), (0.08, 1975.5, 0.8)):
        first = seconds(start)
        for i in range(n - first):
            t = i / RATE
            env = math.exp(-t / 0.1) * (1 - math.exp(-t / 0.002))
            s = math.sin(2 * math.pi * f * t) + 0.25 * math.sin(2 * math.pi * f * 2.76 * t) * \
                math.exp(-t / 0.04)
            out[first + i] += gain * env * s
    return normalise(fade(out, 0.002, 0.06), 0.45)


SOUNDS = {
    "xwavdraw": tick,
    "xwaverasea": lambda: swish(2400, seed=11),  # erase everything
    "xwaveraseb": lambda: swish(1000, seed=12),  # hand-drawn barriers: the lowest
    "xwaverasep": lambda: swish(3600, seed=13),  # particles: the highest
    "xwaverasei": lambda: swish(1600, seed=14),  # imported pictures
    "xwavspout": blip,
    "xwavimage": chime,
}


def write_wav(path, samples):
    frames = b"".join(struct.pack("<h", int(round(max(-1.0, min(1.0, s)) * 32767)))
                      for s in samples)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


def check_wav(path):
    """Reads a written file back: PCM 16-bit mono, 0.05 to 0.4 s, no clipping, silent ends."""
    with wave.open(path, "rb") as w:
        if (w.getnchannels(), w.getsampwidth(), w.getframerate()) != (1, 2, RATE):
            raise SystemExit("%s: unexpected format" % path)
        count = w.getnframes()
        data = w.readframes(count)
    duration = count / RATE
    if not 0.05 <= duration <= 0.4:
        raise SystemExit("%s: %.3f s is outside 0.05 to 0.4 s" % (path, duration))
    values = struct.unpack("<%dh" % count, data)
    peak = max(abs(v) for v in values)
    if peak >= 32000:
        raise SystemExit("%s: peak %d is at full scale" % (path, peak))
    if abs(values[0]) > 64 or abs(values[-1]) > 64:
        raise SystemExit("%s: does not start and end at silence" % path)
    return duration, peak


def main():
    for name, make in SOUNDS.items():
        path = os.path.join(HERE, name + ".wav")
        write_wav(path, make())
        duration, peak = check_wav(path)
        print("%-12s %.3f s  peak %.1f dBFS" % (name, duration, 20 * math.log10(peak / 32768)))


if __name__ == "__main__":
    main()
