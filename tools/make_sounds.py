#!/usr/bin/env python3
"""Synthesises the game's sounds into content/sounds/<name>.ogg (mono, 44.1 kHz, Ogg Vorbis by oggenc).

Every sound is made here from sines and seeded noise, so the files are reproducible: the same script
and the same oggenc write the same bytes (tools/make_content.py --check compares them). The loops
(engine, skid, birds, water) hold a whole number of cycles of every partial they contain and their
noise is filtered around the loop, so they repeat without a click at the seam; the engine's pitch
is then set by the player's rpm through the sound source's playback speed, which moves smoothly.

  engine        the running engine at idle (a 4-stroke's firing pulses with a rumble), looped
  engine_start  the starter's whine and the engine catching
  skid          a tyre's squeal, looped
  gear1, gear2  a gear change: the lever's clunk
  crash1, crash2  a hard knock into something
  explosion     a blast with a long rumble
  hiss          steam off a hot engine in water
  splash        a body or a wheel hitting water
  rock          a rock cracking and tumbling
  wood          a trunk cracking and falling
  birds         forest birdsong, looped
  water         a running stream, looped
  turret_shot   a turret's shot: a sharp crack with a short tail, eight a second while it fires
  cannon_blast  the roof cannon firing: a heavy boom, the muzzle's crack and a rolling echo
  missile_launch  a missile leaving its rack: the motor's ignition pop and a whoosh that falls away
  blast_warning   the scripted blast's warning: two quick rising beeps and a fizzing fuse
  blast         the scripted blast itself: a close, dry bang with debris raining down
"""
import math
import os
import random
import struct
import subprocess
import sys
import tempfile
import wave

import content_json

RATE = 44100


def silence(seconds):
    return [0.0] * int(seconds * RATE)


def partials(seconds, parts):
    """Sum of sines (frequency Hz, amplitude, phase) over `seconds`; each frequency should fit the
    length a whole number of times when the result is looped."""
    n = int(seconds * RATE)
    out = [0.0] * n
    for f, a, ph in parts:
        w = 2 * math.pi * f / RATE
        # A rotating phasor: one multiply per sample instead of a sin.
        c, s = math.cos(w), math.sin(w)
        re, im = math.cos(ph) * a, math.sin(ph) * a
        for i in range(n):
            out[i] += im
            re, im = re * c - im * s, re * s + im * c
    return out


def periodic_noise(seconds, lo, hi, rng, tilt=0.0):
    """Looping noise between lo and hi Hz: white noise filtered around the loop (the filters run over it
    twice and keep the second pass, so their state at the end leads into the start), with `tilt` more
    one-pole low-passes at lo darkening it."""
    x = noise(seconds, rng)
    x = circular(x, lambda v: lowpass(v, hi))
    for _ in range(int(round(tilt))):
        x = circular(x, lambda v: lowpass(v, lo * 2))
    x = circular(x, lambda v: highpass(v, lo))
    return normalise(x, 1.0)


def circular(x, f):
    return f(x + x)[len(x):]


def noise(seconds, rng):
    return [rng.uniform(-1, 1) for _ in range(int(seconds * RATE))]


def lowpass(x, cutoff):
    a = 1 - math.exp(-2 * math.pi * cutoff / RATE)
    y, out = 0.0, []
    for v in x:
        y += a * (v - y)
        out.append(y)
    return out


def highpass(x, cutoff):
    lo = lowpass(x, cutoff)
    return [a - b for a, b in zip(x, lo)]


def bandpass(x, centre, q):
    """A two-pole resonator (constant peak gain)."""
    w = 2 * math.pi * centre / RATE
    alpha = math.sin(w) / (2 * q)
    b0, b2 = alpha, -alpha
    a0, a1, a2 = 1 + alpha, -2 * math.cos(w), 1 - alpha
    x1 = x2 = y1 = y2 = 0.0
    out = []
    for v in x:
        y = (b0 * v + b2 * x2 - a1 * y1 - a2 * y2) / a0
        x2, x1, y2, y1 = x1, v, y1, y
        out.append(y)
    return out


def envelope(x, attack, decay, hold=0.0):
    out = []
    for i, v in enumerate(x):
        t = i / RATE
        if t < attack:
            g = t / attack
        elif t < attack + hold:
            g = 1.0
        else:
            g = math.exp(-(t - attack - hold) / decay)
        out.append(v * g)
    return out


def mix(*tracks):
    n = max(len(t) for t in tracks)
    out = [0.0] * n
    for t in tracks:
        for i, v in enumerate(t):
            out[i] += v
    return out


def gain(x, g):
    return [v * g for v in x]


def normalise(x, peak):
    m = max(1e-9, max(abs(v) for v in x))
    return [v * peak / m for v in x]


def fade(x, seconds=0.01):
    """Short fades at both ends, for one-shots."""
    n = min(len(x) // 2, int(seconds * RATE))
    out = list(x)
    for i in range(n):
        g = i / n
        out[i] *= g
        out[-1 - i] *= g
    return out


def sweep(seconds, f0, f1, amp=1.0):
    """A sine gliding from f0 to f1 Hz (exponentially)."""
    n = int(seconds * RATE)
    out, ph = [], 0.0
    for i in range(n):
        f = f0 * (f1 / f0) ** (i / max(1, n - 1))
        ph += 2 * math.pi * f / RATE
        out.append(math.sin(ph) * amp)
    return out


# ---- the sounds ------------------------------------------------------------------------------------


def engine():
    # 1 s loop at 40 Hz firing (a 4-cylinder at 1200 rpm): the sound source's pitch, 1 at the idle rpm
    # and up to 2 at the top, plays it faster. Harmonics fall off, odd ones a little stronger (the
    # exhaust's bark), and a rumble of low partials in between keeps it from sounding like an organ.
    rng = random.Random(11)
    seconds, f = 1.0, 40.0
    parts = []
    for k in range(1, 40):
        amp = 1.0 / k ** 1.1 * (1.3 if k % 2 else 1.0)
        parts.append((f * k, amp, rng.uniform(0, 2 * math.pi)))
    tone = partials(seconds, parts)
    rumble = periodic_noise(seconds, 20, 900, rng, tilt=1.2)
    return normalise(mix(tone, gain(rumble, 0.35 * max(abs(v) for v in tone))), 0.8)


def engine_start():
    rng = random.Random(12)
    # The starter cranks (a whine with a 6 Hz chug), then the engine catches and settles to idle.
    crank_s = 0.9
    whine = sweep(crank_s, 180, 260, 0.25)
    chug = [0.55 + 0.45 * math.sin(2 * math.pi * 6 * i / RATE) for i in range(len(whine))]
    crank = [w * c for w, c in zip(whine, chug)]
    crank = mix(crank, gain(lowpass(noise(crank_s, rng), 800), 0.5))
    run_s = 1.4
    n = int(run_s * RATE)
    out, ph = [], 0.0
    for i in range(n):
        t = i / RATE
        f = 40 + 60 * math.exp(-t / 0.25) * (t / 0.08 if t < 0.08 else 1)  # revs up, falls to idle
        ph += 2 * math.pi * f / RATE
        v = sum(math.sin(ph * k) / k ** 1.1 for k in range(1, 16))
        out.append(v * (0.5 if t > 0.3 else 0.5 + 0.5 * (0.3 - t) / 0.3))
    run = envelope(out, 0.02, 0.5, hold=0.6)
    return fade(normalise(crank + run, 0.8), 0.02)


def skid():
    rng = random.Random(13)
    seconds = 1.0
    squeal = partials(seconds, [(900, 1.0, 0.0), (1801, 0.4, 1.0), (2703, 0.2, 2.0)])
    wobble = [0.6 + 0.4 * math.sin(2 * math.pi * 7 * i / RATE) for i in range(len(squeal))]
    hiss = periodic_noise(seconds, 1500, 5000, rng, tilt=0.5)
    return normalise(mix([a * b for a, b in zip(squeal, wobble)], gain(hiss, 0.4)), 0.7)


def gear(seed, pitch):
    rng = random.Random(seed)
    click = envelope(bandpass(noise(0.25, rng), 2500 * pitch, 4), 0.001, 0.02)
    thunk = envelope(sweep(0.25, 160 * pitch, 90 * pitch), 0.002, 0.05)
    rattle = envelope(bandpass(noise(0.25, rng), 900 * pitch, 2), 0.03, 0.04)
    return fade(normalise(mix(click, thunk, gain(rattle, 0.5)), 0.7))


def crash(seed, body):
    rng = random.Random(seed)
    bang = envelope(lowpass(noise(1.2, rng), 3000), 0.002, 0.12)
    thump = envelope(sweep(1.2, body, body * 0.5), 0.002, 0.18)
    metal = envelope(mix(*[partials(1.2, [(f, 1.0, rng.uniform(0, 6.28))]) for f in (523, 1187, 1733, 2450)]),
                     0.001, 0.35)
    return fade(normalise(mix(bang, gain(thump, 1.2), gain(metal, 0.15)), 0.9))


def explosion():
    rng = random.Random(20)
    blast = envelope(lowpass(noise(3.0, rng), 1800), 0.005, 0.25)
    rumble = envelope(lowpass(noise(3.0, rng), 150), 0.02, 1.0)
    boom = envelope(sweep(3.0, 70, 30), 0.005, 0.5)
    return fade(normalise(mix(blast, gain(normalise(rumble, 1), 0.7), boom), 0.95), 0.05)


def hiss():
    rng = random.Random(14)
    n = noise(1.8, rng)
    steam = highpass(lowpass(n, 9000), 2500)
    crackle = [v if rng.random() < 0.004 else 0.0 for v in noise(1.8, rng)]
    return fade(normalise(envelope(mix(steam, gain(crackle, 3)), 0.03, 0.6, hold=0.3), 0.6), 0.05)


def splash():
    rng = random.Random(15)
    body = envelope(bandpass(noise(1.2, rng), 700, 0.8), 0.004, 0.18)
    spray = envelope(highpass(noise(1.2, rng), 3000), 0.01, 0.3)
    bubbles = []
    for _ in range(14):
        start = rng.uniform(0.05, 0.7)
        b = silence(start) + envelope(sweep(0.08, rng.uniform(500, 1200), rng.uniform(1300, 2400), 0.3), 0.002, 0.025)
        bubbles.append(b)
    return fade(normalise(mix(body, gain(spray, 0.4), *bubbles), 0.8))


def rock():
    rng = random.Random(16)
    crack = envelope(bandpass(noise(2.0, rng), 1800, 1.5), 0.001, 0.03)
    knocks = []
    t = 0.1
    while t < 1.5:
        knocks.append(silence(t) + envelope(bandpass(noise(0.3, rng), rng.uniform(200, 600), 3), 0.001, 0.05))
        t += rng.uniform(0.08, 0.3)
    grind = envelope(lowpass(noise(2.0, rng), 300), 0.05, 0.6)
    return fade(normalise(mix(crack, *[gain(k, 0.6) for k in knocks], gain(grind, 2.0)), 0.85))


def wood():
    rng = random.Random(17)
    snap = envelope(bandpass(noise(2.5, rng), 2200, 2), 0.001, 0.04)
    splinter = []
    t = 0.02
    while t < 0.6:
        splinter.append(silence(t) + envelope(bandpass(noise(0.1, rng), rng.uniform(1000, 3000), 5), 0.001, 0.012))
        t += rng.uniform(0.01, 0.06)
    creak = envelope(sweep(1.2, 180, 120, 0.5), 0.2, 0.4)
    creak = [v * (0.6 + 0.4 * math.sin(2 * math.pi * 23 * i / RATE)) for i, v in enumerate(creak)]
    fall = silence(1.4) + envelope(lowpass(noise(1.0, rng), 200), 0.005, 0.25)
    return fade(normalise(mix(snap, *[gain(s, 0.4) for s in splinter], silence(0.5) + creak, gain(fall, 2.5)), 0.85))


def birds():
    rng = random.Random(18)
    seconds = 6.0
    out = silence(seconds)
    # Chirps of two kinds (a quick rising whistle and a falling trill), none crossing the seam.
    t = 0.2
    while t < seconds - 0.5:
        if rng.random() < 0.6:
            c = sweep(0.09, rng.uniform(2500, 3200), rng.uniform(3800, 4600), 0.4)
        else:
            c = sweep(0.25, rng.uniform(4200, 5000), rng.uniform(2600, 3000), 0.3)
            c = [v * (0.5 + 0.5 * math.sin(2 * math.pi * 30 * i / RATE)) for i, v in enumerate(c)]
        c = fade(c, 0.01)
        start = int(t * RATE)
        for i, v in enumerate(c):
            out[start + i] += v
        t += rng.uniform(0.15, 0.9)
    air = periodic_noise(seconds, 200, 2000, rng, tilt=1.0)
    return normalise(mix(out, gain(air, 0.03)), 0.6)


def water():
    rng = random.Random(19)
    seconds = 3.0
    flow = periodic_noise(seconds, 150, 6000, rng, tilt=0.7)
    burble = periodic_noise(seconds, 300, 1200, rng, tilt=0.0)
    mod = [0.7 + 0.3 * math.sin(2 * math.pi * (i / RATE) * 2 / seconds * 3) for i in range(len(burble))]
    return normalise(mix(flow, [a * b * 0.5 for a, b in zip(burble, mod)]), 0.5)


def turret_shot():
    # Under 0.12 s, so shots 0.125 s apart never overlap into a drone.
    rng = random.Random(25)
    crack = envelope(highpass(noise(0.11, rng), 1200), 0.0005, 0.008)
    body = envelope(bandpass(noise(0.11, rng), 450, 1.2), 0.001, 0.025)
    thump = envelope(sweep(0.11, 180, 70), 0.001, 0.02)
    return fade(normalise(mix(crack, gain(body, 1.5), gain(thump, 0.8)), 0.85), 0.004)


def cannon_blast():
    rng = random.Random(26)
    crack = envelope(highpass(noise(2.5, rng), 1500), 0.0005, 0.015)
    boom = envelope(sweep(2.5, 90, 35), 0.002, 0.35)
    body = envelope(lowpass(noise(2.5, rng), 900), 0.002, 0.12)
    echo = silence(0.28) + envelope(lowpass(noise(2.2, rng), 400), 0.08, 0.6)
    return fade(normalise(mix(gain(crack, 0.7), gain(boom, 1.3), body, gain(echo, 0.45)), 0.95), 0.03)


def missile_launch():
    rng = random.Random(27)
    pop = envelope(bandpass(noise(1.6, rng), 600, 1.0), 0.001, 0.03)
    # The motor's roar, a band of noise whose centre falls as the missile leaves.
    roar = noise(1.6, rng)
    n = len(roar)
    out, lo = [], 0.0
    for i, v in enumerate(roar):
        cutoff = 4000 * (0.25 ** (i / n))
        a = 1 - math.exp(-2 * math.pi * cutoff / RATE)
        lo += a * (v - lo)
        out.append(lo)
    whoosh = envelope(highpass(out, 250), 0.06, 0.45, hold=0.25)
    return fade(normalise(mix(gain(pop, 1.2), whoosh), 0.85), 0.03)


def blast_warning():
    rng = random.Random(28)
    beeps = []
    for start in (0.0, 0.22):
        b = envelope(sweep(0.14, 1300, 1750, 0.5), 0.005, 0.06, hold=0.05)
        beeps.append(silence(start) + b)
    fizz = silence(0.45) + envelope(bandpass(noise(0.5, rng), 5000, 1.5), 0.05, 0.2, hold=0.2)
    return fade(normalise(mix(*beeps, gain(fizz, 0.6)), 0.7), 0.01)


def blast():
    rng = random.Random(29)
    bang = envelope(lowpass(noise(2.8, rng), 5000), 0.001, 0.06)
    boom = envelope(sweep(2.8, 110, 40), 0.002, 0.3)
    rumble = envelope(lowpass(noise(2.8, rng), 200), 0.01, 0.7)
    debris = []
    t = 0.35
    while t < 2.2:
        debris.append(silence(t) + envelope(bandpass(noise(0.12, rng), rng.uniform(700, 2500), 4), 0.001, 0.02))
        t += rng.uniform(0.04, 0.2)
    return fade(normalise(mix(bang, gain(boom, 1.2), gain(normalise(rumble, 1), 0.5),
                              *[gain(d, 0.25) for d in debris]), 0.95), 0.05)


SOUNDS = {
    "engine": engine, "engine_start": engine_start, "skid": skid,
    "gear1": lambda: gear(21, 1.0), "gear2": lambda: gear(22, 0.85),
    "crash1": lambda: crash(23, 110), "crash2": lambda: crash(24, 80), "explosion": explosion,
    "hiss": hiss, "splash": splash, "rock": rock, "wood": wood, "birds": birds, "water": water,
    "turret_shot": turret_shot, "cannon_blast": cannon_blast, "missile_launch": missile_launch,
    "blast_warning": blast_warning, "blast": blast,
}


def write_wav(path, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(round(v * 32767))))) for v in samples))


def encode(samples, ogg):
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "sound.wav")
        write_wav(wav, samples)
        # A fixed stream serial: oggenc picks a random one otherwise, and the bytes would differ each run.
        subprocess.run(["oggenc", "-Q", "-q", "4", "--serial", "1", "-o", ogg, wav], check=True)


def main():
    out = content_json.out_dir(__doc__)
    for name, make in SOUNDS.items():
        encode(make(), content_json.path(out, "sounds/%s.ogg" % name))


if __name__ == "__main__":
    sys.exit(main())
